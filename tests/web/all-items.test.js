// The library table: what each row shows, the toolbar's filters and sorts,
// selection, and the bulk actions with their undo, run against a fake shell
// that keeps the items in memory so that every action is a real round trip.
/* global window, document -- the jsdom page installed by installPage */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { before, beforeEach, describe, test } = await import("node:test");
const { NEEDS_EN_US, local, mockClock, utc } = await import("./support/clock.js");
const { answerCommands, click, commandNames, installPage, makeItem, placeMainParts, settle, toasts } =
  await import("./support/page.js");
const { holdBack, removeFakeShell } = await import("./support/fake-shell.js");

await installPage({ body: `<div id="all-content"></div>` });
const { appState } = await import("../../web/state.js");
const { store } = await import("../../web/store.js");

// A Wednesday afternoon.
const NOW = "2024-06-12 15:00";

const view = await import("../../web/components/all-items.js");
const { displayTitle } = await import("../../web/components/item-list.js");

// The drawer the rows open and the toast area, handed their regions.
{
  const { initInspector } = await import("../../web/components/inspector.js");
  const { initToasts } = await import("../../web/components/toast.js");
  const [drawer, toastArea] = placeMainParts("inspector-panel", "toast-container");
  initInspector(drawer, { bus: appState });
  initToasts(toastArea);
}

// The shell answers "items-changed" by redrawing the current view.
before(() => appState.on("items-changed", () => view.renderAllItems()));

// The toolbar and the selection outlive every drawing, as they do in the
// window: each test starts from the defaults, set back through the controls.
async function resetToolbar() {
  library([makeItem({ id: "reset" })]);
  await view.renderAllItems();
  type("");
  for (const [kind, value] of [["type", "all"], ["status", "all"], ["sort", "added"]]) choose(kind, value);
  while (headBox().checked || headBox().indeterminate) tick(headBox());
}

beforeEach(async () => {
  await resetToolbar();
  removeFakeShell();
  for (const id of ["all-content", "toast-container"]) document.getElementById(id).replaceChildren();
  document.getElementById("inspector-panel").classList.remove("open");
  store.set("items", []);
});

const freeze = (t) => mockClock(t, { apis: ["setTimeout", "Date"] })(NOW);

// The native texts of a refused change, by command.
const FAILED = {
  complete_items: "Failed to complete item: database is locked",
  delete_items: "Failed to delete item: database is locked",
  put_back_items: "Failed to put the item back: database is locked",
};

/**
 * A fake native side over an in-memory table, with the native rules for the
 * commands the view sends. `failing` maps a command name to the ids it fails
 * for: a bulk command that holds one of them changes nothing.
 */
function library(items, failing = {}) {
  const rows = new Map(items.map((item) => [item.id, structuredClone(item)]));
  const stamp = () => new Date().toISOString().replace("Z", "+00:00");
  const change = (command, id, fields) => {
    if (failing[command]?.includes(id)) return new Error(`Failed to ${command}: database is locked`);
    const row = rows.get(id);
    if (!row) return new Error("Item not found: Query returned no rows");
    Object.assign(row, typeof fields === "function" ? fields(row) : fields, { updated_at: stamp() });
    return structuredClone(row);
  };
  // Each listed item not in `status` yet is changed, the rest passed over;
  // answers the changed ones as they were.
  const setEach = (command, ids, status, fields) => {
    if (ids.some((id) => failing[command]?.includes(id))) return new Error(FAILED[command]);
    const answer = { earlier: [], skipped: [] };
    for (const id of ids) {
      const row = rows.get(id);
      if (!row || row.status === status) {
        answer.skipped.push(id);
        continue;
      }
      answer.earlier.push(structuredClone(row));
      Object.assign(row, { status, updated_at: stamp(), ...fields() });
    }
    return answer;
  };
  const sent = answerCommands({
    get_items: ({ view: name }) =>
      name === "all" ? [...rows.values()].filter((row) => row.status !== "deleted").map((row) => structuredClone(row)) : assert.fail(name),
    complete_item: ({ id }) => change("complete_item", id, { status: "done", completed_at: stamp() }),
    restore_item: ({ id }) =>
      change("restore_item", id, (row) => ({ status: row.scheduled_at ? "scheduled" : "inbox", completed_at: null, reminder_fired: false })),
    delete_item: ({ id }) => {
      const answer = change("delete_item", id, { status: "deleted" });
      return answer instanceof Error ? answer : null;
    },
    update_item_cmd: ({ update }) => {
      const { id, ...fields } = update;
      return change("update_item_cmd", id, fields);
    },
    complete_items: ({ ids }) => setEach("complete_items", ids, "done", () => ({ completed_at: stamp() })),
    delete_items: ({ ids }) => setEach("delete_items", ids, "deleted", () => ({})),
    put_back_items: ({ items: earlier }) => {
      if (earlier.some((item) => failing.put_back_items?.includes(item.id))) return new Error(FAILED.put_back_items);
      const answer = { items: [], skipped: [] };
      for (const item of earlier) {
        const row = rows.get(item.id);
        if (!row) answer.skipped.push(item.id);
        else {
          const { status, category, scheduled_at, snoozed_until, reminder_fired, completed_at, updated_at } = item;
          Object.assign(row, { status, category, scheduled_at, snoozed_until, reminder_fired, completed_at, updated_at });
          answer.items.push(structuredClone(row));
        }
      }
      return answer;
    },
    put_back_item: ({ item }) => {
      const { status, category, scheduled_at, snoozed_until, reminder_fired, completed_at, updated_at } = item;
      const answer = change("put_back_item", item.id, { status, category, scheduled_at, snoozed_until, reminder_fired, completed_at });
      if (!(answer instanceof Error)) rows.get(item.id).updated_at = updated_at;
      return answer instanceof Error ? answer : { ...answer, updated_at };
    },
  });
  return { rows, sent };
}

