// The Today and Upcoming views: Today's three groups around "now" and the
// group of what was finished today, ordering by return time against
// Upcoming's order of the read, Upcoming's strip and date groups, the time
// labels, the empty states, redrawing in one step and the read failures.
/* global document */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { NEEDS_EN_US, local, mockClock, utc } = await import("./support/clock.js");
const { answerCommands, click, commandNames, installPage, makeItem, placeMainParts, serve, settle, toasts } =
  await import("./support/page.js");
const { holdBack, removeFakeShell } = await import("./support/fake-shell.js");

// Upcoming's empty state presses the sidebar's add button, whatever it does.
await installPage({
  body: `<button id="sidebar-add-btn" type="button"></button>
         <div id="today-content"></div><div id="upcoming-content"></div>`,
});
const { renderToday } = await import("../../web/components/today.js");
const { renderUpcoming } = await import("../../web/components/upcoming.js");
const { store } = await import("../../web/store.js");
const { initToasts } = await import("../../web/components/toast.js");
initToasts(...placeMainParts("toast-container"));

// The views' own texts.
const T = Object.freeze({
  TITLE: "Today",
  OVERDUE: "OVERDUE",
  WAITING_NOW: "WAITING NOW",
  LATER_TODAY: "LATER TODAY",
  DONE_TODAY: "DONE TODAY",
  ONE_THING: "1 thing needs your attention.",
  ZERO_THINGS: "0 things need your attention.",
  TODAY_EMPTY_TITLE: "Nothing for today.",
  TODAY_EMPTY_SUB: "Enjoy your free time, or add something for later.",
  UPCOMING_SUBTITLE: "Everything Future You is waiting for.",
  TOMORROW: "Tomorrow",
  THIS_WEEK: "This Week",
  NEXT_WEEK: "Next Week",
  LATER: "Later",
  UPCOMING_EMPTY_TITLE: "NOTHING IS WAITING AHEAD.",
  UPCOMING_EMPTY_SUB: "Schedule something now and Quorvel will bring it back when it matters.",
  ADD_SOMETHING: "+ ADD SOMETHING",
  TODAY_FAILED_LOG: "Failed to load today items:",
  TODAY_FAILED: "Failed to load Today items.",
  UPCOMING_FAILED_LOG: "Failed to load upcoming items:",
  UPCOMING_FAILED: "Failed to load Upcoming items.",
});

// Wednesday 12 June 2024; Thursday is tomorrow, Sunday 16 ends this week.
const NOW = "2024-06-12 15:00";
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const fromNow = (ms) => new Date(local(NOW).getTime() + ms).toISOString();

beforeEach(() => {
  removeFakeShell();
  for (const id of ["today-content", "upcoming-content", "toast-container"]) document.getElementById(id).replaceChildren();
  store.set("items", []);
});

const scheduled = (id, at, fields = {}) => makeItem({ id, title: id, status: "scheduled", scheduled_at: at, ...fields });
const finished = (id, at) => makeItem({ id, title: id, status: "done", completed_at: at });

const today = () => document.getElementById("today-content");
const upcoming = () => document.getElementById("upcoming-content");
const groups = (root) => [...root.querySelectorAll(".upcoming-timeline > .timeline-group")];
const marker = (group) => group.querySelector(".timeline-marker").textContent;
const entries = (group) => [...group.querySelectorAll(".timeline-items > .timeline-entry")];
const ids = (group) => entries(group).map((entry) => entry.querySelector(".item-card").dataset.id);
// A label's lines (the day, when not today, then the clock time) joined by a blank.
const labels = (group) =>
  entries(group).map((entry) => {
    const label = entry.querySelector(".timeline-time");
    return label ? [...label.children].map((line) => line.textContent).join(" ") : null;
  });
const groupOfCard = (root, id) => root.querySelector(`.item-card[data-id="${id}"]`)?.closest(".timeline-group");

// ---- Today ------------------------------------------------------------------

