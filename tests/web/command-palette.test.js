// The command palette in the real main document, with the frame (app.js)
// running: opening by key and button, the default and search lists, the
// selection under the keys and the pointer, running commands and items, and
// answers that come back after the field has changed. The shell is a fake
// whose answers a test can hold back and release in any order.
/* global window, document, location -- the jsdom page installed below */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { installHoldingShell } = await import("./support/fake-shell.js");
const { click, installMainDocument, makeItem, press, settle, until } = await import("./support/page.js");
const { local, mockClock, utc } = await import("./support/clock.js");
const { formatTime } = await import("../../web/utils/date-utils.js");

// ---- A fake shell with answers that can be held back -------------------------

const shell = installHoldingShell();
const { sent, held } = shell;

const searches = () => sent.filter((r) => r.command === "search").map((r) => r.args.query);
const recentReads = () => sent.filter((r) => r.command === "get_items" && r.args.view === "all");

// ---- The main document and the frame -------------------------------------------

installMainDocument();

const byId = (id) => document.getElementById(id);

// As the native side orders view "all": most recently updated first, a done
// item among them; only the first three belong in the palette.
const RECENT = [
  makeItem({ id: "r1", title: "Tax return", item_type: "task" }),
  makeItem({ id: "r2", title: "<b>Plan</b> & notes", item_type: "note", status: "done" }),
  makeItem({ id: "r3", title: "Holiday photos", item_type: "image", source_path: "/home/u/pics" }),
  makeItem({ id: "r4", title: "Fourth", item_type: "task" }),
];
const FOUND = [
  makeItem({ id: "f1", title: "Quarterly report", item_type: "document" }),
  // A web address is named a Link, as everywhere else on the page.
  makeItem({ id: "f2", title: "Report template", item_type: "url", note: "the blank one" }),
];

const BASE_ANSWERS = {
  get_all_settings: { theme: "light", user_name: "Ada" },
  get_items: ({ view }) => (view === "all" ? RECENT : []),
  search: () => FOUND,
};
shell.answers = { ...BASE_ANSWERS };

await import("../../web/app.js");
const { openCommandPalette } = await import("../../web/components/command-palette.js");
const { store } = await import("../../web/store.js");
await until(() => document.documentElement.dataset.ready === "true" && location.hash === "#inbox", "the frame");
await new Promise((resolve) => setTimeout(resolve, 20));

// ---- Helpers --------------------------------------------------------------------

const palette = () => byId("command-palette-modal");
const field = () => byId("cp-input");
const list = () => byId("cp-results");
const isOpen = () => !palette().hidden;

// The list as text: a heading as its title, a row as its parts joined by " | ".
function listText() {
  return [...list().children].map((node) =>
    node.classList.contains("cp-row") ? [...node.children].map((part) => part.textContent).join(" | ") : node.textContent,
  );
}
const selectedTitle = () => list().querySelector(".cp-row.selected .cp-title")?.textContent;
const rowTitled = (title) => [...list().querySelectorAll(".cp-row")].find((row) => row.querySelector(".cp-title").textContent === title);

function type(text) {
  field().value = text;
  field().dispatchEvent(new window.Event("input", { bubbles: true }));
}

function pressTimes(key, times) {
  for (let i = 0; i < times; i += 1) press(key, field());
}

async function openWithDefaultList() {
  await openCommandPalette();
  await settle();
}