const content = () => document.getElementById("all-content");
const body = () => document.getElementById("all-table-body");
const shownIds = () => [...body().querySelectorAll("tr.all-row")].map((row) => row.dataset.id);
const rowOf = (id) => body().querySelector(`tr.all-row[data-id="${id}"]`);
// Name (the title without the icon's own lettering), Type, Status, Return Date, Added.
const cellTexts = (id) => [rowOf(id).querySelector(".all-title"), ...[...rowOf(id).children].slice(2)].map((node) => node.textContent);
const filterField = () => content().querySelector(".all-toolbar input.all-filter");
const selectOf = (kind) => content().querySelector(`.all-toolbar select.all-${kind}-select`);
const headBox = () => content().querySelector("thead input[type=checkbox]");
const boxOf = (id) => rowOf(id).querySelector("input[type=checkbox]");
const bar = () => content().querySelector(".all-selection-bar");
const bulk = (kind) => bar().querySelector(`.all-bulk-${kind}`);

function type(text) {
  const field = filterField();
  field.value = text;
  field.dispatchEvent(new window.Event("input", { bubbles: true }));
}

function choose(kind, value) {
  const node = selectOf(kind);
  node.value = value;
  node.dispatchEvent(new window.Event("change", { bubbles: true }));
}

function tick(box) {
  click(box); // a click toggles the box and fires its change
}

async function show(items, failing) {
  const shell = library(items, failing);
  await view.renderAllItems();
  return shell;
}

const hoursAgo = (hours) => new Date(local(NOW).getTime() - hours * 3_600_000).toISOString().replace("Z", "+00:00");

// ---- What a row shows ----------------------------------------------------------

