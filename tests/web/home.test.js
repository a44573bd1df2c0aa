// The Home dashboard: the greeting by hour and name, the summary tiles, the
// sections and their empty forms, the two ways out to other views, the drop
// zone's highlight, "Browse Files" handing a picked file to the schedule
// sheet, and a failed read leaving the page as it was.
/* global window, document, location -- the jsdom page installed by installPage */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { mockClock, utc } = await import("./support/clock.js");
const { answerCommands, click, commandNames, installPage, makeItem, placeMainParts, serve, settle } =
  await import("./support/page.js");
const { removeFakeShell } = await import("./support/fake-shell.js");

const dom = await installPage({ body: `<div id="home-dashboard-content"></div>` });
globalThis.location = dom.window.location;
const { renderHomeDashboard } = await import("../../web/components/home.js");
const { store } = await import("../../web/store.js");
const { appState } = await import("../../web/state.js");

// "Browse Files" hands over to the schedule sheet, handed its region, the
// store and the bus as the frame does.
{
  const { initScheduleSheet } = await import("../../web/components/schedule-sheet.js");
  initScheduleSheet(...placeMainParts("schedule-modal"), { store, bus: appState });
}

const NOW = "2024-06-12 15:00"; // a Wednesday afternoon

const home = () => document.getElementById("home-dashboard-content");
const sheet = () => document.getElementById("schedule-modal");
const ids = (root) => [...(root?.querySelectorAll(".item-card") ?? [])].map((card) => card.dataset.id);
const headings = () => [...home().querySelectorAll(".item-group-header")].map((node) => node.textContent);
const heading = () => home().querySelector(".home-greeting-title").textContent;
const tiles = () =>
  [...home().querySelectorAll(".home-tile")].map((tile) => ({
    label: tile.querySelector(".home-tile-label").textContent,
    count: tile.querySelector(".home-tile-count").textContent,
    icons: tile.querySelectorAll(".home-icon-box svg").length,
    more: tile.querySelector(".home-icon-more")?.textContent ?? null,
  }));

// Items of each view category as seen at NOW.
const today = (id, fields = {}) => makeItem({ id, status: "scheduled", scheduled_at: utc("2024-06-12 09:00"), ...fields });
const upcoming = (id, when) => makeItem({ id, status: "scheduled", scheduled_at: utc(when) });
const inbox = (id) => makeItem({ id });
const someday = (id) => makeItem({ id, status: "someday" });
// Node's warning about its mocked timers comes through console.error too.
const logged = (errors) =>
  errors.mock.calls.map((call) => call.arguments).filter(([first]) => !String(first).includes("ExperimentalWarning"));
const many = (make, count, prefix) => Array.from({ length: count }, (_, i) => make(`${prefix}${i + 1}`));

async function draw(t, items, at = NOW) {
  mockClock(t)(at);
  serve(items);
  await renderHomeDashboard();
}

beforeEach(() => {
  removeFakeShell();
  home().replaceChildren();
  sheet().hidden = true;
  store.set("settings", { user_name: "Ada" });
  store.set("pendingItems", null);
  store.set("items", []);
  location.hash = "";
});

describe("greeting", () => {
  // local time, greeting
  const HOURS = [
    ["2024-06-12 11:59", "Good morning"],
    ["2024-06-12 12:00", "Good afternoon"],
    ["2024-06-12 16:59", "Good afternoon"],
    ["2024-06-12 17:00", "Good evening"],
    ["2024-06-12 23:59", "Good evening"],
    ["2024-06-13 00:00", "Good morning"],
  ];
  for (const [at, greeting] of HOURS) {
    test(`at ${at.slice(11)} it reads "${greeting}"`, async (t) => {
      await draw(t, [], at);
      assert.equal(heading(), `${greeting}, Ada.`);
    });
  }

  // settings, heading
  const NAMES = [
    ["no user_name", {}, "Good afternoon, Friend."],
    ["an empty user_name", { user_name: "" }, "Good afternoon, Friend."],
    ["no settings read", undefined, "Good afternoon, Friend."],
    ["a name with markup", { user_name: '<img src=x onerror="boom()"> & <b>Bo</b>' }, 'Good afternoon, <img src=x onerror="boom()"> & <b>Bo</b>.'],
  ];
  for (const [what, settings, expected] of NAMES) {
    test(`with ${what} the heading reads ${JSON.stringify(expected)}`, async (t) => {
      store.set("settings", settings);
      await draw(t, []);
      assert.equal(heading(), expected);
      assert.equal(home().querySelector(".home-greeting-title").children.length, 0, "the name stays text");
    });
  }
});

