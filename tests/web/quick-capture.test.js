// The quick-capture window's page in its own document: what is taken for a
// web address or a path, saving with Enter and the four buttons, failures,
// the clipboard suggestion, Escape, the drag strip and the theme at load.
// The shell is a fake that answers commands and services by name.
/* global window, document -- the jsdom page installed by installPage */
process.env.TZ = "Europe/Berlin";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { local, mockClock, utc } = await import("./support/clock.js");
const { formatTime } = await import("../../web/utils/date-utils.js");
const { answerCommands, answerDialogs, click, commandNames, installPage, press, settle, until } = await import("./support/page.js");

const DETECTED = { item_type: "link", category: "read" };
const answers = {};
const sent = answerCommands(answers);

function answerWith(table) {
  for (const key of Object.keys(answers)) delete answers[key];
  Object.assign(answers, { add_item: { id: "stored" }, detect_item_type_cmd: DETECTED }, table);
}

// Each document gets a fresh instance of the page module: `importPage`
// imports it under its own query.
async function loadPage(importPage) {
  await installPage({ file: "quick-capture.html" });
  await importPage();
  await until(() => document.documentElement.dataset.ready === "true", "start-up");
}

const field = () => document.getElementById("qc-input");
const pill = () => document.getElementById("clipboard-suggestion");
// The suggestion's wording and the text it would save.
const pillText = () => [pill().querySelector(".qc-pill-label").textContent, pill().querySelector(".qc-pill-source").textContent];
const button = (key) => document.querySelector(`.qc-btn[data-schedule="${key}"]`);
const added = () => sent.filter((r) => r.command === "add_item").map((r) => r.args.item);
const detected = () => sent.filter((r) => r.command === "detect_item_type_cmd").map((r) => r.args.source);
const hides = () => sent.filter((r) => r.service === "window" && r.action === "hide");
const emitted = () => sent.filter((r) => r.service === "event").map((r) => r.event);

// The first opening of a document also loads the rest of the page's
// script; the Enter button's time is written once it is in.
async function open(clipboard) {
  answers["clipboard:read-text"] = clipboard;
  globalThis.__quorvelShell.receive("quick-capture-opened", null);
  await settle();
  await until(() => button("tomorrow").querySelector(".qc-btn-time").textContent !== "", "the page's tools");
}

async function enter(text) {
  field().value = text;
  press("Enter", field());
  await settle();
}

answerWith({ get_all_settings: { theme: "dark", user_name: "Sam" }, "clipboard:read-text": "/home/sam/notes.txt" });
await loadPage(() => import("../../web/quick-capture.js"));

describe("at load", () => {
  test("takes the stored theme, focuses the field and offers a copied path", () => {
    assert.equal(document.title, "Quick Capture");
    assert.equal(document.documentElement.dataset.theme, "dark");
    assert.equal(document.activeElement, field());
    assert.equal(pill().hidden, false);
    assert.deepEqual(pillText(), ["Save copied path?", "/home/sam/notes.txt"]);
  });
});

