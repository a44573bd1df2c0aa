// The Inbox and Someday views: which items each keeps, the Inbox's split at
// 24 hours and its headings, Someday's groups and their order, the empty
// states and the read failures.
/* global document */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { local, mockClock, utc } = await import("./support/clock.js");
const { answerCommands, click, commandNames, installPage, makeItem, placeMainParts, serve, toasts } = await import("./support/page.js");
const { removeFakeShell } = await import("./support/fake-shell.js");

await installPage({ body: `<div id="inbox-content"></div><div id="someday-content"></div>` });
const { renderInbox, splitByAge } = await import("../../web/components/inbox.js");
const { groupOf, renderSomeday } = await import("../../web/components/someday.js");
const { store } = await import("../../web/store.js");
const { initToasts } = await import("../../web/components/toast.js");
initToasts(...placeMainParts("toast-container"));
const { initInspector } = await import("../../web/components/inspector.js");
const { appState } = await import("../../web/state.js");
const [drawer] = placeMainParts("inspector-panel");
initInspector(drawer, { bus: appState });

const NOW = "2024-06-12 15:00";
const DAY_MS = 24 * 3_600_000;
const ago = (ms) => new Date(local(NOW).getTime() - ms).toISOString();

beforeEach(() => {
  removeFakeShell();
  for (const id of ["inbox-content", "someday-content", "toast-container"]) document.getElementById(id).replaceChildren();
  store.set("items", []);
});

const ids = (root) => [...root.querySelectorAll(".item-card")].map((card) => card.dataset.id);
const inbox = () => document.getElementById("inbox-content");
const someday = () => document.getElementById("someday-content");

// ---- Inbox ----------------------------------------------------------------

// Someday's button brings up something saved, picked at random.
describe("Rediscover Something", () => {
  test("opens the drawer on a Someday item beside its card, another one on the next press", async () => {
    const items = [
      makeItem({ id: "a", title: "Alpha", category: "someday" }),
      makeItem({ id: "b", title: "Beta", category: "someday" }),
    ];
    serve(items);
    await renderSomeday();
    const picks = [];
    for (let press = 0; press < 4; press += 1) {
      click(document.getElementById("someday-rediscover"));
      const shown = document.getElementById("inspector-item-title").value;
      const marked = [...someday().querySelectorAll(".item-card.inspector-active")].map((card) => card.dataset.id);
      assert.ok(drawer.classList.contains("open"));
      assert.deepEqual(marked, [items.find((item) => item.title === shown).id]);
      picks.push(marked[0]);
    }
    for (let i = 1; i < picks.length; i += 1) assert.notEqual(picks[i], picks[i - 1], "never the same twice in a row");
  });
});

describe("Inbox", () => {
  test("an item exactly a day old is recent; a millisecond older needs a decision; a future one is recent", (t) => {
    mockClock(t)(NOW);
    const items = [
      makeItem({ id: "day", created_at: ago(DAY_MS) }),
      makeItem({ id: "older", created_at: ago(DAY_MS + 1) }),
      makeItem({ id: "future", created_at: ago(-60_000) }),
    ];
    const { needsDecision, recentlyAdded } = splitByAge(items, Date.now());
    assert.deepEqual(needsDecision.map((item) => item.id), ["older"]);
    assert.deepEqual(recentlyAdded.map((item) => item.id), ["future", "day"], "newest first");
  });

  // ages of the items in hours, the headings shown in order, and the ids in each visible section
  const ROWS = [
    ["both kinds", [30, 2, 50, 1], ["NEEDS A DECISION", "RECENTLY ADDED"], [["h30", "h50"], ["h1", "h2"]]],
    ["only old ones", [30, 50], ["UNSCHEDULED"], [["h30", "h50"]]],
    ["only new ones", [5, 1], ["UNSCHEDULED"], [["h1", "h5"]]],
  ];
  for (const [what, ages, headings, sections] of ROWS) {
    test(`with ${what} the headings read ${headings.join(", ")}`, async (t) => {
      mockClock(t)(NOW);
      serve(ages.map((hours) => makeItem({ id: `h${hours}`, title: `${hours} hours`, created_at: ago(hours * 3_600_000) })));
      await renderInbox();
      const shown = [...inbox().querySelectorAll("section")].filter((node) => !node.hidden);
      assert.deepEqual(shown.map((node) => node.querySelector("h2").textContent), headings);
      assert.deepEqual(shown.map(ids), sections);
      assert.equal(inbox().querySelector(".page-title"), null, "the top bar alone names the view");
      assert.equal(inbox().querySelector(".page-subtitle").textContent, "Things you've put away but haven't scheduled.");
    });
  }

  test("keeps only inbox items, publishes them, and draws them as ordinary cards", async (t) => {
    mockClock(t)(NOW);
    const mine = makeItem({ id: "mine", created_at: ago(1000) });
    serve([
      mine,
      makeItem({ id: "done", status: "done", created_at: ago(1000) }),
      makeItem({ id: "deleted", status: "deleted", created_at: ago(1000) }),
      makeItem({ id: "timed", status: "scheduled", scheduled_at: utc("2024-06-20 09:00"), created_at: ago(1000) }),
      makeItem({ id: "put-aside", category: "someday", created_at: ago(1000) }),
    ]);
    await renderInbox();
    assert.deepEqual(ids(inbox()), ["mine"]);
    assert.deepEqual(store.get("items"), [mine]);
    assert.ok(inbox().querySelector(".item-card .action-snooze"), "ordinary mode offers Snooze");
  });

  test("with nothing left it draws its empty state with an Add button", async () => {
    serve([makeItem({ status: "done" })]);
    await renderInbox();
    const empty = inbox().querySelector(".empty-state");
    assert.equal(empty.querySelector(".empty-title").textContent, "Inbox zero.");
    assert.equal(empty.querySelector(".empty-sub").textContent, "Everything you've added has a place.");
    assert.equal(empty.querySelector("button").textContent, "Add Something");
    assert.ok(empty.querySelector("svg"));
  });
});

