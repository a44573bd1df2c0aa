// The main window's frame (app.js) in the real main document: start-up,
// navigation by name and fragment, stale completed-list reads, the counts,
// the first-run name prompt, the density button, the window-wide keys, the
// native events and the two global error toasts. The shell is a fake whose
// answers a test can hold back to order them itself.
/* global window, document, location -- the jsdom page installed below */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { installHoldingShell } = await import("./support/fake-shell.js");
const { click, installMainDocument, makeItem, press, settle, toasts, until } = await import("./support/page.js");
const { viewAnswer } = await import("../../web/utils/mock-data.js");

// ---- A fake shell with answers that can be held back -------------------------

const shell = installHoldingShell();
const { sent, held } = shell;

const itemReads = (view) => sent.filter((r) => r.command === "get_items" && r.args.view === view);

// ---- The main document --------------------------------------------------------

installMainDocument();

const byId = (id) => document.getElementById(id);
const visibleSections = () =>
  [...document.querySelectorAll("#main-content > section, #empty-state, #error-state")]
    .filter((node) => !node.hidden)
    .map((node) => node.id);

const NOW = Date.now();
const hoursAgo = (hours) => new Date(NOW - hours * 3_600_000).toISOString();
const ITEMS = [
  makeItem({ id: "a", title: "Fresh", created_at: hoursAgo(1) }),
  makeItem({ id: "b", title: "Second", created_at: hoursAgo(2) }),
  makeItem({ id: "c", title: "Due", status: "scheduled", scheduled_at: hoursAgo(1), created_at: hoursAgo(3) }),
  makeItem({ id: "d", title: "Finished", status: "done", created_at: hoursAgo(4) }),
];
const DONE = [ITEMS[3]];

shell.answers = {
  get_all_settings: { theme: "dark", close_to_tray: "true" },
  get_items: (args) => viewAnswer(ITEMS, args) ?? new Error("Invalid view"),
  // The native count of ITEMS by category.
  get_view_counts: { inbox: 2, today: 1, upcoming: 0, someday: 0, done: 1 },
};
const countReads = () => sent.filter((r) => r.command === "get_view_counts");

// Start-up runs as the module loads.
const app = await import("../../web/app.js");
const { store } = await import("../../web/store.js");
const { appState } = await import("../../web/state.js");
await until(() => byId("inbox-content").querySelector(".item-card") && byId("badge-inbox").textContent, "the first Inbox");
// The fragment the first navigation writes must not draw the view again.
await settle();
const startReads = itemReads("inbox").length;

beforeEach(async () => {
  shell.holdWhen = () => false;
  for (const { release } of held.splice(0)) release([]);
  await settle();
  byId("toast-container").replaceChildren();
  sent.length = 0;
});

// ---- Start-up -------------------------------------------------------------------

describe("start-up", () => {
  test("applies the stored theme, opens the Inbox by fragment and marks the page ready", () => {
    assert.equal(document.documentElement.dataset.theme, "dark");
    assert.equal(location.hash, "#inbox");
    assert.equal(byId("view-title").textContent, "Inbox");
    assert.deepEqual(visibleSections(), ["inbox-view"]);
    assert.deepEqual([...document.querySelectorAll(".nav-item.active")].map((n) => n.id), ["nav-inbox"]);
    assert.equal(document.documentElement.dataset.ready, "true");
    assert.equal(startReads, 1, "the Inbox is read once at start");
  });

  test("shows the native counts: four badges, zero shown as nothing, done stored as history", () => {
    const badges = ["inbox", "today", "upcoming", "someday"].map((name) => byId(`badge-${name}`).textContent);
    assert.deepEqual(badges, ["2", "1", "", ""]);
    assert.deepEqual(store.get("counts"), { inbox: 2, today: 1, upcoming: 0, someday: 0, history: 1 });
  });

  test("keeps the badges when the counts cannot be read", async () => {
    const before = shell.answers.get_view_counts;
    shell.answers.get_view_counts = new Error("Database could not be opened: disk I/O error");
    const logged = [];
    const error = console.error;
    console.error = (...parts) => logged.push(parts.join(" "));
    try {
      await app.refreshCounts();
    } finally {
      console.error = error;
      shell.answers.get_view_counts = before;
    }
    assert.equal(byId("badge-inbox").textContent, "2");
    assert.equal(logged.length, 1);
    assert.match(logged[0], /^Failed to refresh counts:/);
  });
});