describe("capture", () => {
  beforeEach(() => {
    answerWith({});
    field().value = "";
    pill().hidden = true;
    sent.length = 0;
  });

  test("web addresses and paths are offered from the clipboard and saved as sources", async () => {
    const rows = [
      // text, kind (null: plain text)
      ["HTTPS://Example.com", "link"],
      ["http://example.org/a?b=c", "link"],
      ["hTtPs://mixed.example", "link"],
      ["C:\\temp\\file.txt", "path"],
      ["d:\\", "path"],
      ["/home/a", "path"],
      ["C:/temp/file.txt", null],
      ["plain words", null],
      ["ftp://x", null],
      ["www.example.com", null],
      ["C:", null],
    ];
    for (const [text, kind] of rows) {
      sent.length = 0;
      await open(text);
      const offered = pill().hidden ? null : pillText();
      const wording = { link: "Save copied link?", path: "Save copied path?" }[kind];
      assert.deepEqual(offered, wording ? [wording, text] : null, `suggestion for ${text}`);

      await enter(text);
      assert.deepEqual(detected(), kind ? [text] : [], `detection for ${text}`);
      const [item] = added();
      assert.equal(item.source_path, kind ? text : null, `source of ${text}`);
      assert.deepEqual([item.title, item.item_type, item.category], kind ? [text, "link", "read"] : [text, "task", "do"]);
    }
  });

  // whether the shell announced the drag, the event over the field, the answer to the web view
  const ANSWERS = [
    [true, "dragenter", "copy"],
    [true, "dragover", "copy"],
    [false, "dragenter", "none"],
    [false, "dragover", "none"],
  ];
  for (const [announced, kind, effect] of ANSWERS) {
    test(`a ${kind} of ${announced ? "an announced drag" : "plain words"} is answered ${effect}, kept from the field`, (t) => {
      if (announced) {
        globalThis.__quorvelShell.receive("drag-over", { position: { x: 5, y: 5 } });
        t.after(() => globalThis.__quorvelShell.receive("drag-leave", null));
      }
      const event = new window.Event(kind, { bubbles: true, cancelable: true });
      const dataTransfer = { types: ["text/plain"], dropEffect: "copy" };
      Object.defineProperty(event, "dataTransfer", { value: dataTransfer });
      field().dispatchEvent(event);
      assert.equal(event.defaultPrevented, true);
      assert.equal(dataTransfer.dropEffect, effect);
    });
  }

  test("a dropped link shows its title, may be renamed, and is saved with its source as the main window saves it", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    answerWith({ detect_item_type_cmd: { item_type: "url", category: "visit" }, check_duplicate: [] });
    const event = new window.Event("drop", { bubbles: true, cancelable: true });
    field().dispatchEvent(event);
    assert.equal(event.defaultPrevented, true, "the web view inserts nothing into the field");
    globalThis.__quorvelShell.receive("file-drop", { paths: [], links: [{ url: "https://example.org/talk", title: "A talk" }] });
    await until(() => field().value === "A talk", "the title in the field");
    field().value = "A talk, renamed";
    click(button("someday"));
    await settle();
    assert.deepEqual(added(), [
      {
        title: "A talk, renamed",
        item_type: "url",
        source_path: "https://example.org/talk",
        note: null,
        category: "someday",
        scheduled_at: null,
        file_name: null,
        file_extension: null,
        file_size: null,
      },
    ]);
    assert.deepEqual(emitted(), ["items-changed"]);
    assert.equal(field().value, "");
  });

  test("dropped files are captured each with its own name, their count shown in the field", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    answerWith({
      detect_item_type_cmd: { item_type: "document", category: "read" },
      get_file_metadata_cmd: ({ path }) => ({ file_name: path.split("/").pop(), file_extension: ".pdf", file_size: 12 }),
      check_duplicate: [],
    });
    globalThis.__quorvelShell.receive("file-drop", { paths: ["/d/a.pdf", "/d/b.pdf"], links: [] });
    await until(() => field().value === "2 dropped items", "the count in the field");
    assert.equal(field().readOnly, true);
    press("Enter", field());
    await settle();
    assert.deepEqual(added().map((item) => [item.title, item.source_path, item.file_size, item.scheduled_at]), [
      ["a.pdf", "/d/a.pdf", 12, utc("2024-06-13 09:00")],
      ["b.pdf", "/d/b.pdf", 12, utc("2024-06-13 09:00")],
    ]);
    assert.equal(field().readOnly, false);
  });

  test("Enter on an empty or blank field stores nothing and leaves the window shown", async () => {
    for (const text of ["", "   \t "]) {
      await enter(text);
      assert.deepEqual(commandNames(sent), [], JSON.stringify(text));
    }
  });

  test("plain words with Enter: a task due tomorrow at 09:00, then the window hides and the main window hears", async (t) => {
    mockClock(t)("2024-06-12 23:59");
    await open("https://example.com/shown-before");
    sent.length = 0;

    await enter("  call the plumber  ");

    assert.deepEqual(added(), [
      {
        title: "call the plumber",
        item_type: "task",
        source_path: null,
        note: null,
        category: "do",
        scheduled_at: utc("2024-06-13 09:00"),
      },
    ]);
    assert.deepEqual(commandNames(sent), ["add_item", "window:hide", "event:emit"]);
    assert.equal(hides()[0].label, undefined, "hides its own window");
    assert.deepEqual(emitted(), ["items-changed"], "a change of items, not a reminder");
    assert.equal(field().value, "");
    assert.equal(pill().hidden, true);
  });

  test("each button saves with its preset; Someday has no time and the category someday", async (t) => {
    // A Wednesday morning.
    const at = mockClock(t);
    const rows = [
      ["later_today", utc("2024-06-12 13:30"), "read"],
      ["tomorrow", utc("2024-06-13 09:00"), "read"],
      ["this_weekend", utc("2024-06-15 10:00"), "read"],
      ["someday", null, "someday"],
    ];
    for (const [key, scheduled, category] of rows) {
      at("2024-06-12 10:30");
      sent.length = 0;
      field().value = "https://example.com/article";
      click(button(key));
      await settle();
      const [item] = added();
      assert.deepEqual([item.scheduled_at, item.category, item.item_type], [scheduled, category, "link"], key);
      assert.deepEqual(emitted(), ["items-changed"], key);
      assert.equal(field().value, "", key);
    }
  });

  test("late in the evening Later Today reads Tomorrow Evening at each opening, and saves tomorrow at 20:00", async (t) => {
    const at = mockClock(t);
    for (const [now, label, scheduled] of [
      ["2024-06-12 19:59", "Later Today", utc("2024-06-12 20:00")],
      ["2024-06-12 20:01", "Tomorrow Evening", utc("2024-06-13 20:00")],
      ["2024-06-12 23:10", "Tomorrow Evening", utc("2024-06-13 20:00")],
    ]) {
      at(now);
      globalThis.__quorvelShell.receive("quick-capture-opened", null);
      await settle();
      assert.equal(button("later_today").textContent.trim(), label, now);
      sent.length = 0;
      field().value = "stretch";
      click(button("later_today"));
      await settle();
      assert.equal(added()[0].scheduled_at, scheduled, now);
    }
  });

  test("a failed detection or add keeps the text and the window, and a retry stores it", async (t) => {
    const errors = t.mock.method(console, "error", () => {});
    const rows = [
      ["detect_item_type_cmd", "https://example.com/x", "Failed to detect type: boom"],
      ["add_item", "pay the rent", "Failed to add item: database is locked"],
    ];
    for (const [command, text, reason] of rows) {
      answerWith({ [command]: new Error(reason) });
      sent.length = 0;
      errors.mock.resetCalls();
      await enter(text);
      assert.equal(field().value, text, command);
      assert.deepEqual(hides(), [], command);
      assert.deepEqual(emitted(), [], command);
      assert.deepEqual(errors.mock.calls.map((call) => call.arguments), [["Failed to add item via QC:", reason]], command);

      answerWith({});
      press("Enter", field());
      await settle();
      assert.equal(added().at(-1).title, text, `${command} retried`);
      assert.equal(field().value, "", `${command} retried`);
    }
  });

  test("a second Enter while the save is still waiting stores the line once", async () => {
    field().value = "water the plants";
    press("Enter", field());
    press("Enter", field());
    await settle();
    assert.deepEqual(added().map((item) => item.title), ["water the plants"]);
  });
});

