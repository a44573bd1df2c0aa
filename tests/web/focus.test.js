// Focus that follows the user: a sheet opened from a card takes the focus,
// keeps Tab inside, and gives it back to the same control of the same item
// after the card was redrawn, or to the item now in its place when the item
// is gone; the item
// menu opens from the keyboard on the focused card and is walked with the
// arrow keys.
/* global document */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import { installPage, makeItem, placeMainParts, press } from "./support/page.js";

let renderItemList;
let showSnoozeSheet;
let hideSnoozeSheet;

const ITEMS = [makeItem({ id: "a", title: "Call the bank" }), makeItem({ id: "b", title: "Read the lease" })];

before(async () => {
  await installPage({ body: `<main id="main-content"><div id="inbox-content"></div></main>` });
  const { initContextMenu } = await import("../../web/components/context-menu.js");
  const sheetModule = await import("../../web/components/snooze-sheet.js");
  ({ showSnoozeSheet, hideSnoozeSheet } = sheetModule);
  ({ renderItemList } = await import("../../web/components/item-list.js"));
  const { store } = await import("../../web/store.js");
  const { appState } = await import("../../web/state.js");
  const [, sheet] = placeMainParts("item-list-container", "snooze-modal", "toast-container");
  initContextMenu(document, { bus: appState });
  sheetModule.initSnoozeSheet(sheet, { store, bus: appState });
  store.set("items", ITEMS);
});

beforeEach(() => {
  hideSnoozeSheet();
  // Shown, as the frame shows the list it draws.
  document.getElementById("item-list-container").hidden = false;
  renderItemList(ITEMS, "inbox");
});

const card = (id) => document.querySelector(`#item-list-inner .item-card[data-id="${id}"]`);
const sheetBox = () => document.querySelector("#snooze-modal .modal");
const menu = () => document.getElementById("context-menu");

function focusAction(id) {
  const button = card(id).querySelector("[data-action]:not([data-action='done'])") ?? card(id).querySelector("button");
  button.focus();
  return button;
}

describe("a sheet opened from a card", () => {
  test("takes the focus and keeps Tab and Shift+Tab inside, going round", () => {
    focusAction("a");
    showSnoozeSheet("a", "snooze");
    const stops = [...sheetBox().querySelectorAll("button, input")].filter((node) => !node.closest("[hidden]"));
    assert.ok(sheetBox().contains(document.activeElement), "the sheet has the focus");
    stops.at(-1).focus();
    press("Tab", document.activeElement);
    assert.equal(document.activeElement, stops[0], "Tab from the last stop goes to the first");
    press("Tab", document.activeElement, { shiftKey: true });
    assert.equal(document.activeElement, stops.at(-1), "Shift+Tab from the first goes to the last");
  });

  const returns = [
    ["the card is still there", () => {}, (opener) => opener],
    ["the card was redrawn", () => renderItemList(ITEMS, "inbox"), (opener) => card("a").querySelector(`[data-action="${opener.dataset.action}"]`)],
    ["the item is gone", () => renderItemList(ITEMS.slice(1), "inbox"), () => card("b")],
  ];
  for (const [when, change, expected] of returns) {
    test(`gives the focus back on Escape when ${when}`, () => {
      const opener = focusAction("a");
      showSnoozeSheet("a", "snooze");
      change();
      const target = expected(opener);
      press("Escape", document.activeElement);
      assert.ok(target, "an element to return to");
      assert.equal(document.activeElement, target);
      assert.equal(document.getElementById("snooze-modal").hidden, true);
    });
  }
});

describe("the item menu from the keyboard", () => {
  for (const [name, key, fields] of [["the Menu key", "ContextMenu", {}], ["Shift+F10", "F10", { shiftKey: true }]]) {
    test(`${name} on a focused card control opens it with the focus on its first entry`, () => {
      const opener = focusAction("b");
      press(key, opener, fields);
      assert.equal(menu().hidden, false);
      const entries = [...menu().querySelectorAll(".context-menu-item:not([disabled])")];
      assert.equal(document.activeElement, entries[0]);
      press("ArrowDown", document.activeElement);
      assert.equal(document.activeElement, entries[1]);
      press("End", document.activeElement);
      assert.equal(document.activeElement, entries.at(-1));
      press("ArrowDown", document.activeElement);
      assert.equal(document.activeElement, entries[0], "the arrows go round");
      press("ArrowUp", document.activeElement);
      assert.equal(document.activeElement, entries.at(-1));
      press("Escape", document.activeElement);
      assert.equal(menu().hidden, true);
      assert.equal(document.activeElement, opener, "the focus goes back to the card");
    });
  }

  test("the Menu key where no item is focused opens nothing", () => {
    // The redraw before each test gives the focus back to the card it was on.
    document.activeElement.blur();
    press("ContextMenu", document.body);
    assert.equal(menu().hidden, true);
  });
});