describe("Today", () => {
  // item, return time, group
  const PLACES = [
    ["exactly now", fromNow(0), T.WAITING_NOW],
    ["a minute ahead", fromNow(MINUTE), T.LATER_TODAY],
    ["23 h 59 min ago, yesterday", fromNow(-(DAY - MINUTE)), T.WAITING_NOW],
    ["exactly 24 h ago", fromNow(-DAY), T.WAITING_NOW],
    ["24 h and 1 ms ago", fromNow(-DAY - 1), T.OVERDUE],
    ["a week ago", fromNow(-7 * DAY), T.OVERDUE],
  ];

  test("puts each item in its group around one reading of now", async (t) => {
    mockClock(t)(NOW);
    serve(PLACES.map(([what, at]) => scheduled(what, at)));
    await renderToday();
    for (const [what, , group] of PLACES) {
      assert.equal(groupOfCard(today(), what)?.dataset.group, group, what);
    }
    const [overdue, waiting, later] = groups(today());
    assert.deepEqual([overdue, waiting, later].map(marker), [T.OVERDUE, T.WAITING_NOW, T.LATER_TODAY]);
    assert.deepEqual(groups(today()).map((group) => group.classList.contains("timeline-danger")), [true, false, false]);
    assert.ok(entries(overdue).concat(entries(waiting)).every((entry) => entry.dataset.density === "rich"));
    assert.ok(entries(later).every((entry) => entry.classList.contains("timeline-plain") && !entry.dataset.density));
    assert.ok(today().querySelector(".item-card .action-done"), "ordinary cards");
  });

  test("a group without items draws neither marker nor dot", async (t) => {
    mockClock(t)(NOW);
    serve([scheduled("later", fromNow(HOUR))]);
    await renderToday();
    assert.deepEqual(groups(today()).map(marker), [T.LATER_TODAY]);
    assert.equal(today().querySelectorAll(".timeline-marker, .timeline-dot").length, 2);
  });

  test("places, orders and labels by return time: the snooze time over the scheduled one, ties in read order", async (t) => {
    mockClock(t)(NOW);
    serve([
      scheduled("a", utc("2024-06-12 18:00")),
      scheduled("snoozed", utc("2024-06-05 09:00"), { snoozed_until: utc("2024-06-12 19:00") }),
      scheduled("b", utc("2024-06-12 16:00")),
      scheduled("c", utc("2024-06-12 16:00")),
    ]);
    await renderToday();
    const [later] = groups(today());
    assert.equal(marker(later), T.LATER_TODAY);
    assert.deepEqual(ids(later), ["b", "c", "a", "snoozed"]);
  });

  test("a label is the clock time, under the day when that is not today: a week overdue says so", { skip: NEEDS_EN_US }, async (t) => {
    mockClock(t)(NOW);
    serve([
      scheduled("old", utc("2024-06-05 09:05")),
      scheduled("snoozed", utc("2024-06-05 09:00"), { snoozed_until: utc("2024-06-12 19:00") }),
    ]);
    await renderToday();
    const [overdue, later] = groups(today());
    assert.deepEqual(labels(overdue).map((text) => text.replace(/\s/g, " ")), ["7 days ago 9:05 AM"]);
    assert.deepEqual(labels(later).map((text) => text.replace(/\s/g, " ")), ["7:00 PM"]);
  });

  test("the header names the day and counts the waiting items, \"things\" even for one", async (t) => {
    mockClock(t)(NOW);
    const mine = scheduled("mine", fromNow(-HOUR));
    serve([mine, scheduled("next-week", utc("2024-06-18 09:00")), finished("done", fromNow(-HOUR))]);
    await renderToday();
    assert.equal(today().querySelector(".page-title"), null, "the top bar alone names the view");
    assert.equal(today().querySelector(".page-subtitle").textContent, T.ONE_THING);
    assert.deepEqual(store.get("items"), [mine]);
  });

  test("the date line is the long local date", { skip: NEEDS_EN_US }, async (t) => {
    mockClock(t)("2024-06-12 23:30");
    serve([scheduled("mine", fromNow(0))]);
    await renderToday();
    assert.equal(today().querySelector(".today-date").textContent, "Wednesday, June 12");
  });

  test("DONE TODAY lists what was finished on today's local date, latest first, last and outside the count", async (t) => {
    mockClock(t)(NOW);
    serve([
      finished("morning", utc("2024-06-12 10:00")),
      scheduled("waiting", fromNow(-HOUR)),
      finished("afternoon", utc("2024-06-12 14:00")),
      // Late yesterday evening is already today's date in UTC.
      finished("yesterday-late", utc("2024-06-11 23:30")),
      makeItem({ id: "restored", status: "inbox", completed_at: utc("2024-06-12 11:00") }),
      finished("never-stamped", null),
    ]);
    await renderToday();
    const drawn = groups(today());
    assert.deepEqual(drawn.map(marker), [T.WAITING_NOW, T.DONE_TODAY]);
    const done = drawn[1];
    assert.deepEqual(ids(done), ["afternoon", "morning"]);
    assert.ok(!done.classList.contains("timeline-danger"));
    assert.ok(entries(done).every((entry) => entry.classList.contains("timeline-plain")));
    for (const card of done.querySelectorAll(".item-card")) {
      assert.ok(card.classList.contains("completed"));
      assert.ok(card.querySelector(".item-checkbox.checked"));
      assert.ok(card.querySelector(".action-restore") && !card.querySelector(".action-done"));
    }
    assert.equal(today().querySelector(".page-subtitle").textContent, T.ONE_THING);
  });

  test("DONE TODAY labels show when each item was finished", { skip: NEEDS_EN_US }, async (t) => {
    mockClock(t)(NOW);
    serve([finished("morning", utc("2024-06-12 10:00")), finished("afternoon", utc("2024-06-12 14:05"))]);
    await renderToday();
    const [done] = groups(today());
    assert.deepEqual(labels(done).map((text) => text.replace(/\s/g, " ")), ["2:05 PM", "10:00 AM"]);
  });

  test("with only finished items it says there is nothing for today above the DONE TODAY group", async (t) => {
    mockClock(t)(NOW);
    serve([finished("done", fromNow(-HOUR))]);
    await renderToday();
    const empty = today().querySelector(".empty-state");
    assert.equal(empty?.querySelector(".empty-title").textContent, T.TODAY_EMPTY_TITLE);
    assert.ok(!today().textContent.includes(T.ZERO_THINGS));
    assert.deepEqual(groups(today()).map(marker), [T.DONE_TODAY]);
    assert.ok(empty.compareDocumentPosition(groups(today())[0]) & 4, "the empty state comes first");
  });

  test("with nothing for today and nothing finished today it draws its empty state alone", async (t) => {
    mockClock(t)(NOW);
    serve([makeItem({ id: "inbox" }), finished("old", utc("2024-06-11 12:00")), scheduled("soon", utc("2024-06-13 09:00"))]);
    await renderToday();
    assert.equal(today().children.length, 1);
    const empty = today().querySelector(".empty-state");
    assert.equal(empty.querySelector(".empty-title").textContent, T.TODAY_EMPTY_TITLE);
    assert.equal(empty.querySelector(".empty-sub").textContent, T.TODAY_EMPTY_SUB);
    assert.ok(empty.querySelector("svg"));
    assert.equal(empty.querySelector("button"), null);
    assert.equal(today().querySelector(".today-date, .page-subtitle"), null);
  });
});

