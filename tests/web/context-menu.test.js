// The program's own menu on a right-click: the item actions on every card
// and library row, Cut, Copy and Paste in text fields, nothing elsewhere (and
// never the web view's own), what each entry does, and where it is placed.
/* global window, document -- the jsdom page installed by installPage */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import * as T from "./support/action-texts.js";
import { removeFakeShell } from "./support/fake-shell.js";
import { answerCommands, click, commandNames, installPage, makeItem, placeMainParts, settle, toasts } from "./support/page.js";

let store;
let renderItemList;
let renderItemCard;
let refreshes = 0;

// The menu is handed the document and the bus, as the document's own start
// does; the sheet and the toast area its entries reach are handed theirs.
before(async () => {
  await installPage({ body: `<main id="main-content"><div id="inbox-content"></div></main>` });
  const { initContextMenu } = await import("../../web/components/context-menu.js");
  const { initSnoozeSheet } = await import("../../web/components/snooze-sheet.js");
  const { initToasts } = await import("../../web/components/toast.js");
  ({ renderItemList, renderItemCard } = await import("../../web/components/item-list.js"));
  ({ store } = await import("../../web/store.js"));
  const { appState } = await import("../../web/state.js");
  const [, sheet, toastArea] = placeMainParts("item-list-container", "snooze-modal", "toast-container");
  initContextMenu(document, { bus: appState });
  initSnoozeSheet(sheet, { store, bus: appState });
  initToasts(toastArea);
  appState.on("items-changed", () => (refreshes += 1));
});

const SCHEDULED = makeItem({
  id: "scheduled",
  title: "Quarterly report",
  source_path: "/home/ana/Report.pdf",
  status: "scheduled",
  scheduled_at: "2030-01-07T14:00:00.000Z",
});
const PLAIN = makeItem({ id: "plain", title: "Call the bank" });
const DONE_WITH_SOURCE = makeItem({ id: "done-source", status: "done", source_path: "https://example.org/a" });
const DONE = makeItem({ id: "done", status: "done", title: "Old task" });
const ITEMS = [SCHEDULED, PLAIN, DONE_WITH_SOURCE, DONE];

beforeEach(() => {
  refreshes = 0;
  removeFakeShell();
  document.getElementById("toast-container").replaceChildren();
  document.getElementById("inbox-content").replaceChildren();
  document.getElementById("snooze-modal").hidden = true;
  store.set("items", ITEMS);
  renderItemList(ITEMS, "history");
  click(document.body);
});

const menu = () => document.getElementById("context-menu");
const cardOf = (id, root = document.getElementById("item-list-inner")) => root.querySelector(`.item-card[data-id="${id}"]`);

function rightClick(target, x = 40, y = 60) {
  const event = new window.MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y });
  target.dispatchEvent(event);
  return event;
}

function entries() {
  return [...menu().children].map((node) =>
    node.classList.contains("context-menu-divider")
      ? "----"
      : `${node.textContent}${node.classList.contains("danger") ? " (danger)" : ""}`,
  );
}

function choose(label) {
  const entry = [...menu().querySelectorAll(".context-menu-item")].find((node) => node.textContent === label);
  assert.ok(entry, `an entry "${label}"`);
  click(entry.querySelector("svg") ?? entry);
}

test("one hidden menu is added to the body", () => {
  assert.equal(document.querySelectorAll("#context-menu").length, 1);
  assert.equal(menu().className, "context-menu");
  assert.equal(menu().parentElement, document.body);
  assert.equal(menu().hidden, true);
});