describe("clipboard suggestion", () => {
  beforeEach(() => {
    answerWith({});
    sent.length = 0;
  });

  test("opening with a copied address offers it; a click fills the field and stores nothing", async () => {
    field().value = "left over";
    await open("https://example.com/read-later");
    assert.equal(field().value, "", "opening empties the field");
    assert.equal(pill().hidden, false);
    assert.deepEqual(pillText(), ["Save copied link?", "https://example.com/read-later"]);

    click(pill());
    await settle();
    assert.equal(field().value, "https://example.com/read-later");
    assert.equal(document.activeElement, field());
    assert.equal(pill().hidden, true);
    assert.deepEqual(commandNames(sent), ["get_all_settings", "clipboard:read-text"]);
  });

  test("a clipboard that cannot be read on opening gives a warning and no suggestion", async (t) => {
    const warnings = t.mock.method(console, "warn", () => {});
    await open("https://example.com/copied");
    await open(new Error("No clipboard owner"));
    assert.equal(pill().hidden, true);
    assert.deepEqual(warnings.mock.calls.map((call) => call.arguments), [["Could not read clipboard:", "No clipboard owner"]]);
  });

  test("Escape hides the window and keeps the text; the next opening empties the field", async () => {
    field().value = "half a thought";
    press("Escape", field());
    await settle();
    assert.deepEqual(commandNames(sent), ["window:hide"]);
    assert.equal(field().value, "half a thought");

    field().blur();
    await open(null);
    assert.equal(field().value, "");
    assert.equal(document.activeElement, field());
    assert.equal(pill().hidden, true);
  });
});