const COMMAND_ROWS = [
  "+ | Add something | Ctrl+N",
  "⌘ | Quick Capture | Ctrl+Shift+L",
  "→ | Go to Today | G T",
  "→ | Open Someday | G S",
];
// The other commands follow the recent items.
const MORE_ROWS = [
  "COMMANDS",
  "→ | Go to Home | G H",
  "→ | Go to Inbox | G I",
  "→ | Go to Upcoming | G U",
  "→ | Go to All Items | G A",
  "→ | Go to History | G Y",
  "→ | Open Settings | G P",
  "+ | New Task",
  "+ | New File...",
  "+ | New Folder...",
  "+ | New Link",
  "+ | New Note",
  "+ | New Stack",
  "◐ | Light Theme",
  "◐ | Dark Theme",
  "◐ | System Theme",
  "⇅ | Export Backup...",
  "⇅ | Import Backup...",
  "⇅ | Open Data Location",
  "⇅ | Clear Completed Items...",
  "? | Keyboard Shortcuts | ?",
];
const COMMANDS_ONLY = ["QUICK ACTIONS", ...COMMAND_ROWS, "RECENT", ...MORE_ROWS];
// Each item says where it stands: waiting in the Inbox, done.
const RECENT_ROWS = ["Tax return | Inbox | TASK", "<b>Plan</b> & notes | Done | NOTE", "Holiday photos | Inbox | IMAGE"];
const DEFAULT_LIST = ["QUICK ACTIONS", ...COMMAND_ROWS, "RECENT", ...RECENT_ROWS, ...MORE_ROWS];
const SEARCH_LIST = ["Quarterly report | Inbox | DOCUMENT", "Report template | Inbox | LINK"];

beforeEach(async () => {
  // Closes the palette and the drawer.
  press("Escape");
  shell.holdWhen = () => false;
  for (const { release } of held.splice(0)) release([]);
  shell.answers = { ...BASE_ANSWERS };
  await settle();
  byId("quick-add-modal").hidden = true;
  byId("toast-container").replaceChildren();
  sent.length = 0;
});

// ---- Opening --------------------------------------------------------------------

describe("opening", () => {
  // how it is opened, and whether a key's default is taken from the web view
  const WAYS = [
    ["Ctrl+K", () => press("k", document, { ctrlKey: true })],
    ["Meta+K with a capital letter", () => press("K", document, { metaKey: true })],
    ["Ctrl+K with the focus in the palette's own field, while open on a search", async () => {
      await openWithDefaultList();
      type("report");
      await settle();
      return press("k", field(), { ctrlKey: true });
    }],
    ["the top bar's search button", () => {
      click(byId("btn-global-search"));
    }],
  ];
  for (const [way, open] of WAYS) {
    test(`${way} opens it on an emptied field and the default list, then focuses the field`, async () => {
      field().value = "left over";
      const event = await open();
      if (event) assert.equal(event.defaultPrevented, true, "the web view's own handling is suppressed");
      assert.equal(isOpen(), true);
      assert.equal(field().value, "");
      await settle();
      assert.deepEqual(listText(), DEFAULT_LIST);
      assert.equal(selectedTitle(), "Add something");
      await until(() => document.activeElement === field(), "the focus in the field");
    });
  }

  test("the recent items are the first three of view all, done included, titles shown as plain text", async () => {
    await openWithDefaultList();
    assert.deepEqual(recentReads().map((r) => r.args), [{ view: "all", limit: 3 }], "only the three it shows");
    assert.deepEqual(listText(), DEFAULT_LIST);
    assert.equal(list().querySelector("b"), null, "no markup from a title");
  });

  test("a failed read of the recent items rejects for the global handler; the commands still show", async () => {
    shell.answers.get_items = () => new Error("Failed to query items: disk I/O error");
    await assert.rejects(openCommandPalette(), (reason) => reason === "Failed to query items: disk I/O error");
    assert.equal(isOpen(), true);
    assert.deepEqual(listText(), COMMANDS_ONLY);
  });

  test("opened over the quick-add dialog it shows above it; a dialog opened from it closes it", async () => {
    byId("quick-add-modal").hidden = false;
    await settle();
    await openWithDefaultList();
    assert.equal(isOpen(), true, "the palette stays over the open dialog");
    byId("quick-add-modal").hidden = true;
    await settle();
    press("n", field(), { ctrlKey: true });
    await settle();
    assert.equal(byId("quick-add-modal").hidden, false);
    assert.equal(isOpen(), false, "the palette gives way to the dialog");
  });
});

// ---- Selection ------------------------------------------------------------------

