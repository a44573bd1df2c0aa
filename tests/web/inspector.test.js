// The detail drawer: filling it from an item, saving title and note (with
// Save, on closing, Escape included, and before opening another item), the
// typed text kept across refreshes, an item deleted meanwhile, when the item
// comes back, "Open & Do", closing by button and by Escape.
/* global window, document -- the jsdom page installed by installPage */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import * as T from "./support/action-texts.js";
import { removeFakeShell } from "./support/fake-shell.js";
import { answerCommands, answerDialogs, click, commandNames, installPage, makeItem, placeMainParts, press, settle, toasts } from "./support/page.js";

let openInspector;
let closeInspector;
let refreshInspector;
let refreshes = 0;

// The drawer is handed its region and the bus, as the document's own start
// does; a list region holds the cards it is opened from.
before(async () => {
  await installPage({ body: `<div id="inbox-content"></div>` });
  let initInspector;
  ({ initInspector, openInspector, closeInspector, refreshInspector } = await import("../../web/components/inspector.js"));
  const { appState } = await import("../../web/state.js");
  const { initToasts } = await import("../../web/components/toast.js");
  const [drawer, toastArea] = placeMainParts("inspector-panel", "toast-container");
  initInspector(drawer, { bus: appState });
  initToasts(toastArea);
  appState.on("items-changed", () => (refreshes += 1));
});

beforeEach(() => {
  refreshes = 0;
  removeFakeShell();
  closeInspector();
  document.getElementById("toast-container").replaceChildren();
  document.getElementById("inbox-content").replaceChildren();
});

const byId = (id) => document.getElementById(id);
const isOpen = () => byId("inspector-panel").classList.contains("open");
const fields = () => ({
  title: byId("inspector-item-title").value,
  note: byId("inspector-note").value,
  path: byId("inspector-path").value,
  heading: byId("drawer-title").textContent,
});

const ITEM = makeItem({
  id: "c0ffee00-1111-4222-8333-444455556666",
  title: "Quarterly report",
  note: "Numbers for the board",
  item_type: "document",
  source_path: "/home/ana/Report.pdf",
  priority: 3,
  tags: "work, q2",
});

function quietErrors(t) {
  return t.mock.method(console, "error", () => {});
}

describe("opening", () => {
  // item, fields shown
  const ROWS = [
    [ITEM, { title: "Quarterly report", note: "Numbers for the board", path: "/home/ana/Report.pdf", heading: "Quarterly report" }],
    [makeItem({ title: null, note: null, source_path: null }), { title: "", note: "", path: T.NO_SOURCE, heading: T.DETAILS }],
    [makeItem({ title: "", note: "", source_path: "" }), { title: "", note: "", path: T.NO_SOURCE, heading: T.DETAILS }],
    [
      makeItem({ title: "<img src=x onerror=alert(1)>", source_path: "C:\\<b>dir</b>\\a.txt" }),
      { title: "<img src=x onerror=alert(1)>", note: "", path: "C:\\<b>dir</b>\\a.txt", heading: "<img src=x onerror=alert(1)>" },
    ],
  ];
  for (const [item, expected] of ROWS) {
    test(`an item titled ${JSON.stringify(item.title)} fills the drawer`, () => {
      openInspector(item);
      assert.ok(isOpen());
      assert.deepEqual(fields(), expected);
      assert.equal(byId("inspector-panel").querySelector("img, b"), null);
    });
  }
});

// A fake native side holding `items` by id: get_item answers the stored item
// (or "Item not found"), update_item_cmd changes it.
function storedItems(items, extra = {}) {
  const rows = new Map(items.map((item) => [item.id, structuredClone(item)]));
  const sent = answerCommands({
    get_item: ({ id }) => (rows.has(id) ? structuredClone(rows.get(id)) : new Error("Item not found: Query returned no rows")),
    update_item_cmd: ({ update }) => Object.assign(rows.get(update.id), update),
    ...extra,
  });
  return { rows, sent, writes: () => sent.filter((request) => request.command !== "get_item") };
}

