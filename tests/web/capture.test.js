// Capture in the real main document: files dropped on the window, the
// quick-add dialog, and the schedule sheet that turns pending items into
// NewItems. The frame (app.js) runs as in the window, over a fake shell that
// answers commands by name.
/* global window, document -- the jsdom page installed below */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { answerCommands, answerDialogs, click, commandNames, installMainDocument, makeItem, press, settle, toasts, until } =
  await import("./support/page.js");
const { mockClock, utc } = await import("./support/clock.js");
const { formatClock } = await import("../../web/utils/date-utils.js");

// The page's own texts.
const TITLE_FOR = (count) => `Schedule ${count} items together?`;
const DEFAULT_TITLE = "When do you want this back?";
const DUPLICATE = "This item already exists in Quorvel:";
const ADD_AGAIN = "Add it again?";
const SCHEDULED = "Scheduled!";
const ADDED_SOMEDAY = "Added to Someday.";
const SAVE_FAILED = "Failed to save item(s).";
const NO_DATE = "Please select a date.";
const TASK_PROMPT = "What do you need to do?";
const LINK_PROMPT = "Paste a URL...";
const NOTE_PROMPT = "Write a quick note...";
const STACK_PROMPT = "Name for your new stack...";

// ---- The page ----------------------------------------------------------------

installMainDocument();

const BASE_ANSWERS = {
  get_all_settings: { user_name: "Ana" },
  get_items: [],
  add_item: ({ item }) => makeItem(item),
};
const answers = { ...BASE_ANSWERS };
const sent = answerCommands(answers);

await import("../../web/app.js");
const { showScheduleSheet } = await import("../../web/components/schedule-sheet.js");
const { store } = await import("../../web/store.js");
const { appState } = await import("../../web/state.js");

const byId = (id) => document.getElementById(id);

await until(() => document.documentElement.dataset.ready === "true", "start-up");

let refreshes = 0;
appState.on("items-changed", () => (refreshes += 1));

beforeEach(async () => {
  await settle();
  for (const key of Object.keys(answers)) delete answers[key];
  Object.assign(answers, BASE_ANSWERS);
  sent.length = 0;
  refreshes = 0;
  byId("toast-container").replaceChildren();
  byId("schedule-modal").hidden = true;
  byId("quick-add-modal").hidden = true;
  store.set("pendingItems", null);
});


const sheetShown = () => !byId("schedule-modal").hidden;
const sheetTitle = () => byId("schedule-modal-title").textContent;
const choice = (key) => document.querySelector(`#schedule-options [data-schedule="${key}"]`);
const added = () => sent.filter((request) => request.command === "add_item").map((request) => request.args.item);
const toastList = () => toasts().map((toast) => [toast.text, toast.type]);

function showSheetFor(pending, note = "") {
  store.set("pendingItems", pending);
  showScheduleSheet();
  byId("schedule-note-input").value = note;
}

// ---- Dropped files -------------------------------------------------------------

const receive = (event, payload) => globalThis.__quorvelShell.receive(event, payload);