// ---- Upcoming ---------------------------------------------------------------

describe("Upcoming", () => {
  const TOMORROW = utc("2024-06-13 09:00");
  const THIS_WEEK = utc("2024-06-15 10:00");
  const NEXT_WEEK = utc("2024-06-17 09:00");
  const LATER = utc("2024-07-20 09:00");
  const counters = () =>
    [...upcoming().querySelectorAll(".summary-strip > .summary-counter")].map((counter) => [
      counter.querySelector(".summary-label").textContent,
      counter.querySelector(".summary-value").textContent,
    ]);

  test("with items only next week the strip reads 0, 0, N, 0 and only that group is drawn, earliest first", async (t) => {
    mockClock(t)(NOW);
    serve([
      scheduled("tuesday", utc("2024-06-18 09:00")),
      scheduled("monday", NEXT_WEEK),
      scheduled("today", fromNow(HOUR)),
      finished("done", fromNow(-HOUR)),
    ]);
    await renderUpcoming();
    assert.equal(upcoming().querySelector(".page-subtitle").textContent, T.UPCOMING_SUBTITLE);
    assert.deepEqual(counters(), [[T.TOMORROW, "0"], [T.THIS_WEEK, "0"], [T.NEXT_WEEK, "2"], [T.LATER, "0"]]);
    const drawn = groups(upcoming());
    assert.deepEqual(drawn.map(marker), [T.NEXT_WEEK.toUpperCase()]);
    assert.deepEqual(ids(drawn[0]), ["monday", "tuesday"], "by when they come back, not by the read's order");
    assert.ok(entries(drawn[0]).every((entry) => entry.classList.contains("timeline-plain")));
    assert.deepEqual(new Set(store.get("items").map((item) => item.id)), new Set(["tuesday", "monday"]));
  });

  test("draws the groups in date order whatever the read's order, and places a snoozed item by its snooze time", async (t) => {
    mockClock(t)(NOW);
    serve([
      scheduled("later", LATER),
      scheduled("snoozed-to-tomorrow", NEXT_WEEK, { snoozed_until: TOMORROW }),
      scheduled("next-week", NEXT_WEEK),
      scheduled("this-week", THIS_WEEK),
    ]);
    await renderUpcoming();
    const drawn = groups(upcoming());
    assert.deepEqual(drawn.map(marker), [T.TOMORROW, T.THIS_WEEK, T.NEXT_WEEK, T.LATER].map((name) => name.toUpperCase()));
    assert.deepEqual(drawn.map(ids), [["snoozed-to-tomorrow"], ["this-week"], ["next-week"], ["later"]]);
    assert.deepEqual(counters().map(([, value]) => value), ["1", "1", "1", "1"]);
  });

  test("a card has a time label only when its item has a scheduled time; the label shows the return time", { skip: NEEDS_EN_US }, async (t) => {
    mockClock(t)(NOW);
    serve([
      scheduled("snoozed", NEXT_WEEK, { snoozed_until: utc("2024-06-13 08:30") }),
      makeItem({ id: "only-snoozed", snoozed_until: utc("2024-06-13 10:00") }),
    ]);
    await renderUpcoming();
    const [tomorrow] = groups(upcoming());
    assert.deepEqual(ids(tomorrow), ["snoozed", "only-snoozed"]);
    assert.deepEqual(labels(tomorrow).map((text) => text?.replace(/\s/g, " ") ?? null), ["Tomorrow 8:30 AM", null]);
  });

  test("with nothing ahead it draws its empty state, whose button works as the sidebar's add button", async (t) => {
    mockClock(t)(NOW);
    serve([scheduled("today", fromNow(HOUR))]);
    await renderUpcoming();
    assert.equal(upcoming().children.length, 1);
    const empty = upcoming().querySelector(".empty-state");
    assert.equal(empty.querySelector(".empty-title").textContent, T.UPCOMING_EMPTY_TITLE);
    assert.equal(empty.querySelector(".empty-sub").textContent, T.UPCOMING_EMPTY_SUB);
    assert.ok(empty.querySelector("svg"));
    const button = empty.querySelector("button.btn-primary");
    assert.equal(button.textContent, T.ADD_SOMETHING);
    let sidebarClicks = 0;
    document.getElementById("sidebar-add-btn").addEventListener("click", () => (sidebarClicks += 1), { once: true });
    click(button);
    assert.equal(sidebarClicks, 1);
  });
});