// ---- Navigation ------------------------------------------------------------------

describe("navigateTo", () => {
  // view, title, sections shown, active entry
  const ROWS = [
    ["home", "Home", ["home-view"], "nav-home"],
    ["upcoming", "Upcoming", ["upcoming-view"], "nav-upcoming"],
    ["today", "Today", ["today-view"], "nav-today"],
    ["someday", "Someday", ["someday-view"], "nav-someday"],
    ["all", "All Items", ["all-view"], "nav-all"],
    ["settings", "Settings", ["settings-panel"], "nav-settings"],
    ["history", "History", ["item-list-container"], "nav-history"],
    ["done", "Done", ["item-list-container"], undefined],
    ["inbox", "Inbox", ["inbox-view"], "nav-inbox"],
  ];
  for (const [view, title, sections, active] of ROWS) {
    test(`"${view}" is titled "${title}" and shows ${sections}`, async () => {
      byId("inspector-panel").classList.add("open");
      await app.navigateTo(view);
      assert.equal(location.hash, `#${view}`);
      assert.equal(store.get("currentView"), view);
      assert.equal(byId("view-title").textContent, title);
      assert.equal(byId("view-subtitle").textContent, "");
      assert.deepEqual(visibleSections(), sections);
      assert.deepEqual([...document.querySelectorAll(".nav-item.active")].map((n) => n.id), active ? [active] : []);
      assert.equal(byId("inspector-panel").classList.contains("open"), false, "the drawer closes");
    });
  }

  test("the completed list publishes its items and draws them as completed cards", async () => {
    await app.navigateTo("history");
    assert.deepEqual(store.get("items"), DONE);
    assert.deepEqual([...byId("item-list-inner").querySelectorAll(".item-card")].map((c) => c.dataset.id), ["d"]);
    assert.ok(byId("item-list-inner").querySelector(".item-checkbox.checked"));
  });

  test("an empty History shows its own empty texts", async () => {
    const before = shell.answers.get_items;
    shell.answers.get_items = ({ view }) => (view === "done" ? [] : before({ view }));
    try {
      await app.navigateTo("history");
    } finally {
      shell.answers.get_items = before;
    }
    assert.deepEqual(visibleSections(), ["empty-state"]);
    assert.equal(byId("empty-title").textContent, "Nothing completed yet.");
    assert.equal(byId("empty-sub").textContent, "Completed items will appear here.");
  });

  test("a name outside the table is its own title, and a refused read shows only a toast", async (t) => {
    t.mock.method(console, "error", () => {});
    await app.navigateTo("archive");
    assert.equal(byId("view-title").textContent, "archive");
    assert.deepEqual(visibleSections(), []);
    assert.deepEqual(toasts().map((x) => [x.text, x.type]), [["Failed to load items.", "error"]]);
  });

  test("a change of fragment navigates, and an empty one opens the Inbox", async () => {
    location.hash = "someday";
    await until(() => store.get("currentView") === "someday" && !byId("someday-view").hidden, "Someday");
    location.hash = "";
    await until(() => store.get("currentView") === "inbox" && location.hash === "#inbox", "the Inbox");
  });

  test("a click on a sidebar entry navigates without following the link", async () => {
    const link = byId("nav-upcoming");
    assert.equal(click(link.querySelector(".nav-label")).defaultPrevented, true);
    await until(() => store.get("currentView") === "upcoming", "Upcoming");
    assert.deepEqual(visibleSections(), ["upcoming-view"]);
    await app.navigateTo("inbox");
  });
});