describe("drag strip", () => {
  beforeEach(() => {
    answerWith({});
    sent.length = 0;
  });

  const pressOn = (element) =>
    element.dispatchEvent(new window.MouseEvent("mousedown", { button: 0, detail: 1, bubbles: true, cancelable: true }));

  test("a press on the strip moves the window; a press on the suggestion or the field does not", async () => {
    await open("https://example.com/copied");
    sent.length = 0;
    pressOn(pill());
    pressOn(field());
    await settle();
    assert.deepEqual(commandNames(sent), []);

    pressOn(document.querySelector(".qc-container > .drag-region"));
    await settle();
    assert.deepEqual(commandNames(sent), ["window:start-move"]);
  });
});

describe("theme and the default button", () => {
  test("a theme saved in the main window applies at once, and every opening reads it again", async () => {
    answerWith({ get_all_settings: { theme: "light" } });
    globalThis.__quorvelShell.receive("theme-changed", { theme: "dark" });
    assert.equal(document.documentElement.dataset.theme, "dark");
    answers.get_all_settings = { theme: "system" };
    await open(null);
    assert.equal(document.documentElement.dataset.theme, "system");
  });

  test("the button Enter presses is marked and says what time it means", async (t) => {
    mockClock(t)("2024-06-12 22:10");
    await open(null);
    const tomorrow = button("tomorrow");
    assert.ok(tomorrow.classList.contains("qc-btn-default"));
    assert.equal(tomorrow.getAttribute("aria-keyshortcuts"), "Enter");
    assert.equal(tomorrow.querySelector(".qc-btn-label").textContent, "Tomorrow");
    assert.equal(tomorrow.querySelector(".qc-btn-time").textContent, formatTime(local("2024-06-13 09:00")));
    assert.equal(document.querySelectorAll(".qc-btn-default").length, 1);
  });

  test("the Enter button's time follows the clock style saved in the main window, at each opening", async (t) => {
    mockClock(t)("2024-06-12 14:10");
    const time = () => button("tomorrow").querySelector(".qc-btn-time").textContent;
    answerWith({ get_all_settings: { theme: "light", clock_style: "24" } });
    await open(null);
    assert.match(time(), /^0?9.00$/);
    answers.get_all_settings = { theme: "light", clock_style: "12" };
    await open(null);
    assert.match(time(), /^9.00\s?\S+$/);
    answers.get_all_settings = { theme: "light" };
    await open(null);
    t.after(() => answerWith({ get_all_settings: { theme: "light" } }));
  });
});