describe("a drop", () => {
  const PER_PATH = ["detect_item_type_cmd", "get_file_metadata_cmd", "check_duplicate"];

  function answerDrop({ duplicateOf = {}, unreadable = "" } = {}) {
    answers.detect_item_type_cmd = ({ source }) =>
      source === unreadable ? new Error("Unreadable") : { item_type: "document", category: "read" };
    // A name the native side cannot give is left empty.
    answers.get_file_metadata_cmd = ({ path }) => ({
      file_name: path.endsWith("notes") ? "" : path.split("/").pop(),
      file_extension: ".pdf",
      file_size: 10,
    });
    answers.check_duplicate = ({ sourcePath }) => (duplicateOf[sourcePath] ? [makeItem({ title: duplicateOf[sourcePath] })] : []);
  }

  const recordQuestions = (answer) => answerDialogs(() => answer);

  const pendingFor = (title, path, fileName = title) => ({
    title,
    item_type: "document",
    category: "read",
    source_path: path,
    file_name: fileName,
    file_extension: ".pdf",
    file_size: 10,
  });
  const OLD = pendingFor("old.pdf", "/d/old.pdf");
  const NEW = pendingFor("new.pdf", "/d/new.pdf");
  const NOTES = pendingFor("notes", "C:\\Users\\ana\\notes", "");

  // the answer to the duplicate question, the pending items, the sheet's title
  const ROWS = [
    [false, [NEW, NOTES], TITLE_FOR(2)],
    [true, [OLD, NEW, NOTES], TITLE_FOR(3)],
  ];
  for (const [agree, pending, title] of ROWS) {
    test(`of four paths, one already open and ${agree ? "added again" : "refused"}, one unreadable: "${title}"`, async (t) => {
      t.mock.method(console, "error", () => {});
      answerDrop({ duplicateOf: { "/d/old.pdf": "Old plan" }, unreadable: "/d/broken.bin" });
      const questions = recordQuestions(agree);
      receive("file-drop", { paths: ["/d/old.pdf", "/d/broken.bin", "/d/new.pdf", "C:\\Users\\ana\\notes"] });
      await until(sheetShown, "the schedule sheet");

      assert.deepEqual(questions, [`${DUPLICATE}\n"Old plan"\n\n${ADD_AGAIN}`]);
      assert.deepEqual(toastList(), [["Failed to process dropped file: /d/broken.bin", "error"]]);
      assert.equal(sheetTitle(), title);
      assert.deepEqual(store.get("pendingItems"), pending);
      // One path after another; the unreadable one stops at its detection.
      const names = commandNames(sent).filter((name) => PER_PATH.includes(name));
      assert.deepEqual(names, [...PER_PATH, "detect_item_type_cmd", ...PER_PATH, ...PER_PATH]);
    });
  }

  test("of a file and two dragged web addresses makes one pending link each, titled with the page title when given", async () => {
    answerDrop({ duplicateOf: { "https://example.org/old": "Old link" } });
    answers.detect_item_type_cmd = ({ source }) =>
      source.startsWith("http") ? { item_type: "url", category: "visit" } : { item_type: "document", category: "read" };
    const questions = recordQuestions(true);
    receive("file-drop", {
      paths: ["/d/a.pdf"],
      links: [
        { url: "https://example.org/read", title: "Slow reading \u2014 a guide" },
        { url: "https://example.org/old", title: null },
      ],
    });
    await until(sheetShown, "the schedule sheet");
    assert.equal(sheetTitle(), TITLE_FOR(3));
    assert.deepEqual(questions, [`${DUPLICATE}\n"Old link"\n\n${ADD_AGAIN}`]);
    assert.deepEqual(store.get("pendingItems").slice(1), [
      { title: "Slow reading \u2014 a guide", item_type: "url", category: "visit", source_path: "https://example.org/read" },
      { title: "https://example.org/old", item_type: "url", category: "visit", source_path: "https://example.org/old" },
    ]);
    assert.deepEqual(commandNames(sent).filter((name) => PER_PATH.includes(name)), [
      ...PER_PATH,
      "detect_item_type_cmd",
      "check_duplicate",
      "detect_item_type_cmd",
      "check_duplicate",
    ]);
  });

  test("of a web address onto a text field leaves it to the field: no item", async () => {
    answerDrop();
    const field = byId("schedule-note-input");
    const original = document.elementFromPoint;
    document.elementFromPoint = () => field;
    try {
      receive("file-drop", { paths: [], links: [{ url: "https://example.org/", title: "x" }], position: { x: 10, y: 10 } });
      await settle();
      assert.equal(sheetShown(), false);
      assert.deepEqual(commandNames(sent).filter((name) => PER_PATH.includes(name)), []);
    } finally {
      document.elementFromPoint = original;
    }
  });

  test("of one file titles the sheet with its name", async () => {
    answerDrop();
    receive("file-drop", { paths: ["/home/ana/Quarterly report.pdf"] });
    await until(sheetShown, "the schedule sheet");
    assert.equal(sheetTitle(), "Quarterly report.pdf");
  });

  test("whose only file is refused shows no sheet", async () => {
    answerDrop({ duplicateOf: { "/d/a.pdf": "Old" } });
    const questions = recordQuestions(false);
    receive("file-drop", { paths: ["/d/a.pdf"] });
    await until(() => questions.length === 1 && commandNames(sent).includes("check_duplicate"), "the question");
    await settle();
    assert.equal(sheetShown(), false);
    assert.equal(store.get("pendingItems"), null);
  });

  test("made while the quick-add dialog is open closes it and shows the sheet", async () => {
    answerDrop();
    click(byId("sidebar-add-btn"));
    click(byId("qa-task"));
    byId("qa-input").value = "half typed";
    receive("file-drop", { paths: ["/d/a.pdf"] });
    await until(sheetShown, "the schedule sheet");
    assert.equal(byId("quick-add-modal").hidden, true);
    assert.deepEqual(store.get("pendingItems").map((item) => item.title), ["a.pdf"]);
  });
});