describe("selection in the default list", () => {
  // keys pressed from the top, the entry then selected
  const ROWS = [
    ["Arrow Up at the top stays on the first command", [["ArrowUp", 1]], "Add something"],
    ["six Arrow Downs pass the three other commands and the RECENT heading to the third recent item", [["ArrowDown", 6]], "Holiday photos"],
    ["a seventh Arrow Down passes the COMMANDS heading to the first of the other commands", [["ArrowDown", 7]], "Go to Home"],
    ["Arrow Down on the last command stays there (no wrap-around)", [["ArrowDown", 40]], "Keyboard Shortcuts"],
    ["Arrow Down skips the RECENT heading: four downs land on the first recent item", [["ArrowDown", 4]], "Tax return"],
    ["Arrow Up moves back one entry", [["ArrowDown", 2], ["ArrowUp", 1]], "Quick Capture"],
  ];
  for (const [name, keys, expected] of ROWS) {
    test(name, async () => {
      await openWithDefaultList();
      for (const [key, times] of keys) pressTimes(key, times);
      assert.equal(selectedTitle(), expected);
      assert.equal(list().querySelectorAll(".cp-row.selected").length, 1);
    });
  }

  test("the arrows are taken from the field", async () => {
    await openWithDefaultList();
    assert.equal(press("ArrowDown", field()).defaultPrevented, true);
    assert.equal(press("ArrowUp", field()).defaultPrevented, true);
  });

  test("moving the pointer onto an entry selects it; a click runs it", async () => {
    await openWithDefaultList();
    let addClicks = 0;
    byId("sidebar-add-btn").addEventListener("click", () => (addClicks += 1), { once: true });
    const target = rowTitled("Holiday photos").querySelector(".cp-title");
    target.dispatchEvent(new window.MouseEvent("mousemove", { bubbles: true, clientX: 40, clientY: 300 }));
    assert.equal(selectedTitle(), "Holiday photos");
    click(rowTitled("Quick Capture"));
    assert.equal(isOpen(), false);
    assert.equal(addClicks, 1, "the quick-add dialog is opened through the sidebar's add button");
  });
});

// ---- Searching ------------------------------------------------------------------