// ---- Someday ----------------------------------------------------------------

describe("Someday", () => {
  // category, group
  const GROUPS = [
    ["watch", "WATCH"],
    ["Read", "READ"],
    ["visit", "VISIT"],
    ["someday", "OTHER"],
    ["do", "OTHER"],
    ["", "OTHER"],
    [null, "OTHER"],
    ["other", "OTHER"],
  ];
  for (const [category, group] of GROUPS) {
    test(`category ${JSON.stringify(category)} is listed under ${group}`, () => {
      assert.equal(groupOf(makeItem({ category })), group);
    });
  }

  // An item put away with the Someday choice is listed by what its source is.
  // source, item type, group
  const PUT_AWAY = [
    ["https://www.YouTube.com/watch?v=abc", "url", "WATCH"],
    ["https://youtu.be/abc", "url", "WATCH"],
    ["https://vimeo.com/1234", "url", "WATCH"],
    ["https://example.org/long-read/article", "url", "VISIT"],
    ["HTTPS://example.org/", "file", "VISIT"],
    ["/home/ana/Books/Deep Work.epub", "file", "READ"],
    ["/home/ana/Papers/paper.PDF", "document", "READ"],
    ["/home/ana/notes.md", "file", "READ"],
    ["/home/ana/Videos/talk.mkv", "video", "WATCH"],
    ["/home/ana/Downloads/youtube.com-clip.bin", "file", "WATCH"],
    ["/home/ana/Design/poster.psd", "file", "OTHER"],
    ["/home/ana/Projects/garden.sketch", "folder", "OTHER"],
    ["/home/ana/Sheets/budget.xlsx", "document", "OTHER"],
    ["/home/ana/.bashrc", "file", "OTHER"],
    [null, "task", "OTHER"],
  ];
  for (const [source, itemType, group] of PUT_AWAY) {
    test(`a Someday item from ${JSON.stringify(source)} is listed under ${group}`, () => {
      assert.equal(groupOf(makeItem({ category: "someday", source_path: source, item_type: itemType })), group);
    });
  }

  test("shows only the groups that hold items, in the fixed order, keeping the read's order inside each", async () => {
    const items = [
      makeItem({ id: "o1", status: "someday", category: "do" }),
      makeItem({ id: "r1", status: "someday", category: "read" }),
      makeItem({ id: "o2", category: "someday" }),
      makeItem({ id: "r2", status: "someday", category: "read" }),
      makeItem({ id: "not-mine", category: "read" }),
    ];
    serve(items);
    await renderSomeday();
    const cells = [...someday().querySelectorAll("#someday-grid > .someday-category")];
    assert.deepEqual(cells.map((cell) => cell.querySelector("h2").textContent), ["READ", "OTHER"]);
    assert.deepEqual(cells.map(ids), [["r1", "r2"], ["o1", "o2"]]);
    assert.deepEqual(store.get("items").map((item) => item.id), ["o1", "r1", "o2", "r2"]);
    assert.ok(cells.every((cell) => cell.querySelector('[data-density="compact"] > .item-card')), "compact columns");
    assert.equal(someday().querySelector(".page-subtitle").textContent, "4 things saved without a deadline.");
  });

  test("one item still reads \"things\"", async () => {
    serve([makeItem({ status: "someday", category: "watch" })]);
    await renderSomeday();
    assert.equal(someday().querySelector(".page-subtitle").textContent, "1 thing saved without a deadline.");
  });

  test("with nothing left it draws its empty state, without a button", async () => {
    serve([]);
    await renderSomeday();
    const empty = someday().querySelector(".empty-state");
    assert.equal(empty.querySelector(".empty-title").textContent, "Nothing for someday.");
    assert.equal(empty.querySelector(".empty-sub").textContent, "Save articles, videos, ideas — things without deadlines.");
    assert.equal(empty.querySelector("button"), null);
  });
});

// ---- Both ----------------------------------------------------------------------

describe("a failed read", () => {
  const ROWS = [
    ["Inbox", renderInbox, inbox, "Failed to load inbox items:", "Failed to load Inbox items."],
    ["Someday", renderSomeday, someday, "Failed to load someday items:", "Failed to load Someday items."],
  ];
  for (const [name, render, container, logged, shown] of ROWS) {
    test(`replaces the ${name} with its failure line, logs it, and shows no toast`, async (t) => {
      const errors = t.mock.method(console, "error", () => {});
      container().append(document.createElement("p"));
      const sent = answerCommands({ get_items: new Error("Failed to query items: disk I/O error") });
      await render();
      assert.deepEqual(commandNames(sent), ["get_items"]);
      assert.equal(container().children.length, 1);
      assert.equal(container().querySelector(".empty-state > .empty-title").textContent, shown);
      assert.equal(container().querySelector(".empty-state").children.length, 1);
      assert.equal(errors.mock.calls[0].arguments[0], logged);
      assert.deepEqual(toasts(), []);
    });
  }
});