describe("drop feedback", () => {
  const zone = () => byId("drop-zone");

  test("sits in the main column, unmarked until files are dragged", () => {
    assert.equal(zone().parentElement, byId("main-content"));
    assert.equal(zone().classList.contains("drag-over"), false);
  });

  // the report that ends the drag
  for (const [event, payload] of [["drag-leave", null], ["file-drop", { paths: [] }]]) {
    test(`shows on drag-over and goes on ${event}, also from a view's own drop area`, () => {
      const homeZone = document.createElement("div");
      homeZone.className = "drop-zone drag-over";
      byId("main-content").append(homeZone);
      receive("drag-over", { position: { x: 5, y: 5 } });
      assert.equal(zone().classList.contains("drag-over"), true);
      receive(event, payload);
      assert.equal(zone().classList.contains("drag-over"), false);
      assert.equal(homeZone.classList.contains("drag-over"), false);
      homeZone.remove();
    });
  }

  // what is dragged, over what, whether the shell announced it, whether the
  // web view's own handling is stopped, the answer to the web view (null: none)
  const GUARD = [
    ["Files", "item list", "dragover", true, true, "copy"],
    ["Files", "note field", "drop", true, true, "none"],
    ["text/plain", "item list", "dragenter", true, true, "copy"],
    ["text/plain", "item list", "dragover", false, true, "none"],
    ["text/plain", "item list", "drop", false, true, "none"],
    ["text/plain", "note field", "dragenter", true, false, "none"],
    ["text/plain", "note field", "drop", false, false, "none"],
  ];
  for (const [type, over, kind, announced, stopped, effect] of GUARD) {
    const what = `${announced ? "an announced" : "a plain"} ${type}`;
    test(`a ${kind} of ${what} over the ${over} is ${stopped ? "kept from" : "left to"} the web view, answered ${effect}`, (t) => {
      if (announced) {
        receive("drag-over", { position: { x: 5, y: 5 } });
        t.after(() => receive("drag-leave", null));
      }
      const target = over === "note field" ? byId("schedule-note-input") : byId("inbox-content");
      const event = new window.Event(kind, { bubbles: true, cancelable: true });
      const dataTransfer = { types: [type], dropEffect: "none" };
      Object.defineProperty(event, "dataTransfer", { value: dataTransfer });
      target.dispatchEvent(event);
      assert.equal(event.defaultPrevented, stopped);
      assert.equal(dataTransfer.dropEffect, effect);
    });
  }
});

// ---- The schedule sheet ---------------------------------------------------------

const VIDEO = {
  title: "talk.mp4",
  item_type: "video",
  category: "watch",
  source_path: "/v/talk.mp4",
  file_name: "talk.mp4",
  file_extension: ".mp4",
  file_size: 2048,
};
const BARE = { title: "Call Bob", item_type: "", category: "", source_path: "", file_name: "", file_extension: "", file_size: 0 };
const TYPED = { title: "Pay rent", item_type: "task", category: "do", source_path: "" };

const newItem = (fields) => ({
  title: fields.title,
  item_type: fields.item_type,
  source_path: fields.source_path,
  note: fields.note,
  category: fields.category,
  scheduled_at: fields.scheduled_at,
  file_name: fields.file_name ?? null,
  file_extension: fields.file_extension ?? null,
  file_size: fields.file_size ?? null,
});