describe("searching", () => {
  // typed text, query sent
  const ROWS = [
    ["  Tax Report ", "tax report"],
    ["R", "r"],
    ["ÉTÉ plans", "été plans"],
  ];
  for (const [typed, query] of ROWS) {
    test(`"${typed}" is sent as "${query}" and the list holds only the items found`, async () => {
      await openWithDefaultList();
      pressTimes("ArrowDown", 3);
      type(typed);
      await settle();
      assert.deepEqual(searches(), [query]);
      assert.deepEqual(listText(), SEARCH_LIST);
      assert.equal(selectedTitle(), "Quarterly report");
    });
  }

  test("arrows moved while a search is out leave the selection on an entry of the shorter answer", async () => {
    await openWithDefaultList();
    shell.holdWhen = (request) => request.command === "search";
    type("ab");
    pressTimes("ArrowDown", 3);
    await until(() => held.length === 1, "the search");
    held.shift().release([makeItem({ id: "x", title: "Abacus" })]);
    await settle();
    assert.equal(selectedTitle(), "Abacus");
  });

  test("only spaces search nothing and show the default list", async () => {
    await openWithDefaultList();
    type("   ");
    await settle();
    assert.deepEqual(searches(), []);
    assert.deepEqual(listText(), DEFAULT_LIST);
  });

  test("emptying the field shows the commands at once and the recent items when they arrive", async () => {
    await openWithDefaultList();
    type("report");
    await settle();
    shell.holdWhen = (request) => request.command === "get_items";
    type("");
    assert.deepEqual(listText(), COMMANDS_ONLY);
    await until(() => held.length === 1, "the recent read");
    held.shift().release(RECENT);
    await settle();
    assert.deepEqual(listText(), DEFAULT_LIST);
  });

  // which of the two held answers comes back first
  for (const order of [["ab", "abc"], ["abc", "ab"]]) {
    test(`an answer overtaken by a later change is dropped (answers for ${order.join(" then ")})`, async () => {
      await openWithDefaultList();
      shell.holdWhen = (request) => request.command === "search";
      type("ab");
      type("abc");
      await until(() => held.length === 2, "both searches");
      const byQuery = new Map(held.splice(0).map((entry) => [entry.request.args.query, entry]));
      const ANSWERS = { ab: [makeItem({ id: "x", title: "Abacus" })], abc: [makeItem({ id: "y", title: "ABC book" })] };
      for (const query of order) {
        byQuery.get(query).release(ANSWERS[query]);
        await settle();
        assert.equal(listText().includes("Abacus | TASK"), false, `after the answer for ${query}`);
      }
      assert.deepEqual(listText(), ["ABC book | Inbox | TASK"]);
    });
  }

  test('a search that finds nothing shows "No results", and Enter then does nothing', async () => {
    shell.answers.search = [];
    await openWithDefaultList();
    type("zzz");
    await settle();
    assert.deepEqual(listText(), ["No results"]);
    assert.equal(press("Enter", field()).defaultPrevented, true);
    await settle();
    assert.equal(isOpen(), true);
    assert.equal(byId("inspector-panel").classList.contains("open"), false);
  });

  // what happens while the answer is held: a search, or the recent items read at opening
  const LATE = [
    ["the recent items arrive after a search was typed", "get_items", async () => {
      const opening = openCommandPalette();
      type("report");
      await settle();
      return { opening };
    }, SEARCH_LIST],
    ["a search answer arrives after the palette closed", "search", async () => {
      await openWithDefaultList();
      type("report");
      press("Escape", field());
    }, DEFAULT_LIST],
    ["a search answer arrives after the palette closed with Enter waiting", "search", async () => {
      await openWithDefaultList();
      type("report");
      press("Enter", field());
      press("Escape", field());
    }, DEFAULT_LIST],
  ];
  for (const [name, command, before, shown] of LATE) {
    test(`${name}: it is dropped`, async () => {
      shell.holdWhen = (request) => request.command === command;
      const { opening } = (await before()) ?? {};
      const open = isOpen();
      await until(() => held.length === 1, "the held answer");
      held.shift().release(command === "search" ? FOUND : RECENT);
      await opening;
      await settle();
      assert.equal(isOpen(), open);
      assert.deepEqual(listText(), shown);
      assert.equal(byId("inspector-panel").classList.contains("open"), false);
    });
  }

  test("a failed search is logged and says \"No results\": the list never keeps an older text's entries", async (t) => {
    const logged = t.mock.method(console, "error", () => {});
    await openWithDefaultList();
    type("report");
    await settle();
    shell.answers.search = () => new Error('fts5: syntax error near "\\""');
    type('report "');
    await settle();
    assert.deepEqual(listText(), ["No results"]);
    press("Enter", field());
    await settle();
    assert.equal(byId("inspector-panel").classList.contains("open"), false, "Enter opens nothing");
    assert.equal(logged.mock.callCount(), 1);
    assert.match(String(logged.mock.calls[0].arguments.at(-1)), /fts5: syntax error/);
  });
});

// ---- Running entries and closing ----------------------------------------------------

