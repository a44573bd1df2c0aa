// The single keys on the item in focus, in the real main document with the
// frame running: each does what the card's button does (the same command,
// message and UNDO), a finished item takes the keys that fit it, a library
// row takes them as a card does, and none fires while typing, under a sheet,
// or as the letter after `g`. The names that cards, rows and their buttons
// give assistive technology say which item they are.
/* global document, location -- the jsdom page installed below */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { installHoldingShell } = await import("./support/fake-shell.js");
const { installMainDocument, makeItem, press, settle, toasts, until } = await import("./support/page.js");

const LINK = makeItem({
  id: "11111111-1111-4111-8111-111111111111",
  title: "Read the zoning notice",
  item_type: "url",
  source_path: "https://example.org/zoning",
  created_at: "2024-06-10T12:00:00.000Z",
});
const DONE = makeItem({
  id: "22222222-2222-4222-8222-222222222222",
  title: "Renew the passport",
  status: "done",
  source_path: "/home/ana/passport.pdf",
  item_type: "document",
  completed_at: "2024-06-01T12:00:00.000Z",
  created_at: "2024-05-01T12:00:00.000Z",
});
const LATER = makeItem({
  id: "33333333-3333-4333-8333-333333333333",
  title: "Call the dentist",
  status: "scheduled",
  scheduled_at: "2099-06-20T13:00:00.000Z",
  created_at: "2024-06-09T12:00:00.000Z",
});

// More tasks waiting in the Inbox, for a list longer than it draws.
let moreTasks = [];

const shell = installHoldingShell();
shell.answers = {
  get_all_settings: { theme: "light", user_name: "Ada" },
  get_items: ({ view }) => (view === "history" ? [DONE] : [...moreTasks, LINK, LATER, DONE]),
  get_item: ({ id }) => [LINK, DONE, LATER].find((item) => item.id === id) ?? null,
  get_view_counts: { inbox: 1, today: 0, upcoming: 1, someday: 0, done: 1 },
  search: () => [],
};
installMainDocument();
const byId = (id) => document.getElementById(id);

await import("../../web/app.js");
// The document loads the menu's module on its own.
await import("../../web/components/context-menu.js");
const { store } = await import("../../web/store.js");
const { formatRelativeDate } = await import("../../web/utils/date-utils.js");
await until(() => document.documentElement.dataset.ready === "true", "the frame");

async function at(view) {
  location.hash = view;
  await until(() => byId("nav-" + view)?.classList.contains("active"), view);
  await until(() => document.querySelector(`#${view === "history" ? "item-list-container" : `${view}-view`} [data-id]`), `${view}'s items`);
  await settle();
}

// The element that shows the item in the view on screen, focused as the
// list's arrows leave it; answers it.
function focusItem(id) {
  const node = [...document.querySelectorAll(".item-card, .all-row")].find((element) => element.dataset.id === id && !element.closest("[hidden]"));
  node.focus();
  assert.equal(document.activeElement, node, "the item has the focus");
  return node;
}

// The requests the key sent, the item reads before a change left out.
function sentAfter(start) {
  return shell.sent.slice(start).filter((request) => !["get_item", "get_items", "get_view_counts", "search"].includes(request.command));
}

beforeEach(async () => {
  press("Escape");
  document.body.focus();
  byId("toast-container").replaceChildren();
  await at("inbox");
});