describe("saving from the schedule sheet", () => {
  // Wednesday 12 June 2024, 18:00 local.
  const NOW = "2024-06-12 18:00";
  const TOMORROW = utc("2024-06-13 09:00");
  // name, pending items, note typed, choice, NewItems sent, success message
  const ROWS = [
    [
      "Someday puts a detected video aside with no time",
      [VIDEO],
      "",
      "someday",
      [newItem({ ...VIDEO, note: null, category: "someday", scheduled_at: null })],
      ADDED_SOMEDAY,
    ],
    [
      "Tomorrow keeps the detected category",
      [VIDEO],
      "",
      "tomorrow",
      [newItem({ ...VIDEO, note: null, scheduled_at: TOMORROW })],
      SCHEDULED,
    ],
    [
      "empty and zero facts go as none, with the default type and category",
      [BARE],
      "",
      "tomorrow",
      [newItem({ title: "Call Bob", item_type: "task", source_path: null, note: null, category: "do", scheduled_at: TOMORROW })],
      SCHEDULED,
    ],
    [
      "one note, trimmed, goes on every item of a drop",
      [VIDEO, TYPED],
      "  before Friday  ",
      "later_today",
      [
        newItem({ ...VIDEO, note: "before Friday", scheduled_at: utc("2024-06-12 20:00") }),
        newItem({ ...TYPED, source_path: null, note: "before Friday", scheduled_at: utc("2024-06-12 20:00") }),
      ],
      SCHEDULED,
    ],
  ];
  for (const [name, pending, note, key, expected, message] of ROWS) {
    test(name, async (t) => {
      mockClock(t)(NOW);
      showSheetFor(pending, note);
      click(choice(key).querySelector("span"));
      await until(() => !sheetShown(), "the sheet to close");
      assert.deepEqual(added(), expected);
      assert.equal(store.get("pendingItems"), null);
      assert.equal(byId("schedule-note-input").value, "");
      assert.deepEqual(toastList(), [[message, "success"]]);
      assert.equal(refreshes, 1);
    });
  }

  test("a second choice while the first still saves adds nothing twice", async () => {
    showSheetFor([VIDEO, TYPED]);
    click(choice("someday"));
    click(choice("tomorrow"));
    await until(() => !sheetShown(), "the sheet to close");
    assert.deepEqual(added().map((item) => item.title), ["talk.mp4", "Pay rent"]);
  });

  // the add that fails, the items still pending afterwards, redraws
  const FAILURES = [
    [0, ["talk.mp4", "Pay rent"], 0],
    [1, ["Pay rent"], 1],
  ];
  for (const [failing, left, redraws] of FAILURES) {
    test(`a failed add (item ${failing + 1} of 2) keeps the sheet, its note and what is still to add`, async (t) => {
      t.mock.method(console, "error", () => {});
      let calls = 0;
      answers.add_item = ({ item }) => (calls++ === failing ? new Error("disk I/O error") : makeItem(item));
      showSheetFor([VIDEO, TYPED], "keep me");
      click(choice("someday"));
      await until(() => toasts().length > 0, "the failure toast");
      assert.deepEqual(toastList(), [[SAVE_FAILED, "error"]]);
      assert.equal(sheetShown(), true);
      assert.equal(byId("schedule-note-input").value, "keep me");
      assert.deepEqual(store.get("pendingItems").map((item) => item.title), left);
      assert.equal(refreshes, redraws);

      // Another try adds only what is left.
      sent.length = 0;
      answers.add_item = ({ item }) => makeItem(item);
      click(choice("someday"));
      await until(() => !sheetShown(), "the sheet to close");
      assert.deepEqual(added().map((item) => [item.title, item.note]), left.map((title) => [title, "keep me"]));
    });
  }
});