describe("saving", () => {
  // item, typed title, typed note, update sent
  const ROWS = [
    [ITEM, "  Q2 report  ", "\n For the board \n", { id: ITEM.id, title: "Q2 report", note: "For the board", priority: 3, tags: "work, q2" }],
    [makeItem({ id: "bare", title: "Call", priority: null, tags: null }), "   ", "", { id: "bare", title: "", note: "", priority: 0, tags: null }],
  ];
  for (const [item, title, note, update] of ROWS) {
    test(`saving ${JSON.stringify(title)} sends ${JSON.stringify(update)} and keeps the drawer open`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const { writes } = storedItems([item]);
      openInspector(item);
      byId("inspector-item-title").value = title;
      byId("inspector-note").value = note;
      click(byId("inspector-save"));
      await settle();
      assert.deepEqual(writes(), [{ command: "update_item_cmd", args: { update } }]);
      assert.deepEqual(toasts(), [{ text: T.SAVED, type: "success", action: null, leaving: false }]);
      assert.equal(refreshes, 1);
      assert.ok(isOpen());
      closeInspector();
      await settle();
      assert.equal(writes().length, 1, "nothing left to save on closing");
    });
  }

  test("a failed save keeps the drawer open with what was typed", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const logged = quietErrors(t);
    storedItems([ITEM], { update_item_cmd: new Error("database is locked") });
    openInspector(ITEM);
    byId("inspector-item-title").value = "Typed title";
    click(byId("inspector-save"));
    await settle();
    assert.deepEqual(toasts(), [{ text: T.SAVE_FAILED, type: "error", action: null, leaving: false }]);
    assert.ok(isOpen());
    assert.equal(byId("inspector-item-title").value, "Typed title");
    assert.equal(refreshes, 0);
    assert.equal(logged.mock.callCount(), 1);
  });

  test("with no item open, Save sends nothing", async () => {
    const sent = answerCommands();
    click(byId("inspector-save"));
    await settle();
    assert.deepEqual(sent, []);
  });
});