describe("running entries", () => {
  test("Enter on an item closes the palette and opens the drawer on that item", async () => {
    await openWithDefaultList();
    type("report");
    await settle();
    press("ArrowDown", field());
    assert.equal(press("Enter", field()).defaultPrevented, true);
    assert.equal(isOpen(), false);
    assert.notEqual(document.activeElement, field(), "the focus leaves the field");
    assert.equal(byId("inspector-panel").classList.contains("open"), true);
    assert.equal(byId("inspector-item-title").value, "Report template");
    assert.equal(byId("inspector-note").value, "the blank one");
  });

  // the view shown before, arrow downs to the entry, the view it goes to, its title
  const ROWS = [
    ["inbox", 2, "today", "Today"],
    ["today", 2, "today", "Today"],
    ["inbox", 3, "someday", "Someday"],
  ];
  for (const [from, downs, view, title] of ROWS) {
    test(`Enter on "${title}" navigation from ${from} shows ${view} exactly once`, async () => {
      location.hash = from;
      await until(() => store.get("currentView") === from && location.hash === `#${from}`, from);
      await new Promise((resolve) => setTimeout(resolve, 20));
      let navigations = 0;
      const stop = store.on("currentView", () => (navigations += 1));
      try {
        await openWithDefaultList();
        pressTimes("ArrowDown", downs);
        press("Enter", field());
        assert.equal(isOpen(), false);
        await until(() => byId("view-title").textContent === title && !byId(`${view}-view`).hidden, view);
        // Long enough for a second navigation by the fragment to show itself.
        await new Promise((resolve) => setTimeout(resolve, 30));
        await settle();
        assert.equal(location.hash, `#${view}`);
        assert.equal(store.get("currentView"), view);
        assert.equal(navigations, 1);
      } finally {
        stop();
      }
    });
  }

  test("Escape closes the palette; the field tells whether its list is shown", async () => {
    await openWithDefaultList();
    assert.equal(field().getAttribute("aria-expanded"), "true");
    press("Escape", field());
    assert.equal(isOpen(), false);
    assert.equal(field().getAttribute("aria-expanded"), "false");
  });

  // the answer to the search typed just before Enter, then anything typed
  // before it comes; what then happens
  const EARLY_ENTER = [
    ["items found: the first one opens in the drawer", FOUND, null, "Quarterly report"],
    ["nothing found: nothing runs", [], null, null],
    ["a failed search: nothing runs", new Error("fts5: syntax error"), null, null],
    ["the text changed again: the Enter belonged to the old text", FOUND, "taxes", null],
  ];
  for (const [name, answer, retyped, opened] of EARLY_ENTER) {
    test(`Enter before the search answers waits for it, never running the old list; ${name}`, async (t) => {
      t.mock.method(console, "error", () => {});
      await openWithDefaultList();
      let addClicks = 0;
      byId("sidebar-add-btn").addEventListener("click", () => (addClicks += 1));
      shell.holdWhen = (request) => request.command === "search";
      type("tax");
      assert.equal(press("Enter", field()).defaultPrevented, true);
      await settle();
      assert.equal(isOpen(), true, "nothing runs before the answer");
      if (retyped) type(retyped);
      await until(() => held.length === (retyped ? 2 : 1), "the searches");
      held.shift().release(answer);
      for (const { release } of held.splice(0)) release(FOUND);
      await settle();
      assert.equal(addClicks, 0, "the command shown before never runs");
      assert.equal(isOpen(), opened === null);
      assert.equal(byId("inspector-panel").classList.contains("open"), opened !== null);
      if (opened) assert.equal(byId("inspector-item-title").value, opened);
    });
  }

  test("a click on the backdrop closes it; a click in the box, or a press begun in it, does not", async () => {
    await openWithDefaultList();
    click(palette().querySelector(".cp-input-row"));
    assert.equal(isOpen(), true);
    field().dispatchEvent(new window.MouseEvent("mousedown", { bubbles: true }));
    click(palette());
    assert.equal(isOpen(), true, "a text selection let go over the backdrop keeps it");
    palette().dispatchEvent(new window.MouseEvent("mousedown", { bubbles: true }));
    click(palette());
    assert.equal(isOpen(), false);
  });
});

// ---- Every command, and acting on items -------------------------------------------

describe("commands found by typing", () => {
  // typed text, the commands listed first (their titles)
  const ROWS = [
    ["dark", ["Dark Theme"]],
    ["go up", ["Go to Upcoming"]],
    ["new", ["New Task", "New File...", "New Folder...", "New Link", "New Note", "New Stack"]],
    ["THEME", ["Light Theme", "Dark Theme", "System Theme"]],
    ["export", ["Export Backup..."]],
    ["clear comp", ["Clear Completed Items..."]],
    ["hist", ["Go to History"]],
    // Word beginnings only: "eme" is inside "Theme", no command's word begins with it.
    ["eme", []],
  ];
  for (const [text, titles] of ROWS) {
    test(`"${text}" lists ${titles.length ? titles.join(", ") : "no command"} with the items found`, async () => {
      await openWithDefaultList();
      type(text);
      await settle();
      const rows = listText();
      const commandTitles = [...list().querySelectorAll(".cp-command .cp-title")].map((node) => node.textContent);
      assert.deepEqual(commandTitles, titles);
      assert.deepEqual(rows.slice(-2), SEARCH_LIST, "the items follow the commands");
      if (titles.length) assert.deepEqual([rows[0], rows.at(-3)], ["COMMANDS", "ITEMS"]);
    });
  }
});