describe("dashboard", () => {
  test("draws the tiles and every section from the counts and the first items of each category", async (t) => {
    const items = [
      today("t1"),
      upcoming("u-late", "2024-06-20 09:00"),
      inbox("i1"),
      someday("s1"),
      makeItem({ id: "put-aside", category: "someday" }),
      upcoming("u-soon", "2024-06-13 09:00"),
      inbox("i2"),
      makeItem({ id: "done", status: "done", scheduled_at: utc("2024-06-12 09:00") }),
      makeItem({ id: "deleted", status: "deleted" }),
      someday("s3"),
      someday("s4"),
      someday("s5"),
    ];
    const sent = serve(items);
    mockClock(t)(NOW);
    await renderHomeDashboard();

    assert.deepEqual(commandNames(sent), ["get_view_counts", "get_items", "get_items", "get_items", "get_items"]);
    assert.deepEqual(
      sent.filter((r) => r.command === "get_items").map((r) => r.args),
      [
        { view: "today", limit: 5, order: "changed" },
        { view: "inbox", limit: 3, order: "changed" },
        { view: "upcoming", limit: 4, order: "return" },
        { view: "someday", limit: 4, order: "changed" },
      ],
    );
    assert.equal(home().querySelector(".home-greeting-sub").textContent, "Here is what needs your attention.");
    assert.deepEqual(tiles(), [
      { label: "Returned Today", count: "1 Item", icons: 1, more: null },
      { label: "Waiting in Inbox", count: "2 Items", icons: 2, more: null },
    ]);
    assert.deepEqual(headings(), ["WAITING FOR YOU", "COMING UP", "QUICK DROP", "NEXT RETURN", "SOMEDAY (5)"]);
    assert.deepEqual(ids(document.getElementById("home-today-list")), ["t1"]);
    assert.deepEqual(ids(document.getElementById("home-upcoming-list")), ["u-soon", "u-late"]);
    assert.deepEqual(ids(document.getElementById("home-next-return")), ["u-soon"]);
    const bar = document.getElementById("home-someday-bar");
    assert.equal(bar.querySelectorAll(".home-icon-box svg").length, 4);
    assert.equal(bar.querySelector(".home-icon-more").textContent, "+1");
    assert.ok(home().querySelector("#home-today-list .item-card .action-snooze"), "ordinary cards");
    assert.equal(store.get("items").length, 0, "Home publishes no list");
  });

  // today items, icons in the first tile, the "+N" after them
  const ICONS = [
    [3, 3, null],
    [4, 3, "+1"],
  ];
  for (const [count, icons, more] of ICONS) {
    test(`${count} today items show ${icons} icons and ${more ?? 'no "+"'}`, async (t) => {
      await draw(t, many(today, count, "t"));
      const [first] = tiles();
      assert.equal(first.icons, icons);
      assert.equal(first.more, more);
    });
  }

  test("seven today items: the tile reads 7 Items and WAITING FOR YOU shows the first five in source order", async (t) => {
    // Source order is the read's, not the items' times.
    const items = many(today, 7, "t").map((item, i) => ({ ...item, scheduled_at: utc(`2024-06-12 0${9 - i}:00`) }));
    await draw(t, items);
    assert.equal(tiles()[0].count, "7 Items");
    assert.deepEqual(ids(document.getElementById("home-today-list")), ["t1", "t2", "t3", "t4", "t5"]);
    assert.equal(document.getElementById("home-today-list").dataset.density, "rich");
  });

  test("six upcoming items: COMING UP shows the four earliest, NEXT RETURN the earliest, and the button opens Upcoming", async (t) => {
    await draw(t, [
      upcoming("d15", "2024-06-15 09:00"),
      upcoming("d13", "2024-06-13 09:00"),
      upcoming("d20", "2024-06-20 09:00"),
      upcoming("d12", "2024-06-13 08:00"),
      upcoming("d14", "2024-06-14 09:00"),
      upcoming("d18", "2024-06-18 09:00"),
    ]);
    const list = document.getElementById("home-upcoming-list");
    assert.deepEqual(ids(list), ["d12", "d13", "d14", "d15"]);
    assert.equal(list.dataset.density, "compact");
    assert.deepEqual(ids(document.getElementById("home-next-return")), ["d12"]);
    const timeline = [...home().querySelectorAll("button")].find((node) => node.textContent === "View Full Timeline →");
    click(timeline);
    assert.equal(location.hash, "#upcoming");
  });

  test("a snoozed item comes up by its snooze, not by the time it was snoozed from", async (t) => {
    const snoozed = makeItem({
      id: "snoozed",
      status: "scheduled",
      scheduled_at: utc("2024-06-10 09:00"),
      snoozed_until: utc("2024-06-16 09:00"),
    });
    await draw(t, [snoozed, upcoming("d13", "2024-06-13 09:00")]);
    assert.deepEqual(ids(document.getElementById("home-upcoming-list")), ["d13", "snoozed"]);
    assert.deepEqual(ids(document.getElementById("home-next-return")), ["d13"]);
  });

  test("with nothing to show, each section says so, and the Someday bar still opens Someday", async (t) => {
    await draw(t, [makeItem({ id: "done", status: "done" })]);
    assert.deepEqual(tiles().map((tile) => [tile.count, tile.icons, tile.more]), [["0 Items", 0, null], ["0 Items", 0, null]]);
    assert.equal(home().querySelector(".home-empty-dashed").textContent, "Nothing returned for today.");
    assert.equal(home().querySelector(".home-empty-solid").textContent, "Your timeline is clear.");
    assert.equal(document.getElementById("home-upcoming-list"), null);
    assert.ok(![...home().querySelectorAll("button")].some((node) => node.textContent === "View Full Timeline →"), "no timeline button");
    assert.equal(document.getElementById("home-next-return").textContent, "Nothing scheduled");
    assert.equal(headings().at(-1), "SOMEDAY (0)");
    const bar = document.getElementById("home-someday-bar");
    assert.equal(bar.textContent, "Nothing saved for someday.");
    click(bar);
    assert.equal(location.hash, "#someday");
  });

  test("a failed read logs it and leaves the previous drawing on screen", async (t) => {
    await draw(t, [today("t1")]);
    const shown = [...home().childNodes];
    const errors = t.mock.method(console, "error", () => {});
    answerCommands({ get_items: new Error("disk I/O error") });
    await renderHomeDashboard();
    assert.deepEqual([...home().childNodes], shown);
    assert.deepEqual(ids(document.getElementById("home-today-list")), ["t1"]);
    assert.deepEqual(logged(errors), [["Failed to load home dashboard:", "disk I/O error"]]);
  });
});