describe("a completed-list read that arrives after a later navigation began", () => {
  const holdHistoryReads = () => {
    shell.holdWhen = (request) => request.command === "get_items" && request.args.view === "done";
  };

  // History asked for twice, the first read still out when the second starts.
  async function startHistory() {
    await app.navigateTo("inbox");
    holdHistoryReads();
    const both = Promise.all([app.navigateTo("history"), app.navigateTo("history")]);
    await until(() => held.length === 2, "both History reads");
    // Wrapped, so that returning it does not wait for it.
    return { first: both };
  }

  for (const [what, lateAnswer] of [["items", DONE], ["a failure", new Error("Database is locked")]]) {
    test(`is dropped when it brings ${what}: no items, no section, no toast`, async (t) => {
      t.mock.method(console, "error", () => {});
      const { first } = await startHistory();
      // The later navigation, and its own fragment call, both done before the late reads arrive.
      const fragmentCall = new Promise((resolve) => window.addEventListener("hashchange", resolve, { once: true }));
      await app.navigateTo("inbox");
      await fragmentCall;
      await app.navigateTo("inbox");
      for (const { release } of held.splice(0)) release(lateAnswer);
      await first;
      await settle();
      assert.deepEqual(visibleSections(), ["inbox-view"]);
      assert.deepEqual(store.get("items").map((item) => item.id), ["a", "b"], "the Inbox's items stay published");
      assert.deepEqual(toasts(), []);
    });
  }

  test("of two navigations to it, the later one decides", async () => {
    const { first } = await startHistory();
    const [older, newer] = held.splice(0);
    newer.release([]);
    await until(() => !byId("empty-state").hidden, "the empty History");
    older.release(DONE);
    await first;
    assert.deepEqual(visibleSections(), ["empty-state"]);
    assert.deepEqual(store.get("items"), []);
  });
});

describe("refreshCurrentView", () => {
  test("redraws the view from a fresh read, then recounts", async () => {
    await app.navigateTo("inbox");
    sent.length = 0;
    await app.refreshCurrentView();
    assert.equal(itemReads("inbox").length, 1, "one read of the Inbox's own items");
    assert.equal(itemReads("all").length, 0, "no read of every item");
    assert.equal(countReads().length, 1, "the counts, counted natively");
  });

  test("leaves the Settings panel alone and still recounts", async () => {
    await app.navigateTo("settings");
    byId("inspector-panel").classList.add("open");
    sent.length = 0;
    await app.refreshCurrentView();
    assert.equal(byId("inspector-panel").classList.contains("open"), true, "no navigation closed the drawer");
    assert.equal(sent.filter((r) => r.command === "get_items").length, 0);
    assert.equal(countReads().length, 1);
    byId("inspector-panel").classList.remove("open");
    await app.navigateTo("inbox");
  });

  test("runs when the bus announces changed items", async () => {
    appState.emit("items-changed");
    await until(() => itemReads("inbox").length === 1 && countReads().length === 1, "a redraw and a recount");
  });
});

// ---- A change the page made to one item ------------------------------------------