describe("row contents", () => {
  test("status label: returned at or before its return time, by the snooze when there is one", (t) => {
    freeze(t);
    // fields, label
    const ROWS = [
      [{ status: "scheduled", scheduled_at: utc(NOW) }, "returned"],
      [{ status: "scheduled", scheduled_at: utc("2024-06-12 14:59") }, "returned"],
      [{ status: "scheduled", scheduled_at: utc("2024-06-12 15:01") }, "scheduled"],
      [{ status: "scheduled", scheduled_at: utc("2024-06-11 09:00"), snoozed_until: utc("2024-06-12 16:00") }, "scheduled"],
      [{ status: "scheduled", scheduled_at: utc("2024-06-13 09:00"), snoozed_until: utc("2024-06-12 14:00") }, "returned"],
      [{ status: "scheduled", scheduled_at: null }, "scheduled"],
      [{ status: "inbox", scheduled_at: utc("2024-06-11 09:00") }, "inbox"],
      [{ status: "done", scheduled_at: utc("2024-06-11 09:00") }, "done"],
      // put aside for someday: stored as inbox, shown as Someday
      [{ status: "inbox", category: "someday" }, "someday"],
      [{ status: "someday", category: "read" }, "someday"],
      [{ status: "inbox", category: "read" }, "inbox"],
      [{ status: "scheduled", category: "someday", scheduled_at: utc("2024-06-13 09:00") }, "scheduled"],
    ];
    for (const [fields, label] of ROWS) assert.equal(view.statusLabel(makeItem(fields)), label, JSON.stringify(fields));
  });

  test("dates in the local zone: return date and time or \"-\", added date alone", { skip: NEEDS_EN_US }, (t) => {
    freeze(t);
    // fields, Return Date, Added
    const ROWS = [
      [{ created_at: "2024-12-14T14:05:00+00:00" }, "-", "Dec 14"],
      [{ created_at: "2024-06-13T02:00:00.5+00:00", scheduled_at: utc("2024-12-14 09:05") }, "Dec 14, 9:05 AM", "Jun 12"],
      [{ created_at: "2024-06-01T10:00:00+00:00", scheduled_at: utc("2024-06-11 09:00"), snoozed_until: utc("2024-06-12 21:30") }, "Jun 12, 9:30 PM", "Jun 1"],
      [{ created_at: "2024-06-01T10:00:00+00:00", scheduled_at: "" }, "-", "Jun 1"],
    ];
    for (const [fields, returnDate, added] of ROWS) {
      const item = makeItem(fields);
      assert.equal(view.formatReturnDate(item), returnDate, JSON.stringify(fields));
      assert.equal(view.formatAddedDate(item), added, JSON.stringify(fields));
    }
  });

  test("display title: trimmed title, file name, host, last path segment, else Untitled Item", () => {
    // fields, title shown
    const ROWS = [
      [{ title: "  Quarterly report \n", file_name: "Report.pdf" }, "Quarterly report"],
      [{ title: "   ", file_name: "Report.pdf", source_path: "/home/ana/Report.pdf" }, "Report.pdf"],
      [{ title: "  ", source_path: "https://www.example.org/articles/42?x=1" }, "www.example.org"],
      [{ title: "", source_path: "C:\\Work\\plans\\budget.xlsx" }, "budget.xlsx"],
      [{ title: null, source_path: "/home/ana/Projects/" }, "/home/ana/Projects/"],
      [{ title: "  ", file_name: "", source_path: "" }, "Untitled Item"],
      [{ title: null }, "Untitled Item"],
    ];
    for (const [fields, shown] of ROWS) assert.equal(displayTitle(makeItem(fields)), shown, JSON.stringify(fields));
  });

  const DRAWN = [
    makeItem({ id: "old-done", title: "Old", item_type: "task", status: "done", created_at: "2024-05-01T12:00:00+00:00" }),
    makeItem({
      id: "link", title: "  ", item_type: "url", source_path: "https://news.example.com/a", status: "scheduled",
      scheduled_at: utc("2024-06-12 09:05"), created_at: "2024-06-10T12:00:00+00:00",
    }),
    makeItem({ id: "new", title: "<b>New</b>", item_type: "document", source_path: "/d/x.pdf", created_at: "2024-06-12T12:00:00+00:00" }),
  ];

  test("draws header, toolbar and every item newest first, with its cells, and publishes the list", async (t) => {
    freeze(t);
    await show(DRAWN);
    assert.equal(content().querySelector(".page-title"), null, "the top bar alone names the view");
    assert.equal(content().querySelector(".page-subtitle").textContent, "3 items in your library.");
    assert.equal(filterField().placeholder, "Filter library...");
    assert.deepEqual(
      ["type", "status", "sort"].map((kind) => [...selectOf(kind).options].map((option) => option.textContent)),
      [
        ["Type: All", "Type: File", "Type: Link", "Type: Task"],
        ["Status: All", "Status: Inbox", "Status: Scheduled", "Status: Someday", "Status: Done"],
        ["Sort: Added (Newest)", "Sort: Name (A-Z)", "Sort: Return Date"],
      ],
    );
    assert.deepEqual([...content().querySelectorAll("thead th")].slice(1).map((th) => th.textContent), ["Name", "Type", "Status", "Return Date", "Added"]);
    assert.ok(headBox());
    assert.deepEqual(shownIds(), ["new", "link", "old-done"]);
    assert.deepEqual(cellTexts("new").slice(0, 4), ["<b>New</b>", "Document", "INBOX", "-"]);
    assert.equal(rowOf("new").querySelector("b"), null, "titles are text, never markup");
    assert.deepEqual(cellTexts("link").slice(0, 3), ["news.example.com", "Link", "RETURNED"]);
    assert.deepEqual(cellTexts("old-done").slice(0, 4), ["Old", "Task", "DONE", "-"]);
    assert.ok(rowOf("new").querySelector(".all-type-icon > svg"));
    assert.equal(bar().hidden, true, "no selection, no bar");
    assert.deepEqual(store.get("items").map((item) => item.id), ["old-done", "link", "new"]);
  });

  test("the drawn rows' date cells", { skip: NEEDS_EN_US }, async (t) => {
    freeze(t);
    await show(DRAWN);
    assert.deepEqual(["new", "link", "old-done"].map((id) => cellTexts(id).slice(3)), [
      ["-", "Jun 12"],
      ["Jun 12, 9:05 AM", "Jun 10"],
      ["-", "May 1"],
    ]);
  });

  // the read answered last, the rows then shown
  for (const [last, ids] of [["first", ["a"]], ["second", ["b", "a"]]]) {
    test(`of two overlapping drawings the one whose read is answered last stays (the ${last})`, async () => {
      const { rows } = library([makeItem({ id: "a", title: "A", created_at: hoursAgo(2) })]);
      const held = holdBack("get_items");
      const first = view.renderAllItems();
      rows.set("b", makeItem({ id: "b", title: "B", created_at: hoursAgo(1) }));
      const second = view.renderAllItems();
      const [answerFirst, answerSecond] = held;
      const order = last === "first" ? [answerSecond, answerFirst] : [answerFirst, answerSecond];
      for (const release of order) {
        release();
        await settle();
      }
      await Promise.all([first, second]);
      assert.deepEqual(shownIds(), ids);
      assert.equal(content().querySelectorAll("table").length, 1, "one drawing, not two");
      assert.deepEqual(store.get("items").map((item) => item.id).sort(), [...ids].sort());
    });
  }

  test("one item reads \"1 item\"", async () => {
    await show([makeItem({ title: "Only" })]);
    assert.equal(content().querySelector(".page-subtitle").textContent, "1 item in your library.");
  });

  test("an empty library draws its empty state, without a button", async () => {
    await show([makeItem({ status: "deleted" })]);
    const empty = content().querySelector(".empty-state");
    assert.equal(empty.querySelector(".empty-title").textContent, "Your library is empty.");
    assert.equal(empty.querySelector(".empty-sub").textContent, "Items you add will appear here.");
    assert.ok(empty.querySelector("svg"));
    assert.equal(empty.querySelector("button"), null);
    assert.equal(body(), null);
  });

  test("a failed read logs, replaces the view with its failure line, and shows no toast", async (t) => {
    const errors = t.mock.method(console, "error", () => {});
    content().append(document.createElement("p"));
    const sent = answerCommands({ get_items: new Error("Failed to query items: disk I/O error") });
    await view.renderAllItems();
    assert.deepEqual(commandNames(sent), ["get_items"]);
    assert.equal(content().children.length, 1);
    assert.equal(content().querySelector(".empty-state").children.length, 1);
    assert.equal(content().querySelector(".empty-state > .empty-title").textContent, "Failed to load items.");
    assert.equal(errors.mock.calls[0].arguments[0], "Failed to load all items:");
    assert.deepEqual(toasts(), []);
  });

  // where in the check box's cell the click lands
  const CHECK_CELL_SPOTS = [
    ["the box", (id) => boxOf(id)],
    ["the label around it", (id) => rowOf(id).querySelector(".all-cell-check label")],
    ["the cell itself", (id) => rowOf(id).querySelector(".all-cell-check")],
  ];
  for (const [spot, target] of CHECK_CELL_SPOTS) {
    test(`a click on ${spot} ticks the box once and neither opens the drawer nor colours a row`, async () => {
      await show([makeItem({ id: "a", title: "A" })]);
      click(target("a"));
      assert.equal(boxOf("a").checked, true);
      assert.equal(bar().querySelector(".all-selection-count").textContent, "1 selected");
      assert.equal(document.getElementById("inspector-panel").classList.contains("open"), false);
      assert.equal(rowOf("a").style.backgroundColor, "");
      click(target("a"));
      assert.equal(boxOf("a").checked, false);
    });
  }

  test("a row click opens the drawer and marks only that row; a check box click does neither", async () => {
    await show([makeItem({ id: "a", title: "A", created_at: hoursAgo(1) }), makeItem({ id: "b", title: "B", created_at: hoursAgo(2) })]);
    click(rowOf("a").querySelector(".all-title"));
    assert.equal(document.getElementById("drawer-title").textContent, "A");
    click(rowOf("b").children[2]);
    assert.equal(document.getElementById("drawer-title").textContent, "B");
    assert.equal(rowOf("a").style.backgroundColor, "transparent");
    assert.equal(rowOf("b").style.backgroundColor, "var(--bg-surface-hover)");

    document.getElementById("inspector-panel").classList.remove("open");
    tick(boxOf("a"));
    assert.equal(boxOf("a").checked, true);
    assert.equal(document.getElementById("inspector-panel").classList.contains("open"), false);
    assert.equal(document.getElementById("drawer-title").textContent, "B");
    assert.deepEqual([rowOf("a").style.backgroundColor, rowOf("b").style.backgroundColor], ["transparent", "var(--bg-surface-hover)"]);
  });
});