describe("nothing typed is lost", () => {
  test("a refresh while typing (a reminder fired, another window saved) keeps the text, and closing saves it", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const { rows, writes } = storedItems([ITEM]);
    openInspector(ITEM);
    byId("inspector-note").value = "typed before the reminder";
    // The reminder fired meanwhile: the stored item is marked, and the view refreshes.
    rows.get(ITEM.id).reminder_fired = true;
    await refreshInspector();
    assert.ok(isOpen());
    assert.equal(byId("inspector-note").value, "typed before the reminder");
    assert.equal(byId("inspector-item-title").value, ITEM.title);
    press("Escape", byId("inspector-note"));
    await settle();
    assert.equal(isOpen(), false);
    assert.deepEqual(writes(), [
      { command: "update_item_cmd", args: { update: { id: ITEM.id, title: ITEM.title, note: "typed before the reminder", priority: 3, tags: "work, q2" } } },
    ]);
    assert.equal(rows.get(ITEM.id).note, "typed before the reminder");
  });

  test("a refresh keeps a return date and time being typed", async () => {
    storedItems([ITEM]);
    openInspector(ITEM);
    byId("inspector-return-date").value = "2031-01-02";
    byId("inspector-return-date").dispatchEvent(new window.Event("input", { bubbles: true }));
    byId("inspector-return-time").value = "7:45 pm";
    byId("inspector-return-time").dispatchEvent(new window.Event("input", { bubbles: true }));
    await refreshInspector();
    assert.deepEqual([byId("inspector-return-date").value, byId("inspector-return-time").value], ["2031-01-02", "7:45 pm"]);
  });

  test("a refresh with nothing typed shows the stored texts as they now are", async () => {
    const { rows } = storedItems([ITEM]);
    openInspector(ITEM);
    rows.get(ITEM.id).title = "Renamed elsewhere";
    await refreshInspector();
    assert.equal(byId("inspector-item-title").value, "Renamed elsewhere");
    assert.equal(byId("drawer-title").textContent, "Renamed elsewhere");
  });

  // how the item went
  for (const [name, remove] of [
    ["deleted", (rows) => (rows.get(ITEM.id).status = "deleted")],
    ["removed for good", (rows) => rows.delete(ITEM.id)],
  ]) {
    test(`an item ${name} meanwhile is not saved: the drawer says so, and keeps the text`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const { rows, writes } = storedItems([ITEM]);
      openInspector(ITEM);
      byId("inspector-note").value = "typed";
      remove(rows);
      await refreshInspector();
      assert.ok(isOpen());
      assert.equal(byId("inspector-notice").hidden, false);
      assert.match(byId("inspector-notice").textContent, /deleted/);
      assert.equal(byId("inspector-save").disabled, true);
      assert.equal(byId("inspector-note").value, "typed");
      click(byId("inspector-save"));
      closeInspector();
      await settle();
      assert.deepEqual(writes(), []);
    });
  }

  test("an item deleted just before closing is not saved, and a toast says so", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const { rows, writes } = storedItems([ITEM]);
    openInspector(ITEM);
    byId("inspector-item-title").value = "typed";
    rows.delete(ITEM.id);
    closeInspector();
    await settle();
    assert.deepEqual(writes(), []);
    assert.equal(toasts()[0].type, "error");
    assert.match(toasts()[0].text, /deleted/);
  });

  test("opened again on the item it shows, it keeps what was typed", () => {
    openInspector(ITEM);
    byId("inspector-note").value = "half a thought";
    openInspector(ITEM);
    assert.equal(byId("inspector-note").value, "half a thought");
  });

  test("opening another item saves what was typed for the first", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const other = makeItem({ id: "other", title: "Other" });
    const { writes } = storedItems([ITEM, other]);
    openInspector(ITEM);
    byId("inspector-item-title").value = "First, edited";
    openInspector(other);
    await settle();
    assert.deepEqual(writes().map((request) => [request.args.update.id, request.args.update.title]), [[ITEM.id, "First, edited"]]);
    assert.equal(byId("inspector-item-title").value, "Other");
  });
});

describe("when it comes back", () => {
  test("shows the return moment, the type and when it was added; Someday for an item with no time", (t) => {
    t.mock.timers.enable({ apis: ["Date"], now: Date.parse("2024-06-12T12:00:00Z") });
    openInspector({ ...ITEM, scheduled_at: "2024-06-14T09:00:00.000Z", created_at: "2024-06-01T08:00:00.000Z" });
    assert.notEqual(byId("inspector-return").textContent, T.SOMEDAY);
    assert.match(byId("inspector-facts").textContent, /Added/);
    assert.equal(byId("inspector-return-date").value, "2024-06-14");
    openInspector(makeItem({ scheduled_at: null, snoozed_until: null }));
    assert.equal(byId("inspector-return").textContent, T.SOMEDAY);
  });

  test("Set Time reschedules to the chosen local moment with UNDO", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout", "Date"], now: Date.parse("2024-06-12T12:00:00Z") });
    const { writes } = storedItems([ITEM], { snooze_item: () => ITEM });
    openInspector(ITEM);
    byId("inspector-return-date").value = "2024-06-20";
    byId("inspector-return-time").value = "10:30";
    click(byId("inspector-return-set"));
    await settle();
    const [snooze] = writes();
    assert.equal(snooze.command, "snooze_item");
    const until = new Date(snooze.args.until);
    assert.deepEqual([until.getDate(), until.getHours(), until.getMinutes()], [20, 10, 30]);
    assert.deepEqual(toasts(), [{ text: T.RESCHEDULED, type: "success", action: T.UNDO, leaving: false }]);
  });

  test("a chosen moment already past is saved only when the user says so", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout", "Date"], now: Date.parse("2024-06-12T12:00:00Z") });
    const asked = answerDialogs(() => false);
    const { writes } = storedItems([ITEM], { snooze_item: () => ITEM });
    openInspector(ITEM);
    byId("inspector-return-date").value = "2024-06-01";
    byId("inspector-return-time").value = "10:30";
    click(byId("inspector-return-set"));
    await settle();
    assert.equal(asked.length, 1);
    assert.deepEqual(writes(), []);
  });

  test("Someday takes the time away and puts the item aside", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const timed = { ...ITEM, status: "scheduled", scheduled_at: "2024-06-14T09:00:00.000Z", reminder_fired: true };
    const { writes } = storedItems([timed], { put_back_item: ({ item }) => item });
    openInspector(timed);
    click(byId("inspector-return-someday"));
    await settle();
    const [aside] = writes();
    assert.equal(aside.command, "put_back_item");
    const { status, category, scheduled_at, snoozed_until, reminder_fired } = aside.args.item;
    assert.deepEqual({ status, category, scheduled_at, snoozed_until, reminder_fired }, {
      status: "inbox",
      category: "someday",
      scheduled_at: null,
      snoozed_until: null,
      reminder_fired: false,
    });
  });
});

