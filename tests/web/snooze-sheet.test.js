// The snooze sheet: each preset's moment sent with snooze_item (never one
// already past), its UNDO, the chosen local time (asked about when past),
// the wording by mode, failures, closing and Escape.
/* global window, document -- the jsdom page installed by installPage */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { before, beforeEach, describe, test } = await import("node:test");
const { NEEDS_EN_US, mockClock, utc } = await import("./support/clock.js");
const T = await import("./support/action-texts.js");
const { answerCommands, answerDialogs, click, installPage, placeMainParts, press, settle, toasts } = await import("./support/page.js");
const { removeFakeShell } = await import("./support/fake-shell.js");

await installPage();
const { defaultSnoozeMoment, initSnoozeSheet, showSnoozeSheet } = await import("../../web/components/snooze-sheet.js");
const { followSettings } = await import("../../web/utils/time-style.js");
const { initToasts } = await import("../../web/components/toast.js");
const { formatClock, resolveSchedule } = await import("../../web/utils/date-utils.js");
const { appState } = await import("../../web/state.js");
const { store } = await import("../../web/store.js");
const [SHEET, TOAST_AREA] = placeMainParts("snooze-modal", "toast-container");

const ID = "5b7c0d1e-2f3a-4b5c-8d6e-7f8091a2b3c4";
const sheet = () => document.getElementById("snooze-modal");
const dateField = () => document.getElementById("snooze-custom-date");
const field = () => document.getElementById("snooze-custom-time");
// Fills the date and the time of day as a person would.
const choose = (date, time) => {
  dateField().value = date;
  field().value = time;
};
const preset = (key) => document.querySelector(`#snooze-options [data-snooze="${key}"]`);

let refreshes = 0;
before(() => {
  initToasts(TOAST_AREA);
  initSnoozeSheet(SHEET, { store, bus: appState });
  initSnoozeSheet(SHEET, { store, bus: appState }); // a second call wires nothing twice
  appState.on("items-changed", () => (refreshes += 1));
});

beforeEach(() => {
  refreshes = 0;
  removeFakeShell();
  document.getElementById("toast-container").replaceChildren();
  sheet().hidden = true;
  choose("", "");
  store.set("snoozeItemId", null);
});

// A Wednesday evening by default; fake timeouts for the toasts.
const freeze = (t, now = "2024-06-12 18:00") => mockClock(t, { apis: ["setTimeout", "Date"] })(now);

function quietErrors(t) {
  return t.mock.method(console, "error", () => {});
}

