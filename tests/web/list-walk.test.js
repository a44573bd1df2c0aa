// Walking a list of cards from the keyboard: one Tab stop per list, the keys
// that move through it across group headings, the place each item is told,
// and the focus kept on the same item (or the one in its place) when the
// list is drawn again.
/* global document */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import { installPage, makeItem, press, settle } from "./support/page.js";

let walk;
let renderItemCard;
let el;

before(async () => {
  await installPage({ body: `<main id="main-content"><div id="host"></div><input id="elsewhere"></main>` });
  walk = await import("../../web/utils/list-walk.js");
  ({ renderItemCard } = await import("../../web/components/item-list.js"));
  ({ el } = await import("../../web/utils/dom.js"));
});

const host = () => document.getElementById("host");
const items = (...ids) => ids.map((id) => makeItem({ id, title: `Item ${id}`, source_path: `/home/ana/${id}.pdf`, item_type: "document" }));

// Two groups under headings, as the views draw them, walked as one list.
async function drawGrouped(name, first, second) {
  const group = (title, members) => el("section", "", el("h2", "", title), ...members.map((item) => renderItemCard(item, "inbox")));
  const list = el("div", "", group("ONE", first), group("TWO", second));
  walk.walkList(list, { name });
  host().replaceChildren(list);
  await settle();
  return list;
}

const cards = () => [...host().querySelectorAll(".item-card")];
const focusedId = () => walk.focusedItemId();

beforeEach(() => {
  host().replaceChildren();
  document.getElementById("elsewhere").focus();
});

describe("a list is one Tab stop", () => {
  test("its first item, while no other was focused; no button inside is a stop", async () => {
    await drawGrouped("stops", items("a", "b"), items("c"));
    assert.deepEqual(cards().map((card) => card.tabIndex), [0, -1, -1]);
    const buttons = host().querySelectorAll("button");
    assert.ok(buttons.length > 0);
    assert.ok([...buttons].every((button) => button.tabIndex === -1));
  });

  test("the item last focused, also once the list is drawn again", async () => {
    await drawGrouped("last", items("a", "b"), items("c"));
    cards()[2].focus();
    document.getElementById("elsewhere").focus();
    assert.deepEqual(cards().map((card) => card.tabIndex), [-1, -1, 0]);
    await drawGrouped("last", items("a", "b"), items("c"));
    assert.deepEqual(cards().map((card) => card.tabIndex), [-1, -1, 0]);
    assert.equal(document.activeElement.id, "elsewhere", "a redraw takes no focus that was elsewhere");
  });
});

describe("the keys", () => {
  const MOVES = [
    ["ArrowDown", "a", "b"],
    ["j", "b", "c"],
    ["ArrowUp", "c", "b"],
    ["k", "b", "a"],
    ["ArrowUp", "a", "a"],
    ["ArrowDown", "d", "d"],
    ["End", "a", "d"],
    ["Home", "d", "a"],
  ];
  for (const [key, from, to] of MOVES) {
    test(`${key} on ${from} goes to ${to}, across the heading`, async () => {
      await drawGrouped("keys", items("a", "b"), items("c", "d"));
      walk.focusItem(from);
      const event = press(key, document.activeElement);
      assert.equal(focusedId(), to);
      assert.equal(event.defaultPrevented, true);
      assert.equal(document.activeElement.classList.contains("item-card"), true, "the card itself holds the focus");
    });
  }

  test("move from a button inside the card, and not with Ctrl held", async () => {
    await drawGrouped("inner", items("a", "b"), []);
    cards()[0].querySelector("[data-action='snooze']").focus();
    press("j", document.activeElement);
    assert.equal(focusedId(), "b");
    assert.equal(press("ArrowUp", document.activeElement, { ctrlKey: true }).defaultPrevented, false);
    assert.equal(focusedId(), "b");
  });

  test("do nothing in a field typed in", async () => {
    const list = await drawGrouped("typing", items("a", "b"), []);
    const field = el("input", "");
    field.type = "text";
    cards()[0].append(field);
    field.focus();
    assert.equal(press("j", field).defaultPrevented, false);
    assert.equal(document.activeElement, field);
    assert.ok(list.contains(field));
  });
});

describe("what a screen reader is told", () => {
  test("the list and its items, each with its place in the whole list", async () => {
    const list = await drawGrouped("told", items("a", "b"), items("c"));
    assert.equal(list.getAttribute("role"), "list");
    assert.deepEqual(
      cards().map((card) => [card.getAttribute("role"), card.getAttribute("aria-posinset"), card.getAttribute("aria-setsize")]),
      [["listitem", "1", "3"], ["listitem", "2", "3"], ["listitem", "3", "3"]],
    );
  });
});

describe("a redraw", () => {
  test("gives the focus back to the same item's new card", async () => {
    await drawGrouped("redraw", items("a", "b"), items("c"));
    walk.focusItem("b");
    const old = document.activeElement;
    await drawGrouped("redraw", items("x", "a"), items("b", "c"));
    assert.notEqual(document.activeElement, old);
    assert.equal(focusedId(), "b");
    assert.equal(document.activeElement.getAttribute("aria-posinset"), "3");
  });

  test("gives it to the item now in its place when the item is gone", async () => {
    await drawGrouped("gone", items("a", "b"), items("c"));
    walk.focusItem("b");
    await drawGrouped("gone", items("a"), items("c"));
    assert.equal(focusedId(), "c");
  });

  test("of another list leaves the focus alone", async () => {
    await drawGrouped("one", items("a"), []);
    walk.focusItem("a");
    await drawGrouped("two", items("a"), []);
    assert.equal(focusedId(), null);
  });
});

describe("a list that draws only part of itself", () => {
  test("draws the item a key moves to, and tells each drawn item its place among all", async () => {
    const all = Array.from({ length: 50 }, (_, index) => `id-${index}`);
    const list = el("div", "");
    const draw = (index) => {
      const card = renderItemCard(makeItem({ id: all[index], title: all[index] }), "inbox");
      walk.markItem(list, card, index);
      list.replaceChildren(card);
      walk.drawnChanged(list);
      return card;
    };
    walk.walkList(list, { name: "part", ids: all, reveal: draw });
    draw(0);
    host().replaceChildren(list);
    await settle();
    walk.focusItem("id-0");
    press("End", document.activeElement);
    assert.equal(focusedId(), "id-49");
    assert.equal(list.querySelectorAll(".item-card").length, 1);
    assert.deepEqual([document.activeElement.getAttribute("aria-posinset"), document.activeElement.getAttribute("aria-setsize")], ["50", "50"]);
    document.getElementById("elsewhere").focus();
    draw(3);
    assert.equal(list.tabIndex, 0, "the list stands in for its stop while that is not drawn");
    list.focus();
    assert.equal(focusedId(), "id-49");
  });
});