describe("a change of one item", () => {
  const cardOf = (view, id) => byId(`${view}-content`).querySelector(`.item-card[data-id="${id}"]`);
  const finishing = (id) => ({ ...ITEMS.find((item) => item.id === id), status: "done", completed_at: new Date().toISOString() });

  for (const [view, id, rest] of [
    ["inbox", "a", "b"],
    ["today", "c", null],
  ]) {
    test(`Done on a card redraws ${view} from its last read, without reading it again, and recounts`, async () => {
      await app.navigateTo(view);
      await until(() => cardOf(view, id), `the card in ${view}`);
      // The fragment's own navigation reads once more.
      await settle();
      await settle();
      sent.length = 0;
      shell.answers.complete_item = ({ id: done }) => finishing(done);
      try {
        click(cardOf(view, id).querySelector('[data-action="done"]'));
        await until(() => countReads().length === 1, "a recount");
      } finally {
        delete shell.answers.complete_item;
      }
      assert.deepEqual(
        sent.map((r) => r.command),
        ["get_item", "complete_item", "get_view_counts"],
        "the change, then only the counts",
      );
      if (rest) assert.ok(cardOf(view, rest), "the other cards stay");
      if (view === "inbox") assert.equal(cardOf(view, id), null, "the finished item has left the Inbox");
      else {
        const groups = [...byId("today-content").querySelectorAll(".timeline-group, section")].map((node) => node.textContent);
        assert.ok(groups.some((text) => text.includes("DONE TODAY") && text.includes("Due")), "it is listed as done today");
      }
      // A change announced without its item reads again.
      sent.length = 0;
      appState.emit("items-changed");
      await until(() => itemReads(view).length === 1, "a fresh read");
      await app.navigateTo("inbox");
      await settle();
    });
  }
});

// ---- A long Inbox: its head first, then the whole list ---------------------------------

describe("a long Inbox opened anew", () => {
  // Older than a day (shown first, newest first) and added in the last day.
  const longInbox = (older, recent) => [
    ...Array.from({ length: older }, (_, i) => makeItem({ id: `o${i}`, title: `Older ${i}`, created_at: hoursAgo(25 + i) })),
    ...Array.from({ length: recent }, (_, i) => makeItem({ id: `r${i}`, title: `Recent ${i}`, created_at: hoursAgo(1 + i / 100) })),
  ];
  const cards = () => [...byId("inbox-content").querySelectorAll(".item-card")];
  const wholeRead = (r) => r.command === "get_items" && r.args.view === "inbox" && r.args.limit === undefined;
  const withItems = async (items, body) => {
    const before = shell.answers.get_items;
    shell.answers.get_items = (args) => viewAnswer(items, args) ?? new Error("Invalid view");
    try {
      await app.navigateTo("today");
      await settle();
      sent.length = 0;
      await body();
    } finally {
      shell.answers.get_items = before;
      shell.holdWhen = () => false;
      for (const { release } of held.splice(0)) release(viewAnswer(items, { view: "inbox" }));
      await app.navigateTo("inbox");
      await settle();
    }
  };

  // Mostly waiting, or mostly of the last day: either way its head is its top.
  for (const [older, recent] of [
    [150, 20],
    [20, 150],
  ]) {
    test(`of ${older} items waiting and ${recent} new is drawn from its head at once, then from the whole list`, async () => {
      const items = longInbox(older, recent);
      await withItems(items, async () => {
        shell.holdWhen = wholeRead;
        await app.navigateTo("inbox");
        assert.deepEqual(
          itemReads("inbox").map(({ args }) => [args.limit, args.order]),
          [[40, "waiting"]],
          "the head alone so far, in the view's order",
        );
        assert.equal(cards().length, 40);
        assert.equal(cards()[0].dataset.id, "o0", "the newest item waiting over a day is on top");
        assert.equal(cards().at(-1).dataset.id, recent > 20 ? "r19" : "o39");
        await until(() => held.length === 1, "the read of the whole list");
        shell.holdWhen = () => false;
        held.shift().release(viewAnswer(items, { view: "inbox" }));
        await until(() => cards()[0]?.getAttribute("aria-setsize") === String(older + recent), "the whole list drawn");
        assert.equal(cards()[0].dataset.id, "o0");
        // A redraw reads the whole list again, never its head.
        sent.length = 0;
        appState.emit("items-changed");
        await until(() => countReads().length === 1, "a redraw and a recount");
        assert.deepEqual(itemReads("inbox").map((r) => r.args.limit), [undefined]);
      });
    });
  }

  test("that fits in its head is read once", async () => {
    const items = longInbox(25, 10);
    await withItems(items, async () => {
      await app.navigateTo("inbox");
      await settle();
      assert.deepEqual(itemReads("inbox").map((r) => r.args.limit), [40]);
      assert.equal(cards()[0].dataset.id, "o0");
      assert.equal(cards()[0].getAttribute("aria-setsize"), "35");
    });
  });
});