describe("adding from the field", () => {
  const added = () => sent.filter((r) => r.command === "add_item").map((r) => r.args.item);

  test('"add" and a line with a time lists it first, and Enter adds it at that time without the words', async (t) => {
    shell.answers = { ...BASE_ANSWERS, search: () => [], add_item: ({ item }) => makeItem(item) };
    await openWithDefaultList();
    mockClock(t)("2024-06-12 10:30");
    type("add call the dentist tomorrow 6pm");
    await settle();
    const when = `Tomorrow ${formatTime(local("2024-06-13 18:00"))}`;
    assert.equal(byId("cp-time-chip").hidden, false);
    assert.deepEqual(listText()[0], `+ | Add “call the dentist” | ${when}`);
    press("Enter", field());
    await settle();
    assert.equal(isOpen(), false);
    assert.deepEqual(
      added().map((item) => [item.title, item.item_type, item.scheduled_at]),
      [["call the dentist", "task", utc("2024-06-13 18:00")]],
    );
  });

  test('"add" and a line without a time, or with its time set aside, asks when in the schedule sheet', async (t) => {
    shell.answers = { ...BASE_ANSWERS, search: () => [] };
    await openWithDefaultList();
    mockClock(t)("2024-06-12 10:30");
    type("Add read Friday");
    field().setSelectionRange(15, 15);
    assert.equal(byId("cp-time-chip").hidden, false);
    press("Backspace", field());
    assert.equal(byId("cp-time-chip").hidden, true);
    await settle();
    assert.deepEqual(listText()[0], "+ | Add “read Friday” | Choose when...");
    press("Enter", field());
    await settle();
    assert.equal(byId("schedule-modal").hidden, false);
    assert.deepEqual(store.get("pendingItems").map((pending) => pending.title), ["read Friday"]);
    assert.deepEqual(added(), []);
    byId("schedule-modal-close").click();
  });

  test('a command the text names stays first, the line to add after it', async () => {
    shell.answers = { ...BASE_ANSWERS, search: () => [] };
    await openWithDefaultList();
    type("add some");
    await settle();
    assert.deepEqual(listText().slice(0, 3), ["COMMANDS", "+ | Add something | Ctrl+N", "+ | Add “some” | Choose when..."]);
    assert.equal(selectedTitle(), "Add something");
  });

  test('other texts, and "add" alone, add nothing', async () => {
    for (const text of ["address tomorrow", "add", "add   ", "call mom tomorrow"]) {
      await openWithDefaultList();
      type(text);
      await settle();
      assert.equal(list().querySelector(".cp-add"), null, text);
      assert.equal(byId("cp-time-chip").hidden, true, text);
    }
  });
});