// ---- Toolbar -------------------------------------------------------------------------

// Newest first: each item one hour older than the one before.
const CATALOGUE = [
  { id: "report", title: "Quarterly REPORT", item_type: "document", source_path: "/home/ana/Docs/q3.pdf" },
  { id: "clip", title: "", file_name: "Holiday.mp4", item_type: "video", source_path: "/media/Holiday.mp4", status: "done" },
  { id: "site", title: " ", item_type: "url", source_path: "https://Blog.Example.com/post", status: "scheduled", scheduled_at: utc("2024-06-14 09:00") },
  { id: "call", title: "Call the bank", item_type: "task", note: "About the MORTGAGE", status: "scheduled", scheduled_at: utc("2024-06-11 09:00") },
  { id: "idea", title: "Garden idea", item_type: "note", category: "someday", tags: "Outdoors,plants" },
  { id: "pile", title: "Desk pile", item_type: "stack", status: "someday" },
  { id: "photos", title: "Photos", item_type: "folder", source_path: "/home/ana/Pictures" },
  { id: "scan", title: "Scan", item_type: "image", source_path: "/tmp/scan.png", snoozed_until: utc("2024-06-13 09:00"), status: "scheduled", scheduled_at: utc("2024-06-10 09:00") },
  { id: "odd", title: "Odd one", item_type: "gadget" },
].map((fields, index) => makeItem({ created_at: hoursAgo(index + 1), ...fields }));
const ALL_IDS = CATALOGUE.map((item) => item.id);