// ---- Native events ---------------------------------------------------------------

describe("native events", () => {
  test("reminder-fired re-reads the view and the counts and says a reminder arrived", async () => {
    globalThis.__quorvelShell.receive("reminder-fired", null);
    assert.deepEqual(toasts().map((x) => [x.text, x.type]), [["A reminder has arrived!", "info"]]);
    await until(() => itemReads("inbox").length === 1 && countReads().length === 1, "a redraw and a recount");
  });

  test("items-changed from another window re-reads the view and the counts quietly", async () => {
    globalThis.__quorvelShell.receive("items-changed", null);
    await until(() => itemReads("inbox").length === 1 && countReads().length === 1, "a redraw and a recount");
    assert.deepEqual(toasts(), []);
  });

  test("a reminder firing while the drawer is open leaves it open with what was typed", async () => {
    const { openInspector, closeInspector } = await import("../../web/components/inspector.js");
    openInspector(makeItem({ id: "open-one", title: "In the drawer" }));
    byId("inspector-note").value = "typing when the reminder came";
    globalThis.__quorvelShell.receive("reminder-fired", null);
    await until(() => itemReads("inbox").length === 1 && countReads().length === 1, "a redraw and a recount");
    await settle();
    assert.ok(byId("inspector-panel").classList.contains("open"));
    assert.equal(byId("inspector-note").value, "typing when the reminder came");
    closeInspector();
  });
});

// ---- Controls ----------------------------------------------------------------------

describe("controls", () => {
  test("the density button steps rich, compact, comfortable and names each", () => {
    const seen = [];
    for (let round = 0; round < 3; round += 1) {
      click(byId("btn-density-toggle"));
      seen.push(document.body.dataset.density);
    }
    assert.deepEqual(seen, ["rich", "compact", "comfortable"]);
    assert.deepEqual(toasts().map((x) => x.text), seen.map((next) => `Density set to ${next}`));
  });

  test("the sidebar toggle folds and unfolds the sidebar; folded, each entry names itself in a tooltip", () => {
    const tooltips = () => ["sidebar-add-btn", "nav-home", "nav-inbox", "nav-all", "nav-settings"].map((id) => byId(id).title);
    click(byId("sidebar-toggle"));
    assert.equal(byId("sidebar").classList.contains("collapsed"), true);
    assert.deepEqual(tooltips(), ["ADD TO QUORVEL", "Home", "Inbox", "All Items", "Settings"]);
    click(byId("sidebar-toggle"));
    assert.equal(byId("sidebar").classList.contains("collapsed"), false);
    assert.deepEqual(tooltips(), ["", "", "", "", ""]);
  });

  test("applyTheme sets the root's theme", () => {
    app.applyTheme("system");
    assert.equal(document.documentElement.dataset.theme, "system");
    app.applyTheme("dark");
  });
});