describe("Open & Do", () => {
  test("opens the item's source and leaves the drawer open", async () => {
    const sent = answerCommands();
    openInspector(ITEM);
    click(byId("inspector-open-action"));
    await settle();
    assert.deepEqual(sent, [{ command: "open_item", args: { sourcePath: ITEM.source_path } }]);
    assert.ok(isOpen());
  });

  test("a missing file is an error toast, with no offer to locate it", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const asked = answerDialogs(() => true);
    const sent = answerCommands({ open_item: new Error(T.FILE_NOT_FOUND) });
    openInspector(ITEM);
    click(byId("inspector-open-action"));
    await settle();
    assert.deepEqual(commandNames(sent), ["open_item"]);
    assert.deepEqual(toasts(), [{ text: T.FILE_NOT_FOUND, type: "error", action: null, leaving: false }]);
    assert.ok(isOpen());
    assert.deepEqual(asked, []);
  });

  test("an item without a source does nothing", async () => {
    const sent = answerCommands();
    openInspector(makeItem({ title: "Call", source_path: null }));
    click(byId("inspector-open-action"));
    await settle();
    assert.deepEqual(sent, []);
  });
});

describe("closing", () => {
  function activeCard() {
    const card = document.createElement("div");
    card.className = "item-card inspector-active";
    byId("inbox-content").append(card);
    return card;
  }

  // how the drawer is closed
  const CLOSERS = [
    ["the close button", () => click(byId("inspector-close").querySelector("svg"))],
    ["Escape in the title field", () => press("Escape", byId("inspector-item-title"))],
    ["Escape in the note", () => press("Escape", byId("inspector-note"))],
    ["Escape anywhere", () => press("Escape")],
    ["closeInspector", () => closeInspector()],
  ];
  for (const [name, close] of CLOSERS) {
    test(`${name} closes the drawer, unmarks the card and saves the edits`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const { writes } = storedItems([ITEM]);
      openInspector(ITEM);
      // marked after opening, as a card's click does
      const card = activeCard();
      byId("inspector-item-title").value = "half-typed";
      close();
      assert.equal(isOpen(), false);
      assert.equal(card.classList.contains("inspector-active"), false);
      await settle();
      assert.deepEqual(writes().map((request) => request.args.update.title), ["half-typed"]);
      click(byId("inspector-save"));
      await settle();
      assert.equal(writes().length, 1, "nothing is left to save");
    });
  }

  test("other keys leave it open", () => {
    openInspector(ITEM);
    press("Enter", byId("inspector-item-title"));
    assert.ok(isOpen());
  });
});