describe("where it opens", () => {
  // item, entries
  const ENTRIES = [
    [SCHEDULED, [T.MARK_AS_DONE, T.RESCHEDULE_ENTRY, "----", T.OPEN_SOURCE, `${T.DELETE} (danger)`]],
    [PLAIN, [T.MARK_AS_DONE, T.SNOOZE_ENTRY, "----", `${T.DELETE} (danger)`]],
    [DONE_WITH_SOURCE, [T.RESTORE, "----", T.OPEN_SOURCE, `${T.DELETE} (danger)`]],
    [DONE, [T.RESTORE, "----", `${T.DELETE} (danger)`]],
  ];
  for (const [item, expected] of ENTRIES) {
    test(`a right-click on "${item.id}" in the completed list offers ${expected.join(", ")}`, () => {
      const event = rightClick(cardOf(item.id).querySelector(".item-title"));
      assert.equal(event.defaultPrevented, true);
      assert.equal(menu().hidden, false);
      assert.deepEqual(entries(), expected);
      for (const node of menu().querySelectorAll("button")) assert.equal(node.className.split(" ")[0], "context-menu-item");
    });
  }

  test("a card of any other view offers its own item's entries, whatever the store holds", () => {
    store.set("items", []);
    document.getElementById("inbox-content").append(renderItemCard(SCHEDULED, "inbox"));
    const event = rightClick(cardOf(SCHEDULED.id, document.getElementById("inbox-content")).querySelector(".item-meta"));
    assert.equal(event.defaultPrevented, true);
    assert.deepEqual(entries(), [T.MARK_AS_DONE, T.RESCHEDULE_ENTRY, "----", T.OPEN_SOURCE, `${T.DELETE} (danger)`]);
  });

  test("a library row offers its item's entries", async () => {
    const { showsItem } = await import("../../web/components/item-list.js");
    const row = document.createElement("tr");
    row.className = "all-row";
    const cell = row.appendChild(document.createElement("td"));
    showsItem(row, DONE);
    const table = document.createElement("table");
    table.append(row);
    document.getElementById("inbox-content").append(table);
    assert.equal(rightClick(cell).defaultPrevented, true);
    assert.deepEqual(entries(), [T.RESTORE, "----", `${T.DELETE} (danger)`]);
  });

  test("anywhere else no menu shows, and the web view's own is kept away too", () => {
    rightClick(cardOf(PLAIN.id));
    for (const target of [document.getElementById("item-list-inner"), document.body, document.getElementById("main-content")]) {
      assert.equal(rightClick(target).defaultPrevented, true);
      assert.equal(menu().hidden, true);
    }
  });

  test("a click anywhere hides it", () => {
    rightClick(cardOf(PLAIN.id));
    click(document.getElementById("main-content"));
    assert.equal(menu().hidden, true);
  });
});

describe("placement", () => {
  // pointer, menu size, expected left and top
  const ROWS = [
    [[100, 120], [200, 160], ["100px", "120px"]],
    [[824, 608], [200, 160], ["824px", "608px"]],
    [[1000, 700], [200, 160], ["819px", "603px"]],
    [[1000, 50], [200, 160], ["819px", "50px"]],
  ];
  for (const [[x, y], [width, height], [left, top]] of ROWS) {
    test(`at (${x}, ${y}) in a 1024x768 window it sits at ${left}, ${top}`, (t) => {
      assert.deepEqual([window.innerWidth, window.innerHeight], [1024, 768]);
      t.mock.method(menu(), "getBoundingClientRect", () => ({ width, height, left: x, top: y, right: x + width, bottom: y + height }));
      rightClick(cardOf(PLAIN.id), x, y);
      assert.deepEqual([menu().style.left, menu().style.top], [left, top]);
    });
  }
});