describe("the sheet's own time", () => {
  // New York, west of Greenwich: in the evening the UTC date is already tomorrow.
  // now, the date and time the fields start at
  for (const [now, date, time] of [
    ["2024-06-12 19:59", "2024-06-12", "20:30"],
    ["2024-06-12 20:01", "2024-06-12", "21:00"],
    ["2024-06-12 20:59", "2024-06-12", "21:30"],
    ["2024-06-12 23:10", "2024-06-13", "00:00"],
    ["2024-06-12 14:10", "2024-06-12", "15:00"],
  ]) {
    test(`Pick Date & Time at ${now} starts on the local date at ${time}; Set Reminder sends what the fields hold`, async (t) => {
      mockClock(t)(now);
      showSheetFor([TYPED]);
      assert.equal(byId("schedule-custom").hidden, true);
      click(byId("schedule-custom-btn"));
      assert.equal(byId("schedule-custom").hidden, false);
      assert.equal(byId("schedule-date").value, date);
      assert.equal(document.activeElement, byId("schedule-date"));
      assert.equal(byId("schedule-time").value, formatClock(time), "in the page's clock style");
      assert.deepEqual(added(), [], "nothing is saved yet");

      click(byId("schedule-custom-save"));
      await until(() => !sheetShown(), "the sheet to close");
      assert.deepEqual(added().map((item) => item.scheduled_at), [utc(`${date} ${time}`)]);
      assert.deepEqual(toastList(), [["Scheduled!", "success"]]);
      assert.equal(byId("schedule-custom").hidden, true);
    });
  }

  for (const [answer, saved] of [
    [false, false],
    [true, true],
  ]) {
    test(`a chosen moment already past asks first; ${saved ? "saved when the user agrees" : "nothing saved when the user declines"}`, async (t) => {
      mockClock(t)("2024-06-12 15:00");
      const asked = answerDialogs(() => answer);
      showSheetFor([TYPED]);
      click(byId("schedule-custom-btn"));
      byId("schedule-time").value = "09:00";
      click(byId("schedule-custom-save"));
      await settle();
      await settle();
      assert.equal(asked.length, 1);
      assert.deepEqual(added().map((item) => item.scheduled_at), saved ? [utc("2024-06-12 09:00")] : []);
      assert.equal(sheetShown(), !saved);
    });
  }

  // now, what Later Today says and sends
  for (const [now, label, moment] of [
    ["2024-06-12 19:59", "Later Today", "2024-06-12 20:00"],
    ["2024-06-12 20:01", "Tomorrow Evening", "2024-06-13 20:00"],
    ["2024-06-12 20:59", "Tomorrow Evening", "2024-06-13 20:00"],
    ["2024-06-12 23:10", "Tomorrow Evening", "2024-06-13 20:00"],
  ]) {
    test(`at ${now} the Later Today choice reads "${label}" and saves ${moment}`, async (t) => {
      mockClock(t)(now);
      showSheetFor([TYPED]);
      const button = byId("schedule-modal").querySelector('[data-schedule="later_today"]');
      assert.equal(button.textContent.trim(), label);
      click(button);
      await until(() => !sheetShown(), "the sheet to close");
      assert.deepEqual(added().map((item) => item.scheduled_at), [utc(moment)]);
    });
  }

  test("Set Reminder without a date says so and sends nothing", async () => {
    showSheetFor([TYPED]);
    click(byId("schedule-custom-btn"));
    byId("schedule-date").value = "";
    click(byId("schedule-custom-save"));
    await settle();
    assert.deepEqual(toastList(), [[NO_DATE, "error"]]);
    assert.deepEqual(added(), []);
    assert.equal(sheetShown(), true);
  });

  for (const time of ["", "half past"]) {
    test(`Set Reminder with the time "${time}" asks for one, sends nothing and keeps the sheet`, async () => {
      showSheetFor([TYPED]);
      click(byId("schedule-custom-btn"));
      byId("schedule-time").value = time;
      click(byId("schedule-custom-save"));
      await settle();
      assert.deepEqual(toastList(), [["Please enter a time.", "error"]]);
      assert.deepEqual(added(), []);
      assert.equal(sheetShown(), true);
      assert.deepEqual(store.get("pendingItems"), [TYPED]);
    });
  }

  test("showing the sheet again hides the custom section and empties the note, but keeps the time", () => {
    showSheetFor([TYPED]);
    click(byId("schedule-custom-btn"));
    byId("schedule-time").value = "07:15";
    byId("schedule-note-input").value = "draft";
    showScheduleSheet();
    assert.equal(byId("schedule-custom").hidden, true);
    assert.equal(byId("schedule-note-input").value, "");
    assert.equal(byId("schedule-time").value, "07:15");
  });

  // pending items, title
  const TITLES = [
    [[], DEFAULT_TITLE],
    [[TYPED], "Pay rent"],
    [[TYPED, VIDEO], TITLE_FOR(2)],
  ];
  for (const [pending, title] of TITLES) {
    test(`with ${pending.length} pending items is titled "${title}"`, () => {
      showSheetFor(pending);
      assert.equal(sheetTitle(), title);
    });
  }
});

describe("leaving the schedule sheet", () => {
  const pressInNoteReleaseOutside = () => {
    byId("schedule-note-input").dispatchEvent(new window.MouseEvent("mousedown", { bubbles: true }));
    click(byId("schedule-modal"));
  };
  // how, whether the pending items are kept
  const ROWS = [
    ["the close button", () => click(byId("schedule-modal-close").querySelector("svg")), false],
    ["a click outside the dialog", () => click(byId("schedule-modal")), false],
    ["Escape", () => press("Escape"), true],
  ];
  for (const [how, leave, kept] of ROWS) {
    test(`by ${how} ${kept ? "keeps" : "drops"} the pending items`, () => {
      showSheetFor([TYPED]);
      leave();
      assert.equal(sheetShown(), false);
      assert.deepEqual(store.get("pendingItems"), kept ? [TYPED] : null);
      assert.deepEqual(added(), []);
    });
  }

  test("a press inside the dialog released over the backdrop leaves it open", () => {
    showSheetFor([TYPED]);
    pressInNoteReleaseOutside();
    assert.equal(sheetShown(), true);
    assert.deepEqual(store.get("pendingItems"), [TYPED]);
  });
});