describe("running the other commands", () => {
  // the command's title as typed, what must follow
  const ROWS = [
    ["new link", async () => {
      assert.equal(byId("quick-add-modal").hidden, false);
      assert.equal(byId("qa-input-area").hidden, false, "the link's field, not the choice of kind");
      assert.equal(document.activeElement, byId("qa-input"));
    }],
    ["dark theme", async () => {
      await until(() => sent.some((r) => r.command === "save_setting" && r.args.value === "dark"), "the theme saved");
      assert.equal(document.documentElement.dataset.theme, "dark");
    }],
    ["open data", async () => {
      await until(() => sent.some((r) => r.command === "open_data_location"), "the folder opened");
    }],
    ["keyboard shortcuts", async () => {
      assert.equal(byId("shortcuts-modal").hidden, false);
      assert.ok(byId("shortcuts-modal").contains(document.activeElement), "the list has the focus");
      press("Escape", document.activeElement);
      assert.equal(byId("shortcuts-modal").hidden, true);
    }],
  ];
  for (const [text, check] of ROWS) {
    test(`"${text}" and Enter run it`, async () => {
      shell.answers = { ...BASE_ANSWERS, save_setting: null, open_data_location: null, search: () => [] };
      await openWithDefaultList();
      type(text);
      await settle();
      press("Enter", field());
      assert.equal(isOpen(), false);
      await settle();
      await check();
      press("Escape");
      shell.answers = { ...BASE_ANSWERS };
      document.documentElement.dataset.theme = "light";
    });
  }
});

describe("acting on an item from the field", () => {
  const SCHEDULED = makeItem({ id: "s1", title: "Dentist", item_type: "task", status: "scheduled", scheduled_at: "2031-03-04T15:00:00.000Z", source_path: "/home/ana/dentist.pdf" });

  test("each item found says where it stands", async () => {
    const DONE = makeItem({ id: "d1", title: "Paid rent", item_type: "task", status: "done" });
    const SOMEDAY = makeItem({ id: "y1", title: "Learn Welsh", item_type: "task", status: "someday", category: "someday" });
    shell.answers = { ...BASE_ANSWERS, search: () => [SCHEDULED, DONE, SOMEDAY] };
    await openWithDefaultList();
    type("zz");
    await settle();
    assert.deepEqual(listText(), ["Dentist | Mar 4 | TASK", "Paid rent | Done | TASK", "Learn Welsh | Someday | TASK"]);
    // Read out as one phrase each, not the three texts run together.
    assert.deepEqual(
      [...palette().querySelectorAll(".cp-item")].map((row) => row.getAttribute("aria-label")),
      ["Dentist, Task, Mar 4", "Paid rent, Task, Done", "Learn Welsh, Task, Someday"],
    );
    assert.equal(palette().querySelector(".cp-keys").hidden, false, "the item keys are shown");
  });

  test("Ctrl+D marks it done, offers UNDO and shows its new state in the open palette", async () => {
    let done = false;
    shell.answers = {
      ...BASE_ANSWERS,
      get_item: () => SCHEDULED,
      complete_item: () => ((done = true), null),
      search: () => [done ? { ...SCHEDULED, status: "done" } : SCHEDULED],
    };
    await openWithDefaultList();
    type("den");
    await settle();
    assert.equal(press("d", field(), { ctrlKey: true }).defaultPrevented, true);
    await until(() => listText()[0] === "Dentist | Done | TASK", "the item shown done");
    assert.equal(isOpen(), true);
    assert.ok(sent.some((r) => r.command === "complete_item" && r.args.id === "s1"));
    assert.ok(byId("toast-container").querySelector(".toast-action"), "an UNDO");
    assert.equal(byId("inspector-panel").classList.contains("open"), false, "no drawer");
  });

  test("Ctrl+S opens the sheet on it, Ctrl+O opens its file; keys do nothing on a command", async () => {
    shell.answers = { ...BASE_ANSWERS, search: () => [SCHEDULED], open_item: null };
    await openWithDefaultList();
    assert.equal(press("s", field(), { ctrlKey: true }).defaultPrevented, false, "a command is selected");
    type("den");
    await settle();
    press("s", field(), { ctrlKey: true });
    assert.equal(isOpen(), false);
    assert.equal(byId("snooze-modal").hidden, false);
    assert.equal(store.get("snoozeItemId"), "s1");
    assert.equal(store.get("snoozeMode"), "reschedule");
    press("Escape", document.activeElement);
    await openWithDefaultList();
    type("den");
    await settle();
    press("o", field(), { ctrlKey: true });
    await until(() => sent.some((r) => r.command === "open_item" && r.args.sourcePath === SCHEDULED.source_path), "the file opened");
    assert.equal(isOpen(), false);
  });
});