describe("toolbar", () => {
  test("the filter keeps rows whose title, note, path or tags hold the text, in any case", async (t) => {
    freeze(t);
    await show(CATALOGUE);
    // typed text, rows kept
    const ROWS = [
      ["report", ["report"]],
      ["holiday", ["clip"]],
      ["blog.example", ["site"]],
      ["mortgage", ["call"]],
      ["docs/Q3", ["report"]],
      ["outdoors", ["idea"]],
      ["PLANTS", ["idea"]],
      ["  garden  ", ["idea"]],
      ["nothing like it", []],
      ["", ALL_IDS],
    ];
    for (const [text, ids] of ROWS) {
      type(text);
      assert.deepEqual(shownIds(), ids, JSON.stringify(text));
      assert.equal(content().querySelector(".page-subtitle").textContent, "9 items in your library.", "the header counts every item");
    }
    type("nothing like it");
    assert.equal(body().querySelectorAll("tr").length, 1, "one line says nothing matches");
    assert.equal(body().querySelector("td").colSpan, 6);
  });

  test("typing keeps the focus and the caret in the field, also through a full redraw", async (t) => {
    freeze(t);
    await show(CATALOGUE);
    const field = filterField();
    field.focus();
    type("repo");
    field.setSelectionRange(2, 2);
    assert.deepEqual(shownIds(), ["report"]);
    assert.equal(document.activeElement, field);
    assert.equal(field.selectionStart, 2);

    // Changes elsewhere redraw the view, twice over when two callers refresh.
    await Promise.all([view.renderAllItems(), view.renderAllItems()]);
    assert.notEqual(filterField(), field);
    assert.equal(document.activeElement, filterField());
    assert.deepEqual([filterField().value, filterField().selectionStart, filterField().selectionEnd], ["repo", 2, 2]);
    assert.deepEqual(shownIds(), ["report"]);
  });

  test("each type and status choice keeps its rows", async (t) => {
    freeze(t);
    await show(CATALOGUE);
    // select, value, rows kept
    const ROWS = [
      ["type", "file", ["report", "clip", "photos", "scan"]],
      ["type", "link", ["site"]],
      ["type", "task", ["call", "idea", "pile"]],
      ["type", "all", ALL_IDS],
      ["status", "inbox", ["report", "idea", "photos", "odd"]],
      ["status", "scheduled", ["site", "call", "scan"]],
      ["status", "someday", ["idea", "pile"]],
      ["status", "done", ["clip"]],
      ["status", "all", ALL_IDS],
    ];
    for (const [kind, value, ids] of ROWS) {
      choose(kind, value);
      assert.deepEqual(shownIds(), ids, `${kind} ${value}`);
    }
    choose("type", "task");
    choose("status", "someday");
    assert.deepEqual(shownIds(), ["idea", "pile"], "choices combine");
  });

  test("each sort choice orders the rows; ties keep the newest first", async (t) => {
    freeze(t);
    const items = [
      { id: "b", title: "banana", scheduled_at: utc("2024-06-20 09:00"), status: "scheduled" },
      { id: "e", title: "Élan", scheduled_at: "not a time" },
      { id: "i10", title: "item 10", snoozed_until: utc("2024-06-13 08:00"), scheduled_at: utc("2024-06-30 09:00"), status: "scheduled" },
      { id: "a2", title: "Apple", scheduled_at: utc("2024-06-13 08:00"), status: "scheduled" },
      { id: "i2", title: "item 2" },
      { id: "a1", title: "Apple", scheduled_at: utc("2024-06-01 09:00"), status: "scheduled" },
    ].map((fields, index) => makeItem({ created_at: hoursAgo(index + 1), ...fields }));
    await show(items);
    // sort, order
    const ROWS = [
      ["name", ["a2", "a1", "b", "e", "i2", "i10"]],
      ["return", ["a1", "i10", "a2", "b", "e", "i2"]],
      ["added", ["b", "e", "i10", "a2", "i2", "a1"]],
    ];
    for (const [sort, ids] of ROWS) {
      choose("sort", sort);
      assert.deepEqual(shownIds(), ids, sort);
    }
  });
});