describe("presets", () => {
  // now, key, the local time sent
  const ROWS = [
    ["2024-06-12 18:00", "30_min", "2024-06-12 18:30"],
    ["2024-06-12 18:00", "1_hour", "2024-06-12 19:00"],
    ["2024-06-12 18:00", "later_today", "2024-06-12 20:00"],
    ["2024-06-12 19:59", "later_today", "2024-06-12 20:00"],
    ["2024-06-12 20:01", "later_today", "2024-06-13 20:00"],
    ["2024-06-12 20:30", "later_today", "2024-06-13 20:00"],
    ["2024-06-12 20:59", "later_today", "2024-06-13 20:00"],
    ["2024-06-12 23:10", "later_today", "2024-06-13 20:00"],
    ["2024-06-12 18:00", "tomorrow", "2024-06-13 09:00"],
    ["2024-06-12 18:00", "this_weekend", "2024-06-15 10:00"],
    ["2024-06-12 18:00", "next_week", "2024-06-17 09:00"],
  ];
  for (const [now, key, expected] of ROWS) {
    test(`${key} at ${now} sends ${expected}`, async (t) => {
      freeze(t, now);
      const sent = answerCommands();
      showSnoozeSheet(ID, "snooze");
      const evening = preset("later_today").querySelector("span").textContent.trim();
      assert.equal(evening, expected.startsWith(now.slice(0, 10)) || key !== "later_today" ? "This Evening" : "Tomorrow Evening");
      click(preset(key).querySelector("svg"));
      await settle();
      assert.deepEqual(sent.filter((request) => request.command !== "get_item"), [
        { command: "snooze_item", args: { id: ID, until: utc(expected) } },
      ]);
      assert.equal(sheet().hidden, true);
      assert.equal(store.get("snoozeItemId"), null);
      assert.deepEqual(toasts(), [{ text: T.SNOOZED, type: "success", action: T.UNDO, leaving: false }]);
      assert.equal(refreshes, 1);
    });
  }

  test("the keys 1 to 6 pick the presets in their order, from anywhere in the sheet but its fields", async (t) => {
    freeze(t);
    const order = [...document.querySelectorAll("#snooze-options [data-snooze]")].map((node) => node.dataset.snooze);
    assert.deepEqual(order, ["30_min", "1_hour", "later_today", "tomorrow", "this_weekend", "next_week"]);
    for (const [index, key] of order.entries()) {
      const sent = answerCommands();
      showSnoozeSheet(ID, "snooze");
      assert.equal(preset(key).querySelector(".schedule-btn-key").textContent, String(index + 1), "the number shown");
      assert.equal(press(String(index + 1), document.activeElement).defaultPrevented, true);
      await settle();
      const snoozes = sent.filter((request) => request.command === "snooze_item");
      assert.equal(snoozes.length, 1, `key ${index + 1}`);
      const { until } = snoozes[0].args;
      // The same moment as a click on that preset.
      assert.equal(until, resolveSchedule(key));
      assert.equal(sheet().hidden, true);
    }
    // Typed into the time field, in a question above the sheet, or a 7: nothing is picked.
    const sent = answerCommands();
    showSnoozeSheet(ID, "snooze");
    field().focus();
    assert.equal(press("2", field()).defaultPrevented, false);
    document.querySelector("#snooze-options [data-snooze]").focus();
    assert.equal(press("7", document.activeElement).defaultPrevented, false);
    assert.equal(press("1", document.body).defaultPrevented, false);
    await settle();
    assert.deepEqual(sent.filter((request) => request.command === "snooze_item"), []);
    assert.equal(sheet().hidden, false);
  });

  test("UNDO of a snooze puts back the earlier moment and reminder mark, as read before", async (t) => {
    freeze(t);
    const before = { id: ID, status: "scheduled", scheduled_at: utc("2024-06-12 09:00"), snoozed_until: null, reminder_fired: true };
    const sent = answerCommands({ get_item: () => before });
    showSnoozeSheet(ID, "snooze");
    click(preset("tomorrow"));
    await settle();
    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.deepEqual(sent.map((request) => request.command), ["get_item", "snooze_item", "put_back_item"]);
    assert.deepEqual(sent[2].args, { item: before });
    assert.equal(refreshes, 2);
  });

  // mode the sheet was opened in, title, success message
  const MODES = [
    ["snooze", T.SNOOZE_TITLE, T.SNOOZED],
    ["reschedule", T.RESCHEDULE_TITLE, T.RESCHEDULED],
  ];
  for (const [mode, title, message] of MODES) {
    test(`opened to ${mode}, the sheet is titled for it and says so on success`, async (t) => {
      freeze(t);
      answerCommands();
      showSnoozeSheet(ID, mode);
      assert.equal(document.getElementById("snooze-modal-title").textContent, title);
      assert.equal(sheet().hidden, false);
      click(preset("tomorrow"));
      await settle();
      assert.deepEqual(toasts().map((toast) => toast.text), [message]);
      assert.equal(store.get("snoozeMode"), mode);
    });
  }

  test("a failed snooze keeps the sheet open on the item", async (t) => {
    freeze(t);
    const logged = quietErrors(t);
    answerCommands({ snooze_item: new Error("database is locked") });
    showSnoozeSheet(ID, "snooze");
    click(preset("1_hour"));
    await settle();
    assert.deepEqual(toasts(), [{ text: T.SNOOZE_FAILED, type: "error", action: null, leaving: false }]);
    assert.equal(sheet().hidden, false);
    assert.equal(store.get("snoozeItemId"), ID);
    assert.equal(refreshes, 0);
    assert.equal(logged.mock.callCount(), 1);
  });

  test("without an item nothing is sent", async (t) => {
    freeze(t);
    const sent = answerCommands();
    sheet().hidden = false;
    click(preset("tomorrow"));
    click(document.getElementById("btn-snooze-custom"));
    await settle();
    assert.deepEqual(sent, []);
    assert.deepEqual(toasts(), []);
  });
});