// ---- Both ----------------------------------------------------------------------

describe("a redraw", () => {
  // Today reads its own items and what was finished today.
  const ROWS = [
    ["Today", renderToday, today, ["today", "done_today"]],
    ["Upcoming", renderUpcoming, upcoming, ["upcoming"]],
  ];
  for (const [name, render, container, views] of ROWS) {
    test(`keeps ${name}'s content until the reads answer, then replaces it in one step`, async () => {
      const shown = document.createElement("p");
      container().append(shown);
      const sent = serve([]);
      const held = holdBack("get_items");
      const drawing = render();
      await settle();
      assert.deepEqual([...container().children], [shown]);
      assert.deepEqual(sent.map((r) => r.args.view), views, "only the view's own lists are read");
      for (const release of held.slice(0, -1)) release();
      await settle();
      assert.deepEqual([...container().children], [shown], "nothing drawn before the last answer");
      held.at(-1)();
      await drawing;
      assert.equal(shown.isConnected, false);
      assert.deepEqual([...container().children].map((node) => node.className), ["empty-state"]);
    });
  }
});

describe("a failed read", () => {
  const ROWS = [
    ["Today", renderToday, today, T.TODAY_FAILED_LOG, T.TODAY_FAILED, 2],
    ["Upcoming", renderUpcoming, upcoming, T.UPCOMING_FAILED_LOG, T.UPCOMING_FAILED, 1],
  ];
  for (const [name, render, container, logged, shown, reads] of ROWS) {
    test(`replaces ${name} with its failure line, logs it, and shows no toast`, async (t) => {
      const errors = t.mock.method(console, "error", () => {});
      container().append(document.createElement("p"));
      const sent = answerCommands({ get_items: new Error("Failed to query items: disk I/O error") });
      await render();
      assert.deepEqual(commandNames(sent), Array(reads).fill("get_items"));
      assert.equal(container().children.length, 1);
      const block = container().querySelector(".empty-state");
      assert.equal(block.children.length, 1);
      assert.equal(block.querySelector(".empty-title").textContent, shown);
      assert.equal(errors.mock.calls[0].arguments[0], logged);
      assert.deepEqual(toasts(), []);
    });
  }
});
