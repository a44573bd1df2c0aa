// The detail drawer: filling it from an item, saving title and note,
// "Open & Do", closing by button and by Escape.
/* global window, document -- the jsdom page installed by installPage */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import * as T from "./support/action-texts.js";
import { removeFakeShell } from "./support/fake-shell.js";
import { answerCommands, answerDialogs, click, commandNames, installPage, makeItem, placeMainParts, press, settle, toasts } from "./support/page.js";

let openInspector;
let closeInspector;
let refreshes = 0;

// The drawer is handed its region and the bus, as the document's own start
// does; a list region holds the cards it is opened from.
before(async () => {
  await installPage({ body: `<div id="inbox-content"></div>` });
  let initInspector;
  ({ initInspector, openInspector, closeInspector } = await import("../../web/components/inspector.js"));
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

describe("saving", () => {
  // item, typed title, typed note, update sent
  const ROWS = [
    [ITEM, "  Q2 report  ", "\n For the board \n", { id: ITEM.id, title: "Q2 report", note: "For the board", priority: 3, tags: "work, q2" }],
    [makeItem({ id: "bare", title: "Call", priority: null, tags: null }), "   ", "", { id: "bare", title: "", note: "", priority: 0, tags: null }],
  ];
  for (const [item, title, note, update] of ROWS) {
    test(`saving ${JSON.stringify(title)} sends ${JSON.stringify(update)}`, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const sent = answerCommands();
      openInspector(item);
      byId("inspector-item-title").value = title;
      byId("inspector-note").value = note;
      click(byId("inspector-save"));
      await settle();
      assert.deepEqual(sent, [{ command: "update_item_cmd", args: { update } }]);
      assert.deepEqual(toasts(), [{ text: T.SAVED, type: "success", action: null, leaving: false }]);
      assert.equal(refreshes, 1);
    });
  }

  test("a failed save keeps the drawer open with what was typed", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const logged = quietErrors(t);
    answerCommands({ update_item_cmd: new Error("database is locked") });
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
    test(`${name} closes the drawer, unmarks the card and forgets the edits`, async () => {
      const sent = answerCommands();
      openInspector(ITEM);
      // marked after opening, as a card's click does
      const card = activeCard();
      byId("inspector-item-title").value = "half-typed";
      close();
      assert.equal(isOpen(), false);
      assert.equal(card.classList.contains("inspector-active"), false);
      click(byId("inspector-save"));
      await settle();
      assert.deepEqual(sent, [], "nothing is left to save");
      openInspector(ITEM);
      assert.equal(byId("inspector-item-title").value, ITEM.title);
    });
  }

  test("other keys leave it open", () => {
    openInspector(ITEM);
    press("Enter", byId("inspector-item-title"));
    assert.ok(isOpen());
  });
});