// ---- Selection and bulk actions ---------------------------------------------------

describe("selection", () => {
  test("the heading box selects the shown rows only, and the bar counts them", async (t) => {
    freeze(t);
    await show(CATALOGUE);
    choose("type", "link");
    tick(headBox());
    assert.equal(bar().hidden, false);
    assert.equal(bar().querySelector(".all-selection-count").textContent, "1 selected");
    choose("type", "all");
    assert.deepEqual(ALL_IDS.filter((id) => boxOf(id).checked), ["site"], "rows hidden by the filter were not selected");
    assert.equal(bar().querySelector(".all-selection-count").textContent, "1 selected");
    type("mortgage");
    type("");
    assert.equal(boxOf("site").checked, false, "a row the filter hid is no longer selected");
    assert.equal(bar().hidden, true);

    tick(headBox());
    assert.ok(ALL_IDS.every((id) => boxOf(id).checked));
    tick(boxOf("call"));
    assert.equal(headBox().checked, false);
    assert.equal(headBox().indeterminate, true);
    assert.equal(bar().querySelector(".all-selection-count").textContent, "8 selected");
    assert.ok(ALL_IDS.every((id) => !rowOf(id).style.backgroundColor), "selection never colours a row");
  });

  test("a long table draws part of its rows; select all and Mark done reach every row, drawn or not", async (t) => {
    freeze(t);
    const items = Array.from({ length: 300 }, (_, index) => makeItem({ id: `row-${index}`, title: `Row ${index}`, created_at: hoursAgo(index + 1) }));
    const { rows, sent } = await show(items);
    const drawn = shownIds();
    assert.ok(drawn.length > 0 && drawn.length < items.length, `${drawn.length} rows drawn`);
    assert.equal(content().querySelector(".all-table").getAttribute("aria-rowcount"), "301");
    assert.equal(rowOf(drawn.at(-1)).getAttribute("aria-rowindex"), String(drawn.length + 1));
    tick(headBox());
    assert.equal(bar().querySelector(".all-selection-count").textContent, "300 selected");
    click(bulk("done"));
    await settle();
    assert.ok([...rows.values()].every((row) => row.status === "done"));
    assert.deepEqual(
      sent.filter((r) => r.command === "complete_items").map((r) => r.args.ids),
      [items.map((item) => item.id)],
      "each row once, in the table's order, in one command",
    );
    assert.deepEqual(toasts(), [{ text: "Marked 300 items done.", type: "success", action: "UNDO", leaving: false }]);
  });

  test("a selection of more than 500 goes in parts, the bar telling how far it has come; UNDO too", async (t) => {
    freeze(t);
    const items = Array.from({ length: 1200 }, (_, index) => makeItem({ id: `row-${index}`, created_at: hoursAgo(index + 1) }));
    const { rows, sent } = await show(items);
    const parts = (command) => sent.filter((r) => r.command === command).map((r) => r.args.ids ?? r.args.items.map((item) => item.id));
    const count = () => bar().querySelector(".all-selection-count").textContent;
    const held = holdBack("complete_items");
    tick(headBox());
    click(bulk("done"));
    // what the bar says while the part sent last waits for its answer
    for (const [line, sentParts] of [
      ["Marking done 0 of 1200...", 1],
      ["Marking done 500 of 1200...", 2],
      ["Marking done 1000 of 1200...", 3],
    ]) {
      await settle();
      assert.equal(count(), line);
      assert.equal(parts("complete_items").length, sentParts, "one part at a time");
      assert.deepEqual([bulk("done").disabled, bulk("delete").disabled], [true, true], "no second run meanwhile");
      held.shift()();
    }
    await settle();
    held.restore();
    assert.deepEqual(parts("complete_items"), [0, 500, 1000].map((first) => items.slice(first, first + 500).map((item) => item.id)));
    assert.ok([...rows.values()].every((row) => row.status === "done"));
    assert.deepEqual(toasts(), [{ text: "Marked 1200 items done.", type: "success", action: "UNDO", leaving: false }]);
    assert.equal(bar().hidden, true, "the selection was used up");

    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.deepEqual(parts("put_back_items").map((ids) => ids.length), [500, 500, 200]);
    assert.deepEqual(items.map((item) => rows.get(item.id)), items, "every item as it was, every field");
    assert.ok(shownIds().length > 0 && shownIds().every((id) => cellTexts(id)[2] === "INBOX"), "redrawn after the undo");
  });

  test("Mark done completes only open rows; UNDO puts each back exactly and leaves done ones done", async (t) => {
    freeze(t);
    const finished = "2024-06-01T10:00:00+00:00";
    const items = [
      makeItem({ id: "open", title: "Open", created_at: hoursAgo(1) }),
      makeItem({ id: "timed", title: "Timed", status: "scheduled", scheduled_at: utc("2024-06-20 09:00"), created_at: hoursAgo(2) }),
      // an inbox item that has a time: restore alone would make it scheduled
      makeItem({ id: "odd", title: "Odd", status: "inbox", scheduled_at: utc("2024-06-20 09:00"), created_at: hoursAgo(3) }),
      makeItem({ id: "was-done", title: "Was done", status: "done", completed_at: finished, created_at: hoursAgo(4) }),
    ];
    const { rows, sent } = await show(items);
    tick(headBox());
    click(bulk("done"));
    await settle();

    assert.deepEqual(sent.filter((r) => r.command === "complete_items").map((r) => r.args.ids), [["open", "timed", "odd"]]);
    assert.ok(!commandNames(sent).includes("get_item"), "the earlier items come with the change");
    assert.deepEqual([...rows.values()].map((row) => row.status), ["done", "done", "done", "done"]);
    assert.deepEqual(toasts(), [{ text: "Marked 3 items done.", type: "success", action: "UNDO", leaving: false }]);
    assert.deepEqual(cellTexts("open")[2], "DONE", "the view was redrawn");
    assert.ok(items.every((item) => !boxOf(item.id).checked), "the selection was used up");

    click(document.querySelector(".toast .btn-undo"));
    await settle();
    const state = (id) => [rows.get(id).status, rows.get(id).completed_at];
    assert.deepEqual(state("open"), ["inbox", null]);
    assert.deepEqual(state("timed"), ["scheduled", null]);
    assert.deepEqual(state("odd"), ["inbox", null]);
    assert.deepEqual(state("was-done"), ["done", finished]);
    assert.deepEqual(cellTexts("timed")[2], "SCHEDULED", "redrawn after the undo");
    assert.deepEqual(
      items.map((item) => rows.get(item.id)),
      items,
      "every field as read before, the reminder mark and the last change included",
    );
  });

  test("Delete removes every selected row; UNDO sets each status back, a done item stays done", async (t) => {
    freeze(t);
    const finished = "2024-06-01T10:00:00+00:00";
    const items = [
      makeItem({ id: "open", title: "Open", created_at: hoursAgo(1) }),
      makeItem({ id: "timed", title: "Timed", status: "scheduled", scheduled_at: utc("2024-06-20 09:00"), created_at: hoursAgo(2) }),
      makeItem({ id: "was-done", title: "Was done", status: "done", completed_at: finished, created_at: hoursAgo(3) }),
      makeItem({ id: "kept", title: "Kept", created_at: hoursAgo(4) }),
    ];
    const { rows } = await show(items);
    for (const id of ["open", "timed", "was-done"]) tick(boxOf(id));
    click(bulk("delete"));
    await settle();

    assert.deepEqual(shownIds(), ["kept"]);
    assert.deepEqual(toasts(), [{ text: "Deleted 3 items.", type: "info", action: "UNDO", leaving: false }]);
    assert.equal(bar().hidden, true);

    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.deepEqual(shownIds(), ["open", "timed", "was-done", "kept"]);
    assert.deepEqual([...rows.values()].map((row) => [row.status, row.completed_at]), [
      ["inbox", null],
      ["scheduled", null],
      ["done", finished],
      ["inbox", null],
    ]);
    assert.ok(["open", "timed", "was-done"].every((id) => !boxOf(id).checked), "restored rows come back unselected");
  });

  test("a failed part stops the run and changes nothing of its own; what came before is reported and undone", async (t) => {
    freeze(t);
    const items = Array.from({ length: 1200 }, (_, index) => makeItem({ id: `row-${index}`, created_at: hoursAgo(index + 1) }));
    const { rows, sent } = await show(items, { complete_items: ["row-700"] });
    tick(headBox());
    click(bulk("done"));
    await settle();

    assert.deepEqual(sent.filter((r) => r.command === "complete_items").map((r) => r.args.ids[0]), ["row-0", "row-500"], "nothing after the failure");
    assert.deepEqual(toasts().map(({ text, type, action }) => [text, type, action]), [
      ["Failed to complete item: database is locked", "error", null],
      ["Marked 500 items done.", "success", "UNDO"],
    ]);
    const done = (item) => rows.get(item.id).status === "done";
    assert.ok(items.slice(0, 500).every(done) && !items.slice(500).some(done));
    assert.equal(bar().querySelector(".all-selection-count").textContent, "700 selected", "what failed and what came after stay selected");
    assert.equal(bulk("done").disabled, false, "and can be tried again");

    click(document.querySelector(".toast-success .btn-undo"));
    await settle();
    assert.ok(!items.some(done));
  });

  test("a short run that fails changes nothing and keeps its selection", async (t) => {
    freeze(t);
    const items = ["a", "b", "c"].map((id, index) => makeItem({ id, title: id.toUpperCase(), created_at: hoursAgo(index + 1) }));
    const { rows } = await show(items, { delete_items: ["b"] });
    tick(headBox());
    click(bulk("delete"));
    await settle();
    assert.deepEqual(toasts().map(({ text, type }) => [text, type]), [["Failed to delete item: database is locked", "error"]]);
    assert.deepEqual(["a", "b", "c"].map((id) => [rows.get(id).status, boxOf(id).checked]), [["inbox", true], ["inbox", true], ["inbox", true]]);
  });

  test("a failed undo is shown as an error and the view is redrawn", async (t) => {
    freeze(t);
    const items = [makeItem({ id: "a", title: "A", status: "done", created_at: hoursAgo(1) }), makeItem({ id: "b", created_at: hoursAgo(2) })];
    const { rows, sent } = await show(items, { put_back_items: ["a"] });
    tick(boxOf("a"));
    click(bulk("delete"));
    await settle();
    assert.deepEqual(shownIds(), ["b"]);
    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.equal(rows.get("a").status, "deleted");
    assert.deepEqual(commandNames(sent).slice(-2), ["put_back_items", "get_items"], "read again after the failure");
    assert.deepEqual(toasts().filter((toast) => toast.type === "error").map((toast) => toast.text), ["Failed to put the item back: database is locked"]);
  });

  // the button clicked again while the first run waits
  for (const kind of ["done", "delete"]) {
    test(`clicking either bulk button while a ${kind} run waits starts nothing (${kind})`, async (t) => {
      freeze(t);
      const items = ["a", "b"].map((id, index) => makeItem({ id, title: id.toUpperCase(), created_at: hoursAgo(index + 1) }));
      const { sent } = await show(items);
      const command = kind === "done" ? "complete_items" : "delete_items";
      const held = holdBack(command);
      tick(headBox());
      click(bulk(kind));
      await settle();
      assert.deepEqual([bulk("done").disabled, bulk("delete").disabled], [true, true]);
      assert.equal(bar().querySelector(".all-selection-count").textContent, "2 selected", "a short run shows no progress");
      click(bulk("done"));
      click(bulk("delete"));
      await settle();
      const changes = () => sent.filter((r) => r.command === "complete_items" || r.command === "delete_items");
      assert.deepEqual(changes().map((r) => [r.command, r.args.ids]), [[command, ["a", "b"]]]);
      held.shift()();
      await settle();
      held.restore();
      assert.deepEqual(changes().length, 1);
      assert.equal(toasts().length, 1);
    });
  }

  test("no bulk action starts while an undo puts items back", async (t) => {
    freeze(t);
    const items = ["a", "b", "c"].map((id, index) => makeItem({ id, created_at: hoursAgo(index + 1) }));
    const { rows, sent } = await show(items);
    tick(boxOf("a"));
    click(bulk("done"));
    await settle();
    const held = holdBack("put_back_items");
    click(document.querySelector(".toast .btn-undo"));
    await settle();
    tick(boxOf("b"));
    assert.equal(bulk("done").disabled, true);
    click(bulk("delete"));
    await settle();
    assert.ok(!commandNames(sent).includes("delete_items"));
    held.shift()();
    await settle();
    held.restore();
    assert.deepEqual(["a", "b", "c"].map((id) => rows.get(id).status), ["inbox", "inbox", "inbox"]);
    assert.equal(bulk("delete").disabled, false);
  });

  test("Mark done is offered only while an open row is selected", async (t) => {
    freeze(t);
    await show([makeItem({ id: "d", status: "done", created_at: hoursAgo(1) }), makeItem({ id: "o", created_at: hoursAgo(2) })]);
    tick(boxOf("d"));
    assert.deepEqual([bulk("done").disabled, bulk("delete").disabled], [true, false]);
    tick(boxOf("o"));
    assert.equal(bulk("done").disabled, false);
  });

  test("the toolbar's choices survive the redraw after an action", async (t) => {
    freeze(t);
    await show(CATALOGUE);
    type("e");
    choose("type", "task");
    choose("status", "scheduled");
    choose("sort", "name");
    tick(boxOf("call"));
    click(bulk("delete"));
    await settle();

    assert.deepEqual([filterField().value, selectOf("type").value, selectOf("status").value, selectOf("sort").value], ["e", "task", "scheduled", "name"]);
    assert.deepEqual(shownIds(), [], "still filtered: the only scheduled task is gone");
    choose("status", "all");
    assert.deepEqual(shownIds(), ["pile", "idea"], "still filtered by text and type, sorted by name");
    assert.equal(content().querySelector(".page-subtitle").textContent, "8 items in your library.");
  });
});
