// The calendar under a date field: its weeks begin on the page's first
// weekday, it opens on the field's month (instead of the web view's own
// calendar), a day chosen by pointer or keyboard fills the field as typing
// does, and Escape or a press elsewhere closes it and nothing else.
/* global window, document -- the jsdom page installed by installPage */
process.env.TZ = "Europe/Berlin";

const assert = (await import("node:assert/strict")).default;
const { afterEach, beforeEach, describe, test } = await import("node:test");
const { mockClock } = await import("./support/clock.js");
const { click, installPage, press } = await import("./support/page.js");

await installPage({
  body: `<div class="modal"><input id="date" type="date"><input id="other" type="text"></div>`,
});
const { initDatePicker, isDatePickerOpen, monthGrid, weekdayHeadings } = await import(
  "../../web/components/date-picker.js"
);
const { localDateString } = await import("../../web/utils/date-utils.js");
const { followSettings } = await import("../../web/utils/time-style.js");

const field = () => document.getElementById("date");
const calendar = () => document.querySelector(".modal .date-picker");
const headings = () => [...calendar().querySelectorAll(".date-picker-weekday")].map((node) => node.textContent);
const days = () => [...calendar().querySelectorAll(".date-picker-day")];
const focusedDay = () => document.activeElement?.dataset.date ?? null;
const pointerDown = (target) => {
  const event = new window.MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
  target.dispatchEvent(event);
  return event;
};

initDatePicker(field());
initDatePicker(field()); // a second call wires nothing twice

let changes = [];
field().addEventListener("change", () => changes.push(field().value));
beforeEach(() => {
  changes = [];
  field().value = "2024-06-12";
});
afterEach(() => {
  if (isDatePickerOpen()) press("Escape", calendar());
  followSettings({});
});

describe("the month's page", () => {
  // first weekday, the first and last day shown for June 2024 (1 June was a Saturday)
  const ROWS = [
    [1, "2024-05-27", "2024-07-07"],
    [0, "2024-05-26", "2024-07-06"],
    [6, "2024-06-01", "2024-07-12"],
  ];
  for (const [first, from, to] of ROWS) {
    test(`weeks from weekday ${first}`, () => {
      const grid = monthGrid(new Date(2024, 5, 1), first);
      assert.deepEqual([localDateString(grid[0]), localDateString(grid[41])], [from, to]);
      assert.equal(grid[0].getDay(), first);
    });
  }

  test("the headings run from the first weekday", { skip: !new Intl.DateTimeFormat().resolvedOptions().locale.startsWith("en") && "not an English locale" }, () => {
    assert.deepEqual(weekdayHeadings(1), ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);
    assert.deepEqual(weekdayHeadings(6), ["Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"]);
  });
});

describe("opening and choosing", () => {
  test("a press on the field opens the page's calendar on the field's month, weeks as chosen", () => {
    followSettings({ week_start: "saturday" });
    const event = pointerDown(field());
    assert.equal(event.defaultPrevented, true, "the web view's own calendar stays shut");
    assert.equal(document.activeElement, field());
    assert.equal(field().getAttribute("aria-expanded"), "true");
    assert.deepEqual(headings(), weekdayHeadings(6));
    assert.equal(days()[0].dataset.date, "2024-06-01");
    assert.deepEqual(
      days().filter((node) => node.classList.contains("selected")).map((node) => node.dataset.date),
      ["2024-06-12"],
    );
    // A second press closes it.
    pointerDown(field());
    assert.equal(calendar(), null);
  });

  test("a click on a day fills the field, says so as typing does, closes and keeps the focus", () => {
    pointerDown(field());
    click(days().find((node) => node.dataset.date === "2024-06-20"));
    assert.equal(field().value, "2024-06-20");
    assert.deepEqual(changes, ["2024-06-20"]);
    assert.equal(calendar(), null);
    assert.equal(document.activeElement, field());
  });

  test("the arrows page through months, keeping the day where the month has it", () => {
    field().value = "2024-01-31";
    pointerDown(field());
    click(calendar().querySelector(".date-picker-next"));
    assert.match(calendar().querySelector(".date-picker-title").textContent, /2024/);
    assert.equal(days().find((node) => node.tabIndex === 0).dataset.date, "2024-02-29");
    click(calendar().querySelector(".date-picker-previous"));
    click(calendar().querySelector(".date-picker-previous"));
    assert.equal(days().find((node) => node.tabIndex === 0).dataset.date, "2023-12-29");
    assert.equal(field().value, "2024-01-31", "paging chooses nothing");
  });

  test("an empty field opens on today", (t) => {
    mockClock(t)("2025-03-04 10:00");
    field().value = "";
    pointerDown(field());
    assert.deepEqual(
      days().filter((node) => node.classList.contains("today")).map((node) => node.dataset.date),
      ["2025-03-04"],
    );
  });
});

describe("keyboard", () => {
  test("Alt+Down opens on the field's day; arrows, Page keys, Home and End move; Enter chooses", () => {
    followSettings({ week_start: "monday" });
    field().focus();
    press("ArrowDown", field(), { altKey: true });
    assert.equal(focusedDay(), "2024-06-12");
    // key, the day it moves to
    const moves = [
      ["ArrowRight", "2024-06-13"],
      ["ArrowDown", "2024-06-20"],
      ["ArrowLeft", "2024-06-19"],
      ["ArrowUp", "2024-06-12"],
      ["Home", "2024-06-10"],
      ["End", "2024-06-16"],
      ["PageDown", "2024-07-16"],
      ["PageUp", "2024-06-16"],
      ["ArrowRight", "2024-06-17"],
    ];
    for (const [key, expected] of moves) {
      press(key, document.activeElement);
      assert.equal(focusedDay(), expected, key);
    }
    press("Enter", document.activeElement);
    assert.equal(field().value, "2024-06-17");
    assert.deepEqual(changes, ["2024-06-17"]);
    assert.equal(document.activeElement, field());
  });

  test("Escape closes the calendar only: the sheet around it does not hear it", () => {
    let heard = 0;
    const listener = (event) => event.key === "Escape" && (heard += 1);
    document.addEventListener("keydown", listener);
    try {
      field().focus();
      press("ArrowDown", field(), { altKey: true });
      press("Escape", document.activeElement);
      assert.equal(calendar(), null);
      assert.equal(document.activeElement, field());
      assert.equal(heard, 0);
      assert.equal(field().value, "2024-06-12");
      // Without a calendar, Escape is the sheet's again.
      press("Escape", field());
      assert.equal(heard, 1);
    } finally {
      document.removeEventListener("keydown", listener);
    }
  });

  test("a press elsewhere, or leaving the field, closes it without a choice", () => {
    pointerDown(field());
    pointerDown(document.getElementById("other"));
    assert.equal(calendar(), null);
    pointerDown(field());
    document.getElementById("other").focus();
    assert.equal(calendar(), null);
    assert.deepEqual(changes, []);
  });
});