describe("what each preset says it means", () => {
  // What each preset reads, without the number of its key beside it.
  const labels = () =>
    [...document.querySelectorAll("#snooze-options [data-snooze]")].map((node) =>
      [...node.childNodes]
        .filter((part) => !part.classList?.contains("schedule-btn-key"))
        .map((part) => part.textContent)
        .join("")
        .replace(/\s+/g, " ")
        .trim(),
    );

  // now, clock style, the six labels in the sheet's order
  const ROWS = [
    ["2024-06-12 18:00", "12", [
      "In 30 Mins · 6:30 PM", "In 1 Hour · 7:00 PM", "This Evening · 8:00 PM",
      "Tomorrow · Thu 9:00 AM", "This Weekend · Sat 10:00 AM", "Next Week · Mon 9:00 AM",
    ]],
    ["2024-06-12 18:00", "24", [
      "In 30 Mins · 18:30", "In 1 Hour · 19:00", "This Evening · 20:00",
      "Tomorrow · Thu 09:00", "This Weekend · Sat 10:00", "Next Week · Mon 09:00",
    ]],
    // Late in the evening the evening preset is tomorrow's, and on a Saturday
    // the weekend preset is a week ahead, which the date says.
    ["2024-06-15 23:40", "12", [
      "In 30 Mins · Sun 12:10 AM", "In 1 Hour · Sun 12:40 AM", "Tomorrow Evening · Sun 8:00 PM",
      "Tomorrow · Sun 9:00 AM", "This Weekend · Jun 22 10:00 AM", "Next Week · Mon 9:00 AM",
    ]],
  ];
  for (const [now, clock, expected] of ROWS) {
    test(`at ${now} on a ${clock}-hour clock`, { skip: NEEDS_EN_US }, (t) => {
      freeze(t, now);
      followSettings({ clock_style: clock });
      t.after(() => followSettings({}));
      showSnoozeSheet(ID, "snooze");
      assert.deepEqual(labels(), expected);
    });
  }

  test("opened again later, the labels say the new moments", { skip: NEEDS_EN_US }, (t) => {
    const at = mockClock(t, { apis: ["setTimeout", "Date"] });
    at("2024-06-12 18:00");
    followSettings({ clock_style: "24" });
    t.after(() => followSettings({}));
    showSnoozeSheet(ID, "snooze");
    sheet().hidden = true;
    at("2024-06-12 21:15");
    showSnoozeSheet(ID, "snooze");
    assert.deepEqual(labels().slice(0, 3), ["In 30 Mins · 21:45", "In 1 Hour · 22:15", "Tomorrow Evening · Thu 20:00"]);
  });
});

describe("the default snooze", () => {
  // snooze_default as stored, the local moment a snooze without a choice gives
  const ROWS = [
    ["30_min", "2024-06-12 18:30"],
    ["tomorrow", "2024-06-13 09:00"],
    ["next_week", "2024-06-17 09:00"],
    // A preset with no moment, an unknown text or none at all: one hour.
    ["someday", "2024-06-12 19:00"],
    ["tomorrow_9am", "2024-06-12 19:00"],
    [undefined, "2024-06-12 19:00"],
  ];
  for (const [stored, expected] of ROWS) {
    test(`${String(stored)} gives ${expected}`, (t) => {
      freeze(t, "2024-06-12 18:00");
      assert.equal(defaultSnoozeMoment(stored === undefined ? {} : { snooze_default: stored }), utc(expected));
    });
  }
});

describe("a chosen time", () => {
  test("Confirm sends the field's local time in UTC, then empties the field", async (t) => {
    freeze(t);
    const sent = answerCommands();
    showSnoozeSheet(ID, "reschedule");
    choose("2024-06-20", "2:30 pm");
    click(document.getElementById("btn-snooze-custom"));
    await settle();
    assert.deepEqual(sent.filter((request) => request.command !== "get_item"), [
      { command: "snooze_item", args: { id: ID, until: utc("2024-06-20 14:30") } },
    ]);
    assert.equal(sheet().hidden, true);
    assert.deepEqual([dateField().value, field().value], ["", ""]);
    assert.equal(store.get("snoozeItemId"), null);
    assert.deepEqual(toasts(), [{ text: T.RESCHEDULED, type: "success", action: T.UNDO, leaving: false }]);
    assert.equal(refreshes, 1);
  });

  test("an empty chosen time starts on today's local date, at least half an hour ahead", (t) => {
    freeze(t, "2024-06-12 20:59");
    showSnoozeSheet(ID, "snooze");
    assert.deepEqual([dateField().value, field().value], ["2024-06-12", formatClock("21:30")]);
  });

  test("a chosen time already past is sent only when the user says so", async (t) => {
    freeze(t);
    const asked = answerDialogs(() => false);
    const sent = answerCommands();
    showSnoozeSheet(ID, "snooze");
    choose("2024-06-12", "9:00 am");
    click(document.getElementById("btn-snooze-custom"));
    await settle();
    await settle();
    assert.equal(asked.length, 1);
    assert.deepEqual(sent, []);
    assert.equal(sheet().hidden, false);
  });

  // date, time
  for (const [date, time] of [["", ""], ["2024-06-20", ""], ["", "14:30"], ["2024-06-20", "soon"]]) {
    test(`Confirm with the date "${date}" and the time "${time}" asks for both and sends nothing`, async (t) => {
      freeze(t);
      const sent = answerCommands();
      showSnoozeSheet(ID, "snooze");
      choose(date, time);
      click(document.getElementById("btn-snooze-custom"));
      await settle();
      assert.deepEqual(sent, []);
      assert.deepEqual(toasts(), [{ text: T.NO_TIME, type: "error", action: null, leaving: false }]);
      assert.equal(sheet().hidden, false);
    });
  }

  test("the time field words a typed time in the page's clock style when it is left", () => {
    field().value = "21:05";
    field().dispatchEvent(new window.Event("change", { bubbles: true }));
    assert.equal(field().value, formatClock("21:05"));
    assert.equal(field().placeholder, formatClock("09:00"));
  });

  test("a failed Confirm keeps the sheet and the field as they were", async (t) => {
    freeze(t);
    quietErrors(t);
    answerCommands({ snooze_item: new Error("disk full") });
    showSnoozeSheet(ID, "snooze");
    choose("2024-06-20", "14:30");
    click(document.getElementById("btn-snooze-custom"));
    await settle();
    assert.deepEqual(toasts(), [{ text: T.SCHEDULE_FAILED, type: "error", action: null, leaving: false }]);
    assert.deepEqual([dateField().value, field().value], ["2024-06-20", "14:30"]);
    assert.equal(sheet().hidden, false);
    assert.equal(refreshes, 0);
  });
});