describe("entries", () => {
  test("Mark as Done completes, refreshes and offers UNDO for 5 seconds, which puts the item back as read", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const stored = { ...PLAIN, reminder_fired: true };
    const sent = answerCommands({ get_item: () => stored });
    rightClick(cardOf(PLAIN.id));
    choose(T.MARK_AS_DONE);
    assert.equal(menu().hidden, true);
    await settle();
    assert.deepEqual(sent, [
      { command: "get_item", args: { id: PLAIN.id } },
      { command: "complete_item", args: { id: PLAIN.id } },
    ]);
    assert.deepEqual(toasts(), [{ text: T.DONE_TOAST, type: "success", action: T.UNDO, leaving: false }]);
    assert.equal(refreshes, 1);
    t.mock.timers.tick(4999);
    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.deepEqual(sent[2], { command: "put_back_item", args: { item: stored } });
    assert.equal(refreshes, 2);
  });

  // item, entry, mode, sheet title
  for (const [item, label, mode, title] of [
    [SCHEDULED, T.RESCHEDULE_ENTRY, "reschedule", T.RESCHEDULE_TITLE],
    [PLAIN, T.SNOOZE_ENTRY, "snooze", T.SNOOZE_TITLE],
  ]) {
    test(`${label} opens the snooze sheet in mode "${mode}"`, () => {
      const sent = answerCommands();
      rightClick(cardOf(item.id));
      choose(label);
      assert.deepEqual([store.get("snoozeItemId"), store.get("snoozeMode")], [item.id, mode]);
      assert.equal(document.getElementById("snooze-modal-title").textContent, title);
      assert.equal(document.getElementById("snooze-modal").hidden, false);
      assert.equal(menu().hidden, true);
      assert.deepEqual(sent, []);
    });
  }

  test("Restore restores and refreshes without a message", async () => {
    const sent = answerCommands();
    rightClick(cardOf(DONE.id));
    choose(T.RESTORE);
    await settle();
    assert.deepEqual(sent, [{ command: "restore_item", args: { id: DONE.id } }]);
    assert.deepEqual(toasts(), []);
    assert.equal(refreshes, 1);
  });

  test("Open Source opens the item's source", async () => {
    const sent = answerCommands();
    rightClick(cardOf(SCHEDULED.id));
    choose(T.OPEN_SOURCE);
    rightClick(cardOf(DONE_WITH_SOURCE.id));
    choose(T.OPEN_SOURCE);
    await settle();
    assert.deepEqual(sent, [
      { command: "open_item", args: { sourcePath: SCHEDULED.source_path } },
      { service: "opener", action: "open-url", url: DONE_WITH_SOURCE.source_path, with: null },
    ]);
  });

  // item, toast
  const DELETES = [
    [DONE, T.PERMANENTLY_DELETED],
    [PLAIN, T.DELETED],
  ];
  for (const [item, text] of DELETES) {
    test(`Delete on "${item.id}" deletes with UNDO for 5 seconds and refreshes`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const sent = answerCommands();
      rightClick(cardOf(item.id));
      choose(T.DELETE);
      await settle();
      assert.deepEqual(commandNames(sent), ["get_item", "delete_item"]);
      assert.deepEqual(toasts(), [{ text, type: "info", action: T.UNDO, leaving: false }]);
      assert.equal(refreshes, 1);
      t.mock.timers.tick(4999);
      assert.equal(toasts()[0].leaving, false);
      t.mock.timers.tick(1);
      assert.equal(toasts()[0].leaving, true);
      await settle();
      // Only a deletion for good is carried out once the toast has gone.
      const forGood = item === DONE ? ["hard_delete_item"] : [];
      assert.deepEqual(commandNames(sent).slice(2), forGood);
    });
  }

  test("UNDO of a deletion for good puts the item back and never removes it", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const sent = answerCommands();
    rightClick(cardOf(DONE.id));
    choose(T.DELETE);
    await settle();
    click(document.querySelector(".toast .btn-undo"));
    t.mock.timers.tick(6000);
    await settle();
    assert.deepEqual(commandNames(sent), ["get_item", "delete_item", "put_back_item"]);
    assert.deepEqual(sent[2].args, { item: DONE });
  });

  // item, entry, failing command
  const FAILURES = [
    [PLAIN, T.MARK_AS_DONE, "complete_item"],
    [DONE, T.RESTORE, "restore_item"],
    [SCHEDULED, T.OPEN_SOURCE, "open_item"],
    [PLAIN, T.DELETE, "delete_item"],
    [DONE, T.DELETE, "hard_delete_item"],
  ];
  for (const [item, label, command] of FAILURES) {
    test(`a failing ${command} from "${label}" shows its text as an error`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const text = `Failed: <b>${command}</b> went wrong`;
      const sent = answerCommands({ [command]: new Error(text) });
      rightClick(cardOf(item.id));
      choose(label);
      await settle();
      // A deletion for good fails only once its toast has gone.
      if (command === "hard_delete_item") {
        t.mock.timers.tick(5000);
        await settle();
      }
      assert.ok(commandNames(sent).includes(command));
      assert.deepEqual(toasts().filter((toast) => toast.type === "error"), [{ text, type: "error", action: null, leaving: false }]);
      if (command !== "hard_delete_item") assert.equal(refreshes, 0);
      assert.equal(document.querySelector("#toast-container b"), null);
    });
  }
});

describe("text fields", () => {
  const field = (fields = {}) => {
    const node = Object.assign(document.createElement("input"), { type: "text", value: "Quarterly report", ...fields });
    document.getElementById("inbox-content").append(node);
    return node;
  };
  const states = () => [...menu().querySelectorAll(".context-menu-item")].map((node) => `${node.textContent}${node.disabled ? " (off)" : ""}`);

  // field, selection, entries
  const ROWS = [
    [{}, [0, 9], ["Cut", "Copy", "Paste"]],
    [{}, [4, 4], ["Cut (off)", "Copy (off)", "Paste"]],
    [{ readOnly: true }, [0, 9], ["Cut (off)", "Copy", "Paste (off)"]],
  ];
  for (const [fields, [start, end], expected] of ROWS) {
    test(`a right-click in a ${fields.readOnly ? "read-only " : ""}field with ${end - start} characters selected offers ${expected.join(", ")}`, () => {
      const node = field(fields);
      node.focus();
      node.setSelectionRange(start, end);
      assert.equal(rightClick(node).defaultPrevented, true);
      assert.equal(menu().hidden, false);
      assert.deepEqual(states(), expected);
    });
  }

  test("Paste puts the clipboard's text, read through the shell, in place of the selection", async () => {
    const sent = answerCommands({ "clipboard:read-text": "Annual" });
    const node = field();
    let typed = 0;
    node.addEventListener("input", () => (typed += 1));
    node.focus();
    node.setSelectionRange(0, 9);
    rightClick(node);
    choose("Paste");
    await settle();
    assert.deepEqual(sent, [{ service: "clipboard", action: "read-text" }]);
    assert.equal(node.value, "Annual report");
    assert.equal(typed, 1, "the field hears it as typing");
    assert.equal(menu().hidden, true);
  });
});