describe("a key on a focused card does what its button does", () => {
  // view, item, key, requests sent, message shown (with its action)
  const ROWS = [
    ["inbox", LINK, "d", [{ command: "complete_item", args: { id: LINK.id } }], ["Done!", "UNDO"]],
    ["inbox", LINK, "D", [{ command: "complete_item", args: { id: LINK.id } }], ["Done!", "UNDO"]],
    ["inbox", LINK, "Delete", [{ command: "delete_item", args: { id: LINK.id } }], ["Deleted.", "UNDO"]],
    ["inbox", LINK, "o", [{ service: "opener", action: "open-url", url: LINK.source_path, with: null }], null],
    ["inbox", LINK, "c", [{ service: "clipboard", action: "write-text", text: LINK.source_path }], ["Link copied.", null]],
    ["history", DONE, "d", [{ command: "restore_item", args: { id: DONE.id } }], ["Item restored.", null]],
    ["history", DONE, "c", [{ service: "clipboard", action: "write-text", text: DONE.source_path }], ["Path copied.", null]],
    ["history", DONE, "Delete", [{ command: "delete_item", args: { id: DONE.id } }], ["Permanently deleted.", "UNDO"]],
    ["all", LATER, "d", [{ command: "complete_item", args: { id: LATER.id } }], ["Done!", "UNDO"]],
    ["all", DONE, "d", [{ command: "restore_item", args: { id: DONE.id } }], ["Item restored.", null]],
  ];
  for (const [view, item, key, requests, message] of ROWS) {
    test(`${key} on "${item.title}" in ${view}`, async () => {
      await at(view);
      focusItem(item.id);
      const start = shell.sent.length;
      assert.equal(press(key, document.activeElement).defaultPrevented, true);
      await until(() => sentAfter(start).length >= requests.length, "the request");
      await settle();
      assert.deepEqual(sentAfter(start), requests);
      if (message) assert.deepEqual(toasts().map(({ text, action }) => [text, action]), [message]);
    });
  }

  // view, item, key, the sheet's mode
  const SHEETS = [
    ["inbox", LINK, "s", "snooze"],
    // Not yet given a time: the sheet offers one, worded as a snooze.
    ["inbox", LINK, "r", "snooze"],
    ["all", LATER, "r", "reschedule"],
    ["all", LATER, "s", "snooze"],
  ];
  for (const [view, item, key, mode] of SHEETS) {
    test(`${key} on "${item.title}" in ${view} opens the sheet to ${mode} it`, async () => {
      await at(view);
      focusItem(item.id);
      press(key, document.activeElement);
      assert.equal(byId("snooze-modal").hidden, false);
      assert.deepEqual([store.get("snoozeItemId"), store.get("snoozeMode")], [item.id, mode]);
      assert.ok(byId("snooze-modal").contains(document.activeElement), "the sheet has the focus");
      press("Escape", document.activeElement);
    });
  }

  for (const view of ["inbox", "all"]) {
    test(`Enter on a focused ${view === "all" ? "row" : "card"} opens the drawer on its item; on one of its buttons, the button's own`, async () => {
      await at(view);
      const node = focusItem(LINK.id);
      press("Enter", node);
      assert.equal(byId("inspector-panel").classList.contains("open"), true);
      assert.equal(byId("inspector-item-title").value, LINK.title);
      assert.equal(document.activeElement, byId("inspector-item-title"), "the drawer has the focus");
      press("Escape", document.activeElement);
      assert.equal(document.activeElement, node, "back on the item");
      if (view === "inbox") {
        node.querySelector("[data-action='snooze']").focus();
        assert.equal(press("Enter", document.activeElement).defaultPrevented, false, "left to the button");
        assert.equal(byId("inspector-panel").classList.contains("open"), false);
      }
    });
  }

  test("keys a finished item does not offer, or one without a source, do nothing", async () => {
    await at("history");
    focusItem(DONE.id);
    const start = shell.sent.length;
    for (const key of ["s", "r"]) assert.equal(press(key, document.activeElement).defaultPrevented, false, key);
    await at("all");
    focusItem(LATER.id);
    for (const key of ["o", "c", "x"]) assert.equal(press(key, document.activeElement).defaultPrevented, false, key);
    await settle();
    assert.deepEqual(sentAfter(start), []);
    assert.equal(byId("snooze-modal").hidden, true);
  });
});

describe("no key fires", () => {
  test("with Ctrl, Alt or Shift held, or as the letter after g", async () => {
    focusItem(LINK.id);
    const start = shell.sent.length;
    for (const fields of [{ ctrlKey: true }, { altKey: true }, { shiftKey: true }]) press("d", document.activeElement, fields);
    press("g", document.activeElement);
    press("s", document.activeElement);
    await until(() => location.hash === "#someday", "Someday, reached by g s");
    await settle();
    assert.deepEqual(sentAfter(start), []);
    assert.equal(byId("snooze-modal").hidden, true);
  });

  test("while a sheet is open over the item, or the drawer's field is typed in", async () => {
    focusItem(LINK.id);
    press("s", document.activeElement);
    const start = shell.sent.length;
    // The sheet took the focus; the item behind it is not acted on.
    press("Delete", document.activeElement);
    press("Escape", document.activeElement);
    assert.ok(byId("inbox-view").contains(document.activeElement), "the focus back on the item");
    byId("inspector-note").focus();
    press("d", byId("inspector-note"));
    await settle();
    assert.deepEqual(sentAfter(start), []);
  });
});