describe("a time typed at the end of the line", () => {
  const chip = () => document.getElementById("qc-time-chip");
  const type = (text) => {
    field().value = text;
    field().setSelectionRange(text.length, text.length);
    field().dispatchEvent(new window.Event("input", { bubbles: true }));
  };

  beforeEach(() => {
    answerWith({});
    type("");
    sent.length = 0;
  });

  test("shows at once on the chip, and Enter saves at it with the title without it", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    type("call the dentist tomorrow 6pm");
    assert.equal(chip().hidden, false);
    assert.equal(chip().querySelector(".time-chip-when").textContent, `Tomorrow ${formatTime(local("2024-06-13 18:00"))}`);
    press("Enter", field());
    await settle();
    assert.deepEqual(
      added().map((item) => [item.title, item.scheduled_at, item.category]),
      [["call the dentist", utc("2024-06-13 18:00"), "do"]],
    );
    assert.equal(field().value, "");
    assert.equal(chip().hidden, true);
  });

  test("someday typed saves to Someday; a link keeps itself as title and source", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    await enter("learn the banjo someday");
    await enter("https://example.org/talk next week");
    assert.deepEqual(
      added().map((item) => [item.title, item.source_path, item.scheduled_at, item.category]),
      [
        ["learn the banjo", null, null, "someday"],
        ["https://example.org/talk", "https://example.org/talk", utc("2024-06-17 09:00"), "read"],
      ],
    );
  });

  test("Backspace right after the phrase keeps the words, which Enter then saves for tomorrow", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    type("read next friday");
    // The caret inside the title leaves the chip, and deletes as usual.
    field().setSelectionRange(2, 2);
    assert.equal(press("Backspace", field()).defaultPrevented, false);
    field().setSelectionRange(16, 16);
    assert.equal(press("Backspace", field()).defaultPrevented, true);
    assert.equal(chip().hidden, true);
    assert.equal(field().value, "read next friday");
    // Editing the title does not bring the same phrase back; another phrase does.
    type("Read next friday");
    assert.equal(chip().hidden, true);
    type("Read next friday at 5pm");
    assert.equal(chip().hidden, false);
    type("Read next friday");
    press("Backspace", field());
    press("Enter", field());
    await settle();
    assert.deepEqual(
      added().map((item) => [item.title, item.scheduled_at]),
      [["Read next friday", utc("2024-06-13 09:00")]],
    );
  });

  test("a button saves at its own time, and the phrase still leaves the title", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    type("water plants tonight");
    click(button("this_weekend"));
    await settle();
    assert.deepEqual(
      added().map((item) => [item.title, item.scheduled_at]),
      [["water plants", utc("2024-06-15 10:00")]],
    );
  });

  test("a dropped name is not read for a time until the user changes it", async (t) => {
    mockClock(t)("2024-06-12 10:30");
    answerWith({
      detect_item_type_cmd: { item_type: "folder", category: "files" },
      get_file_metadata_cmd: { file_name: "Photos dec 24", file_extension: "", file_size: 0 },
      check_duplicate: [],
    });
    globalThis.__quorvelShell.receive("file-drop", { paths: ["/home/sam/Photos dec 24"] });
    await until(() => field().value === "Photos dec 24", "the dropped name in the field");
    assert.equal(chip().hidden, true);
    type("Photos dec 24 tomorrow 6pm");
    assert.equal(chip().hidden, false);
    type("Photos dec 24");
    press("Enter", field());
    await settle();
    assert.deepEqual(
      added().map((item) => [item.title, item.source_path, item.scheduled_at]),
      [["Photos dec 24", "/home/sam/Photos dec 24", utc("2024-06-13 09:00")]],
    );
  });

  test("a typed time already past asks first; declined, nothing is saved and the line stays", async (t) => {
    mockClock(t)("2024-06-12 21:30");
    type("water plants tonight");
    assert.ok(chip().classList.contains("time-chip-past"));
    const asked = answerDialogs(() => false);
    press("Enter", field());
    await settle();
    assert.deepEqual(asked, ["This time has already passed, so the item will be due at once."]);
    assert.deepEqual(added(), []);
    assert.equal(field().value, "water plants tonight");
    answerDialogs(() => true);
    press("Enter", field());
    await settle();
    assert.deepEqual(
      added().map((item) => [item.title, item.scheduled_at]),
      [["water plants", utc("2024-06-12 20:00")]],
    );
  });
});

// Each of these loads the document again, so they come last.
describe("the first opening", () => {
  test("a line typed and entered before the rest of the page has loaded is stored, and a time typed with it", async () => {
    answerWith({ get_all_settings: { theme: "light" }, "clipboard:read-text": null });
    await loadPage(() => import("../../web/quick-capture.js?opening=first"));
    sent.length = 0;
    globalThis.__quorvelShell.receive("quick-capture-opened", null);
    // At once: nothing is waited for between the showing and the keys.
    field().value = "call the dentist tomorrow 6pm";
    press("Enter", field());
    press("Enter", field());
    await until(() => hides().length === 1, "the window hidden");
    assert.deepEqual(
      added().map((item) => [item.title, new Date(item.scheduled_at).getHours()]),
      [["call the dentist", 18]],
    );
    assert.equal(field().value, "");
  });
});

describe("theme at load", () => {
  test("a missing or empty theme, or settings that cannot be read, give light", async (t) => {
    const errors = t.mock.method(console, "error", () => {});
    const warnings = t.mock.method(console, "warn", () => {});
    const failed = "Failed to load settings: no such table";
    const rows = [
      [{ theme: "" }, [], () => import("../../web/quick-capture.js?theme=empty")],
      [{ user_name: "Sam" }, [], () => import("../../web/quick-capture.js?theme=missing")],
      [new Error(failed), [["Failed to load theme:", failed]], () => import("../../web/quick-capture.js?theme=unreadable")],
    ];
    for (const [settings, logged, importPage] of rows) {
      errors.mock.resetCalls();
      answerWith({ get_all_settings: settings, "clipboard:read-text": new Error("No clipboard owner") });
      await loadPage(importPage);
      assert.equal(document.documentElement.dataset.theme, "light", JSON.stringify(settings));
      assert.deepEqual(errors.mock.calls.map((call) => call.arguments), logged);
      assert.equal(pill().hidden, true);
      assert.equal(warnings.mock.callCount(), 0, "the check at load fails silently");
    }
  });
});