// ---- The quick-add dialog ---------------------------------------------------------

describe("quick add", () => {
  const dialogShown = () => !byId("quick-add-modal").hidden;
  const field = () => byId("qa-input");

  function open() {
    click(byId("sidebar-add-btn"));
    assert.equal(dialogShown(), true);
  }

  // the empty view, the container its empty state is drawn in, the button's text
  for (const [view, container, text] of [
    ["inbox", "inbox-content", "Add Something"],
    ["upcoming", "upcoming-content", "+ ADD SOMETHING"],
  ]) {
    test(`the empty ${view} view's "${text}" opens it`, async () => {
      const { navigateTo } = await import("../../web/app.js");
      await navigateTo(view);
      const button = [...byId(container).querySelectorAll("button")].find((node) => node.textContent === text);
      assert.ok(button, `the button "${text}"`);
      click(button);
      assert.equal(dialogShown(), true);
      assert.equal(byId("qa-grid").hidden, false);
    });
  }

  test("opens reset to the choice of kind, whatever was left from before", () => {
    open();
    click(byId("qa-note"));
    field().value = "half typed";
    click(byId("quick-add-modal"));
    assert.equal(dialogShown(), false, "a click outside closes it");
    open();
    assert.equal(byId("qa-grid").hidden, false);
    assert.equal(byId("qa-input-area").hidden, true);
    assert.equal(field().value, "");
  });

  // button, placeholder, what is typed, how it is sent, the pending item
  const TYPED_ROWS = [
    ["qa-task", TASK_PROMPT, "  Buy milk ", "Next", { title: "Buy milk", item_type: "task", category: "do", source_path: "" }],
    ["qa-link", LINK_PROMPT, "https://youtu.be/x1", "Enter", { title: "https://youtu.be/x1", item_type: "url", category: "read", source_path: "https://youtu.be/x1" }],
    ["qa-note", NOTE_PROMPT, "Idea", "Enter", { title: "Idea", item_type: "note", category: "do", source_path: "" }],
    ["qa-stack", STACK_PROMPT, "Trip", "Next", { title: "Trip", item_type: "stack", category: "do", source_path: "" }],
  ];
  for (const [button, prompt, text, how, pending] of TYPED_ROWS) {
    test(`${button}: "${prompt}", sent with ${how}, becomes a ${pending.item_type} of "${pending.category}"`, async () => {
      open();
      click(byId(button).querySelector("svg"));
      assert.equal(byId("qa-grid").hidden, true);
      assert.equal(field().placeholder, prompt);
      assert.equal(document.activeElement, field());
      field().value = text;
      if (how === "Enter") press("Enter", field());
      else click(byId("qa-next"));
      assert.equal(dialogShown(), false);
      assert.deepEqual(store.get("pendingItems"), [pending]);
      assert.equal(sheetShown(), true);
      assert.equal(sheetTitle(), pending.title);
      await settle();
      assert.deepEqual(commandNames(sent).filter((name) => name !== "get_items"), [], "a typed link is not detected");
    });
  }

  // button, what is typed, what is added: title, moment, category, source
  const TIMED_ROWS = [
    ["qa-task", "call the dentist tomorrow 6pm", ["call the dentist", utc("2024-06-13 18:00"), "do", null]],
    ["qa-note", "idea for the talk someday", ["idea for the talk", null, "someday", null]],
    ["qa-link", "https://example.org/a in 3 days", ["https://example.org/a", utc("2024-06-15 09:00"), "read", "https://example.org/a"]],
  ];
  for (const [button, text, expected] of TIMED_ROWS) {
    test(`${button}: "${text}" shows its time and is added at once, the time out of the title`, async (t) => {
      mockClock(t)("2024-06-12 10:30");
      open();
      click(byId(button));
      field().value = text;
      field().dispatchEvent(new window.Event("input", { bubbles: true }));
      assert.equal(byId("qa-time-chip").hidden, false);
      press("Enter", field());
      await settle();
      assert.equal(sheetShown(), false);
      const [item] = sent.filter((r) => r.command === "add_item").map((r) => r.args.item);
      assert.deepEqual([item.title, item.scheduled_at, item.category, item.source_path], expected);
      assert.deepEqual(toasts().map((toast) => toast.text), [expected[1] === null ? ADDED_SOMEDAY : SCHEDULED]);
    });
  }

  test("a typed time set aside with Backspace stays in the title, and the sheet asks when", (t) => {
    mockClock(t)("2024-06-12 10:30");
    open();
    click(byId("qa-task"));
    field().value = "Read next friday";
    field().setSelectionRange(16, 16);
    field().dispatchEvent(new window.Event("input", { bubbles: true }));
    press("Backspace", field());
    assert.equal(byId("qa-time-chip").hidden, true);
    press("Enter", field());
    assert.equal(sheetShown(), true);
    assert.deepEqual(store.get("pendingItems").map((pending) => pending.title), ["Read next friday"]);
  });

  test("a typed time already past asks; declined, the sheet shows the item for another time", async (t) => {
    mockClock(t)("2024-06-12 21:30");
    const asked = answerDialogs(() => false);
    open();
    click(byId("qa-task"));
    field().value = "water plants tonight";
    press("Enter", field());
    await settle();
    assert.deepEqual(asked, ["This time has already passed, so the item will be due at once."]);
    assert.deepEqual(commandNames(sent).filter((name) => name === "add_item"), []);
    assert.equal(sheetShown(), true);
    assert.deepEqual(store.get("pendingItems").map((pending) => pending.title), ["water plants"]);
  });

  test("Next with only blanks does nothing, and Back returns to the kinds", () => {
    open();
    click(byId("qa-task"));
    field().value = "   ";
    click(byId("qa-next"));
    press("Enter", field());
    assert.equal(dialogShown(), true);
    assert.equal(sheetShown(), false);
    assert.equal(store.get("pendingItems"), null);
    click(byId("qa-back"));
    assert.equal(byId("qa-grid").hidden, false);
    assert.equal(byId("qa-input-area").hidden, true);
  });

  // path picked, title
  const FOLDERS = [
    ["/home/ana/Projects", "Projects"],
    ["C:\\Users\\ana\\Music", "Music"],
    ["/srv/share/", "/srv/share/"],
  ];
  for (const [path, title] of FOLDERS) {
    test(`a folder picked at ${path} is stored as "${title}" in "files"`, async () => {
      answers.pick_folder = path;
      open();
      click(byId("qa-folder"));
      assert.equal(dialogShown(), false);
      await until(sheetShown, "the schedule sheet");
      assert.deepEqual(store.get("pendingItems"), [{ title, item_type: "folder", category: "files", source_path: path }]);
      assert.deepEqual(commandNames(sent).filter((name) => name !== "get_items"), ["pick_folder"]);
    });
  }

  test("a picked file is measured, then typed, and carries no file facts", async () => {
    answers.pick_file = "/home/ana/clip.mov";
    answers.get_file_metadata_cmd = { file_name: "clip.mov", file_extension: ".mov", file_size: 99 };
    answers.detect_item_type_cmd = { item_type: "video", category: "watch" };
    open();
    click(byId("qa-file"));
    await until(sheetShown, "the schedule sheet");
    assert.deepEqual(commandNames(sent).filter((name) => name !== "get_items"), ["pick_file", "get_file_metadata_cmd", "detect_item_type_cmd"]);
    assert.deepEqual(store.get("pendingItems"), [{ title: "clip.mov", item_type: "video", category: "watch", source_path: "/home/ana/clip.mov" }]);
  });

  // the picker's button, its command, what it answers
  const PICKERS = [
    ["qa-file", "pick_file", null],
    ["qa-file", "pick_file", new Error("No display")],
    ["qa-folder", "pick_folder", new Error("No display")],
  ];
  for (const [button, command, answer] of PICKERS) {
    test(`${answer ? "a failed" : "a cancelled"} ${command} shows nothing, tells nothing and sends nothing more`, async (t) => {
      t.mock.method(console, "error", () => {});
      answers[command] = answer;
      open();
      click(byId(button));
      await settle();
      assert.equal(dialogShown(), false);
      assert.equal(sheetShown(), false);
      assert.deepEqual(toasts(), []);
      assert.deepEqual(commandNames(sent).filter((name) => name !== "get_items"), [command]);
    });
  }
});