describe("every layer opened from a focused card gives the focus back to it, also after the list redrew", () => {
  // what opens it (keys on the focused card), the layer, the view
  const LAYERS = [
    ["s", () => byId("snooze-modal"), "inbox"],
    ["r", () => byId("snooze-modal"), "all"],
    ["Enter", () => byId("inspector-panel"), "inbox"],
    ["ContextMenu", () => byId("context-menu"), "inbox"],
    ["ContextMenu", () => byId("context-menu"), "all"],
    ["?", () => byId("shortcuts-modal"), "inbox"],
    ["/", () => byId("command-palette-modal"), "inbox"],
    ["n+Ctrl", () => byId("quick-add-modal"), "all"],
  ];
  for (const [key, layer, view] of LAYERS) {
    for (const redraw of [false, true]) {
      test(`${key} in ${view}${redraw ? ", the list redrawn meanwhile" : ""}`, async () => {
        await at(view);
        const item = view === "all" ? LATER : LINK;
        focusItem(item.id);
        const [name, ctrl] = key.split("+");
        press(name, document.activeElement, { ctrlKey: ctrl === "Ctrl" });
        await until(() => layer().contains(document.activeElement), "the layer has the focus");
        if (redraw) {
          const before = document.querySelector(`[data-id="${item.id}"]:not([hidden])`);
          const { refreshCurrentView } = await import("../../web/app.js");
          await refreshCurrentView();
          await settle();
          assert.notEqual(document.querySelector(`#${view}-view [data-id="${item.id}"]`), before, "a new element for the item");
        }
        press("Escape", document.activeElement);
        await settle();
        const now = document.activeElement;
        assert.equal(now.dataset.id, item.id, "the same item");
        assert.ok(now.matches(".item-card, .all-row") && now.isConnected, "its element on screen");
      });
    }
  }
});

test("in a list too long to draw whole, the sheet closed after a redraw gives the focus back to the same item, drawn again for it", async () => {
  moreTasks = Array.from({ length: 300 }, (_, index) =>
    makeItem({ id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`, title: `Task ${index}`, created_at: `2024-06-0${1 + (index % 9)}T12:00:00.000Z` }),
  );
  try {
    location.hash = "home";
    await until(() => byId("nav-home").classList.contains("active"), "home");
    await at("inbox");
    const { focusItem: walkTo } = await import("../../web/utils/list-walk.js");
    const far = moreTasks[250];
    assert.equal(walkTo(far.id), true, "the far item reached");
    press("s", document.activeElement);
    assert.equal(store.get("snoozeItemId"), far.id);
    const { refreshCurrentView } = await import("../../web/app.js");
    await refreshCurrentView();
    await settle();
    press("Escape", document.activeElement);
    await settle();
    assert.equal(document.activeElement.dataset.id, far.id);
  } finally {
    moreTasks = [];
  }
});

describe("names", () => {
  test("a card names its item, its kind and when it comes back; its buttons name the item", async () => {
    const card = focusItem(LINK.id);
    assert.equal(card.getAttribute("aria-label"), "Read the zoning notice, Link, Inbox");
    const names = [...card.querySelectorAll("button")].map((node) => node.getAttribute("aria-label"));
    assert.deepEqual(names, [
      "Mark done: Read the zoning notice",
      "Open: Read the zoning notice",
      "Snooze: Read the zoning notice",
      "Done: Read the zoning notice",
      "Delete: Read the zoning notice",
    ]);
    await at("history");
    assert.match(focusItem(DONE.id).getAttribute("aria-label"), /^Renew the passport, Document, Done /);
  });

  test("a library row names its item and when it comes back; the toolbar's fields are named", async () => {
    await at("all");
    const row = focusItem(LATER.id);
    assert.equal(row.getAttribute("aria-label"), `Call the dentist, Task, ${formatRelativeDate(LATER.scheduled_at)}`);
    const fields = [".all-filter", ".all-type-select", ".all-status-select", ".all-sort-select"].map((selector) => document.querySelector(selector).getAttribute("aria-label"));
    assert.deepEqual(fields, ["Filter library", "Type", "Status", "Sort"]);
  });

  test("an error toast is read out politely, in the polite area, like every other", async () => {
    const { showToast } = await import("../../web/components/toast.js");
    showToast("Failed to complete item: disk full", "error");
    const area = byId("toast-container");
    assert.equal(area.getAttribute("aria-live"), "polite");
    assert.deepEqual([...area.querySelectorAll("[role='alert'], [aria-live='assertive']")], []);
  });
});