describe("closing", () => {
  // what is clicked
  const CLOSERS = [
    ["the close button", () => document.getElementById("snooze-modal-close").querySelector("svg")],
    ["the overlay outside the dialog", () => sheet()],
  ];
  for (const [name, target] of CLOSERS) {
    test(`${name} hides the sheet and forgets the item, keeping the mode`, (t) => {
      freeze(t);
      const sent = answerCommands();
      showSnoozeSheet(ID, "reschedule");
      click(target());
      assert.equal(sheet().hidden, true);
      assert.equal(store.get("snoozeItemId"), null);
      assert.equal(store.get("snoozeMode"), "reschedule");
      assert.deepEqual(sent, []);
    });
  }

  test("a click inside the dialog, away from its buttons, keeps it open", (t) => {
    freeze(t);
    showSnoozeSheet(ID, "snooze");
    click(document.querySelector("#snooze-modal .modal-header"));
    assert.equal(sheet().hidden, false);
    assert.equal(store.get("snoozeItemId"), ID);
  });

  test("Escape only hides the sheet", (t) => {
    freeze(t);
    showSnoozeSheet(ID, "snooze");
    choose("2024-06-20", "14:30");
    press("Escape", field());
    assert.equal(sheet().hidden, true);
    assert.equal(store.get("snoozeItemId"), ID);
    assert.equal(store.get("snoozeMode"), "snooze");
    assert.deepEqual([dateField().value, field().value], ["2024-06-20", "14:30"]);
  });
});

describe("where the sheet starts", () => {
  // snooze_default as stored, the mode, the preset the focus starts on
  const ROWS = [
    ["tomorrow", "snooze", "tomorrow"],
    ["next_week", "snooze", "next_week"],
    // A default the sheet has no preset for starts on the one a snooze without a choice uses.
    ["someday", "snooze", "1_hour"],
    [undefined, "snooze", "1_hour"],
    // Rescheduling is a choice made afresh: the first preset.
    ["tomorrow", "reschedule", "30_min"],
  ];
  for (const [stored, mode, expected] of ROWS) {
    test(`with ${String(stored)} a ${mode} starts on ${expected}`, (t) => {
      freeze(t);
      const saved = store.get("settings");
      store.set("settings", stored === undefined ? {} : { snooze_default: stored });
      t.after(() => store.set("settings", saved));
      showSnoozeSheet(ID, mode);
      assert.equal(document.activeElement, preset(expected));
    });
  }

  test("Enter on the start snoozes by the user's default", async (t) => {
    freeze(t);
    const saved = store.get("settings");
    store.set("settings", { snooze_default: "tomorrow" });
    t.after(() => store.set("settings", saved));
    const sent = answerCommands();
    showSnoozeSheet(ID, "snooze");
    // Enter on a focused button is its click.
    document.activeElement.click();
    await settle();
    const snoozes = sent.filter((request) => request.command === "snooze_item");
    assert.deepEqual(snoozes.map((request) => request.args.until), [resolveSchedule("tomorrow")]);
  });
});