describe("quick drop", () => {
  test("the zone is highlighted while something to add is dragged over it, not while over its own text", async (t) => {
    await draw(t, []);
    const zone = document.getElementById("home-drop-zone");
    assert.ok(zone.classList.contains("drop-zone"));
    const fire = (type, relatedTarget = null) => zone.dispatchEvent(new window.MouseEvent(type, { bubbles: true, relatedTarget }));
    const lit = () => zone.classList.contains("drag-over");
    fire("dragenter");
    fire("dragover");
    assert.ok(!lit(), "plain words, which the shell does not announce, are nothing to add");
    globalThis.__quorvelShell.receive("drag-over", { position: { x: 5, y: 5 } });
    t.after(() => globalThis.__quorvelShell.receive("drag-leave", null));
    fire("dragenter");
    assert.ok(lit());
    fire("dragleave", zone.querySelector("p"));
    assert.ok(lit(), "moving onto the zone's text is not leaving");
    fire("dragleave");
    assert.ok(!lit());
    fire("dragover");
    assert.ok(lit());
    fire("drop");
    assert.ok(!lit());
  });

  const EARLIER = [{ title: "earlier", item_type: "task", category: "do", source_path: "" }];
  // what happens, answers, commands sent, pending items afterwards (null: left as they were), whether logged
  const BROWSE = [
    ["a cancelled picker", { pick_file: null }, ["pick_file"], null, false],
    [
      "a picked file",
      {
        pick_file: "C:\\Docs\\Report.pdf",
        get_file_metadata_cmd: { file_name: "Report.pdf", file_extension: ".pdf", file_size: 2048 },
        detect_item_type_cmd: { item_type: "document", category: "read" },
      },
      ["pick_file", "get_file_metadata_cmd", "detect_item_type_cmd"],
      [{ title: "Report.pdf", item_type: "document", category: "read", source_path: "C:\\Docs\\Report.pdf" }],
      false,
    ],
    [
      "a picked file without a name",
      {
        pick_file: "C:/Users/ada\\Desktop\\plan.txt",
        get_file_metadata_cmd: { file_name: "", file_extension: ".txt", file_size: 5 },
        detect_item_type_cmd: { item_type: "document", category: "do" },
      },
      ["pick_file", "get_file_metadata_cmd", "detect_item_type_cmd"],
      [{ title: "plan.txt", item_type: "document", category: "do", source_path: "C:/Users/ada\\Desktop\\plan.txt" }],
      false,
    ],
    [
      "a failed detection",
      {
        pick_file: "/home/ada/x.bin",
        get_file_metadata_cmd: { file_name: "x.bin", file_extension: ".bin", file_size: 1 },
        detect_item_type_cmd: new Error("Unsupported source"),
      },
      ["pick_file", "get_file_metadata_cmd", "detect_item_type_cmd"],
      null,
      true,
    ],
  ];
  for (const [what, answers, commands, pending, fails] of BROWSE) {
    test(`Browse Files with ${what}`, async (t) => {
      await draw(t, []);
      store.set("pendingItems", EARLIER);
      const errors = t.mock.method(console, "error", () => {});
      const sent = answerCommands(answers);
      click(document.getElementById("home-browse-btn"));
      await settle();
      assert.deepEqual(commandNames(sent), commands);
      assert.deepEqual(store.get("pendingItems"), pending ?? EARLIER);
      assert.equal(sheet().hidden, pending === null, pending ? "the schedule sheet opens" : "no sheet opens");
      assert.deepEqual(logged(errors), fails ? [["Failed to pick file:", answers.detect_item_type_cmd.message]] : []);
    });
  }
});