describe("window-wide keys", () => {
  // Before any other test opens the palette: it loads at its first opening.
  test("the first Ctrl+K loads the palette and opens it; keys typed meanwhile go to its field, not to the page's keys", async () => {
    const before = location.hash;
    assert.equal(press("k", document, { ctrlKey: true }).defaultPrevented, true);
    press("g");
    // Asked for again while it loads: still the one opening, with what was typed.
    assert.equal(press("k", document, { ctrlKey: true }).defaultPrevented, true);
    for (const key of ["t", "?"]) press(key);
    await until(() => byId("command-palette-modal").hidden === false, "the palette");
    assert.equal(byId("cp-input").value, "gt?");
    assert.equal(location.hash, before);
    assert.equal(byId("shortcuts-modal")?.hidden ?? true, true);
    press("Escape");
    await until(() => byId("command-palette-modal").hidden, "the palette closed");
  });

  // Before any other test opens quick add: its time chip loads at its first opening.
  test("the first quick add takes a line sent before its time chip has loaded, and adds it at the typed time", async () => {
    shell.answers.add_item = ({ item }) => makeItem(item);
    press("n", document, { ctrlKey: true });
    click(byId("qa-task"));
    byId("qa-input").value = "call the dentist tomorrow 6pm";
    press("Enter", byId("qa-input"));
    await until(() => sent.some((r) => r.command === "add_item"), "the add");
    const [item] = sent.filter((r) => r.command === "add_item").map((r) => r.args.item);
    assert.deepEqual([item.title, new Date(item.scheduled_at).getHours()], ["call the dentist", 18]);
    assert.equal(byId("quick-add-modal").hidden, true);
  });

  // key, modifiers, whether the web view's default is suppressed
  const ROWS = [
    ["n", { ctrlKey: true }, true],
    ["N", { ctrlKey: true, shiftKey: true }, false],
    ["f", { ctrlKey: true }, true],
    ["F", { ctrlKey: true, shiftKey: true }, false],
    ["L", { ctrlKey: true, shiftKey: true }, true],
    ["l", { ctrlKey: true, shiftKey: true }, true],
    ["l", { ctrlKey: true }, false],
    ["n", {}, false],
    ["f", { altKey: true }, false],
  ];
  for (const [key, modifiers, suppressed] of ROWS) {
    const name = [...Object.keys(modifiers).map((m) => m.replace("Key", "")), key].join("+");
    test(`${name} ${suppressed ? "is taken from" : "is left to"} the web view`, () => {
      assert.equal(press(key, document, modifiers).defaultPrevented, suppressed);
    });
  }

  test("Escape hides both sheets and the quick-add dialog and closes the drawer, keeping what the sheets act on", () => {
    for (const id of ["schedule-modal", "snooze-modal", "quick-add-modal"]) byId(id).hidden = false;
    byId("inspector-panel").classList.add("open");
    store.set("pendingItems", [{ title: "kept" }]);
    store.set("snoozeItemId", "kept-id");
    press("Escape");
    assert.deepEqual(
      ["schedule-modal", "snooze-modal", "quick-add-modal"].map((id) => byId(id).hidden),
      [true, true, true],
    );
    assert.equal(byId("inspector-panel").classList.contains("open"), false);
    assert.deepEqual(store.get("pendingItems"), [{ title: "kept" }]);
    assert.equal(store.get("snoozeItemId"), "kept-id");
  });
});

// ---- Global errors -----------------------------------------------------------------

describe("global error toasts", () => {
  test("an uncaught error and an unhandled rejection each show their toast as an error", () => {
    window.dispatchEvent(new window.ErrorEvent("error", { message: "Uncaught Error: boom", error: new Error("boom") }));
    const rejection = new window.Event("unhandledrejection");
    rejection.reason = "Failed to save setting: disk full";
    window.dispatchEvent(rejection);
    const msg = "boom";
    const event = rejection;
    assert.deepEqual(toasts().map((x) => [x.text, x.type]), [
      [`Global Error: ${msg}`, "error"],
      [`Unhandled Rejection: ${event.reason}`, "error"],
    ]);
  });
});

// ---- First run ------------------------------------------------------------------------

describe("the first-run name prompt", () => {
  test("is shown when no name is stored, and blanks save the name \"Friend\"", async () => {
    const overlay = byId("onboarding-modal");
    assert.ok(overlay, "the prompt is shown");
    assert.equal(overlay.querySelector("h2").textContent, "Welcome to Quorvel");
    assert.equal(byId("onboarding-name").placeholder, "Your Name");

    byId("onboarding-name").value = "   ";
    sent.length = 0;
    press("Enter", byId("onboarding-name"));
    await until(() => byId("onboarding-modal") === null, "the prompt to close");
    assert.deepEqual(sent.filter((r) => r.command === "save_setting").map((r) => r.args), [{ key: "user_name", value: "Friend" }]);
    assert.equal(store.get("settings").user_name, "Friend");
  });
});
