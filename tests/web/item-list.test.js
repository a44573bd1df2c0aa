// Item cards and the completed list: what a card shows for each view name
// and mode, its actions against a fake shell (toasts, UNDO, refreshes), the
// search for a missing file, the card click and the list's order.
/* global window, document -- the jsdom page installed by installPage */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { before, beforeEach, describe, test } = await import("node:test");
const { mockClock, utc } = await import("./support/clock.js");
const T = await import("./support/action-texts.js");
const { answerCommands, answerDialogs, click, commandNames, installPage, makeItem, placeMainParts, settle, toasts } =
  await import("./support/page.js");
const { removeFakeShell } = await import("./support/fake-shell.js");

await installPage({ body: `<div id="inbox-content"></div>` });
const { renderItemCard, renderItemList } = await import("../../web/components/item-list.js");
const { formatRelativeDate, formatTime } = await import("../../web/utils/date-utils.js");
const { appState } = await import("../../web/state.js");
const { store } = await import("../../web/store.js");

// The regions the cards reach, handed to their components as the frame does.
{
  const { initInspector } = await import("../../web/components/inspector.js");
  const { initSnoozeSheet } = await import("../../web/components/snooze-sheet.js");
  const { initToasts } = await import("../../web/components/toast.js");
  const parts = placeMainParts("item-list-container", "inspector-panel", "snooze-modal", "toast-container");
  const [, drawer, sheet, toastArea] = parts;
  initInspector(drawer, { bus: appState });
  initSnoozeSheet(sheet, { store, bus: appState });
  initToasts(toastArea);
}

// A Wednesday afternoon.
const NOW = "2024-06-12 15:00";

let refreshes = 0;
before(() => appState.on("items-changed", () => (refreshes += 1)));

beforeEach(() => {
  refreshes = 0;
  removeFakeShell();
  for (const id of ["toast-container", "item-list-inner", "inbox-content"]) document.getElementById(id).replaceChildren();
  document.getElementById("inspector-panel").classList.remove("open");
  document.getElementById("snooze-modal").hidden = true;
  store.set("snoozeItemId", null);
});

// A fixed clock and fake timeouts for the toasts.
const freeze = (t, now = NOW) => mockClock(t, { apis: ["setTimeout", "Date"] })(now);

const REPORT = {
  id: "7f3c9a52-1b4e-4c1a-9d2f-0a6b8e4c2d11",
  title: "Quarterly report",
  item_type: "document",
  source_path: "/home/ana/Documents/Report.pdf",
  category: "read",
  status: "scheduled",
  scheduled_at: utc("2024-06-13 09:00"),
  created_at: utc("2024-06-01 10:00"),
};

/** Draws a card into the Inbox view's content, where it is clickable like any placed card. */
function place(fields, view = "inbox") {
  const card = renderItemCard(makeItem(fields), view);
  document.getElementById("inbox-content").append(card);
  return card;
}

const buttonLabels = (card) => [...card.querySelectorAll(".item-actions > button")].map((b) => b.title);
const action = (card, kind) => card.querySelector(`.item-actions .action-${kind}`);
const tag = (card) => card.querySelector(".item-meta > .item-meta-tag");
const subtitle = (card) => card.querySelector(".item-subtitle");

describe("card structure", () => {
  // view name, completed mode
  const VIEWS = [
    ["home", false],
    ["inbox", false],
    ["someday", false],
    ["today", false],
    ["upcoming", false],
    ["archive", false],
    ["history", true],
    ["done", true],
  ];
  for (const [view, completed] of VIEWS) {
    test(`a card drawn for "${view}" is ${completed ? "in completed mode" : "ordinary"}`, (t) => {
      freeze(t);
      const card = renderItemCard(makeItem(REPORT), view);
      assert.equal(card.className, "item-card");
      assert.equal(card.dataset.id, REPORT.id);
      const header = card.querySelector(":scope > .item-card-header");
      assert.deepEqual(
        [...header.children].map((child) => child.className),
        [completed ? "item-checkbox checked" : "item-checkbox", "item-type-icon type-document", "item-body", "item-actions"],
      );
      const checkbox = header.querySelector(".item-checkbox");
      assert.equal(checkbox.title, completed ? T.RESTORE : T.MARK_DONE);
      assert.ok(checkbox.querySelector("svg"), "a tick");
      assert.ok(header.querySelector(".item-type-icon > svg"));
      assert.deepEqual(
        buttonLabels(card),
        completed ? [T.OPEN, T.RESTORE, T.DELETE] : [T.OPEN, T.SNOOZE, T.RESCHEDULE, T.DONE, T.DELETE],
      );
      for (const button of card.querySelectorAll(".item-actions > button")) {
        // What it does, and to which item.
        assert.equal(button.getAttribute("aria-label"), `${button.title}: ${REPORT.title}`);
        assert.match(button.className, /^item-action-btn action-(open|snooze|reschedule|done|restore|delete)$/);
        assert.equal(button.type, "button");
      }
      assert.deepEqual(
        [...card.querySelectorAll(".item-actions > button")].map((b) => b.className.replace("item-action-btn action-", "")),
        completed ? ["open", "restore", "delete"] : ["open", "snooze", "reschedule", "done", "delete"],
      );
    });
  }

  test("the class completed follows the item's status, not the view", (t) => {
    freeze(t);
    const doneInInbox = renderItemCard(makeItem({ ...REPORT, status: "done" }), "inbox");
    assert.equal(doneInInbox.className, "item-card completed");
    assert.deepEqual(buttonLabels(doneInInbox), [T.OPEN, T.SNOOZE, T.RESCHEDULE, T.DONE, T.DELETE]);
    const openInHistory = renderItemCard(makeItem(REPORT), "history");
    assert.equal(openInHistory.className, "item-card");
  });

  // fields, ordinary buttons
  const BUTTON_ROWS = [
    [{ source_path: null }, [T.SNOOZE, T.RESCHEDULE, T.DONE, T.DELETE]],
    [{ source_path: "" }, [T.SNOOZE, T.RESCHEDULE, T.DONE, T.DELETE]],
    [{ scheduled_at: null }, [T.OPEN, T.SNOOZE, T.DONE, T.DELETE]],
    [{ source_path: null, scheduled_at: null }, [T.SNOOZE, T.DONE, T.DELETE]],
  ];
  for (const [fields, labels] of BUTTON_ROWS) {
    test(`buttons for ${JSON.stringify(fields)}`, (t) => {
      freeze(t);
      assert.deepEqual(buttonLabels(renderItemCard(makeItem({ ...REPORT, ...fields }), "inbox")), labels);
      const inHistory = buttonLabels(renderItemCard(makeItem({ ...REPORT, ...fields }), "history"));
      assert.deepEqual(inHistory, fields.source_path === undefined ? [T.OPEN, T.RESTORE, T.DELETE] : [T.RESTORE, T.DELETE]);
    });
  }
});

describe("title and subtitle", () => {
  // fields, title shown, subtitle shown (null: hidden)
  const ROWS = [
    [{ title: "   ", file_name: "Report.pdf" }, "Report.pdf", null],
    [{ title: null, file_name: null, source_path: null }, T.UNTITLED, null],
    [{ title: "", file_name: "", source_path: "C:\\Docs\\Report.pdf" }, "Report.pdf", null],
    [{ title: "Report.pdf", source_path: "C:\\Docs\\Report.pdf" }, "Report.pdf", null],
    [{ title: "Quarterly report", source_path: "C:\\Docs\\Report.pdf" }, "Quarterly report", "Report.pdf"],
    [{ title: "  Quarterly report  ", source_path: "C:\\Docs\\Report.pdf" }, "Quarterly report", "Report.pdf"],
    [{ title: "A talk", item_type: "url", source_path: "https://youtu.be/abc123" }, "A talk", "youtu.be"],
    [{ title: "Quarterly report", source_path: "C:\\Docs\\Report.pdf", note: "For the tax return" }, "Quarterly report", "For the tax return"],
    [{ title: "Call the bank", source_path: null, note: null }, "Call the bank", null],
  ];
  for (const [fields, title, expectedSubtitle] of ROWS) {
    test(`${JSON.stringify(fields)} shows ${JSON.stringify(title)} over ${JSON.stringify(expectedSubtitle)}`, (t) => {
      freeze(t);
      const card = renderItemCard(makeItem(fields), "inbox");
      assert.equal(card.querySelector(".item-title").textContent, title);
      const node = subtitle(card);
      if (expectedSubtitle === null) assert.equal(node === null || node.hidden, true);
      else assert.deepEqual([node.hidden, node.textContent], [false, expectedSubtitle]);
    });
  }

  test("a short link to a video gets the red play tile", (t) => {
    freeze(t);
    const card = renderItemCard(makeItem({ title: "A talk", item_type: "url", source_path: "https://youtu.be/abc123" }), "inbox");
    assert.equal(card.querySelector(".item-type-icon").className, "item-type-icon type-url");
    assert.equal(card.querySelector(".item-type-icon rect").getAttribute("fill").toUpperCase(), "#FF0000");
  });

  test("user text is shown literally, never as markup", (t) => {
    freeze(t);
    const hostile = "<img src=x onerror=alert(1)>";
    const card = renderItemCard(
      makeItem({ title: hostile, note: `${hostile} note`, item_type: `x"><img src=x onerror=alert(1)>` }),
      "inbox",
    );
    document.getElementById("inbox-content").append(card);
    assert.equal(card.querySelector(".item-title").textContent, hostile);
    assert.equal(subtitle(card).textContent, `${hostile} note`);
    assert.equal(card.querySelector("img"), null);
    assert.equal(card.querySelectorAll("[onerror]").length, 0);
  });
});

describe("meta tag", () => {
  // fields, view, expected text (a function of the fields), classes; null: no meta line
  const ROWS = [
    ["one hour ago today", { scheduled_at: utc("2024-06-12 14:00") }, "today", (f) => formatTime(f.scheduled_at), ["status-overdue", "status-returned"]],
    ["the same, in History", { scheduled_at: utc("2024-06-12 14:00") }, "history", (f) => formatTime(f.scheduled_at), []],
    ["later today", { scheduled_at: utc("2024-06-12 18:00") }, "today", (f) => formatTime(f.scheduled_at), ["status-returned"]],
    ["yesterday", { scheduled_at: utc("2024-06-11 14:00") }, "today", (f) => formatRelativeDate(f.scheduled_at), ["status-overdue"]],
    ["tomorrow", { scheduled_at: utc("2024-06-13 09:00") }, "upcoming", (f) => formatRelativeDate(f.scheduled_at), []],
    // A snoozed item is marked by when it comes back, not by the time it was
    // snoozed from: it is not overdue.
    [
      "snoozed past its time to a later day: text and classes follow the snooze",
      { scheduled_at: utc("2024-06-12 10:00"), snoozed_until: utc("2024-06-14 09:00") },
      "upcoming",
      (f) => formatRelativeDate(f.snoozed_until),
      [],
    ],
    [
      "snoozed from yesterday to later today",
      { scheduled_at: utc("2024-06-11 10:00"), snoozed_until: utc("2024-06-12 18:00") },
      "today",
      (f) => formatTime(f.snoozed_until),
      ["status-returned"],
    ],
    ["unscheduled, someday", { scheduled_at: null, category: "someday" }, "someday", () => T.SOMEDAY, []],
    ["unscheduled, to do", { scheduled_at: null, category: "do" }, "inbox", null, null],
  ];
  for (const [name, fields, view, text, classes] of ROWS) {
    test(`${name} (${view})`, (t) => {
      freeze(t);
      const card = renderItemCard(makeItem({ title: "Pay rent", ...fields }), view);
      if (text === null) {
        assert.equal(card.querySelector(".item-meta"), null);
        return;
      }
      assert.equal(card.querySelectorAll(".item-meta-tag").length, 1);
      assert.equal(tag(card).textContent, text(fields));
      assert.deepEqual([...tag(card).classList].filter((c) => c !== "item-meta-tag").sort(), [...classes].sort());
    });
  }
});

describe("actions", () => {
  const FAILURE = "database is locked";

  // Clicks that complete: the Done button and the ordinary checkbox.
  for (const [name, pick] of [
    ["Done", (card) => action(card, "done")],
    ["the checkbox", (card) => card.querySelector(".item-checkbox")],
  ]) {
    test(`${name} completes, offers UNDO for 5 seconds and refreshes; UNDO puts back the item as stored and refreshes again`, async (t) => {
      freeze(t);
      // As stored, its reminder already shown: the undo keeps it shown.
      const stored = { ...REPORT, reminder_fired: true };
      const sent = answerCommands({ get_item: () => stored });
      const card = place(REPORT);
      click(pick(card));
      await settle();
      assert.deepEqual(sent, [
        { command: "get_item", args: { id: REPORT.id } },
        { command: "complete_item", args: { id: REPORT.id } },
      ]);
      assert.deepEqual(toasts(), [{ text: T.DONE_TOAST, type: "success", action: T.UNDO, leaving: false }]);
      assert.equal(refreshes, 1);
      assert.equal(document.getElementById("inspector-panel").classList.contains("open"), false);
      assert.equal(card.classList.contains("inspector-active"), false);

      t.mock.timers.tick(4999);
      assert.equal(toasts()[0].leaving, false);
      click(document.querySelector(".toast .btn-undo"));
      await settle();
      assert.deepEqual(commandNames(sent), ["get_item", "complete_item", "put_back_item"]);
      assert.deepEqual(sent[2].args, { item: stored });
      assert.equal(refreshes, 2);
      assert.equal(toasts()[0].leaving, true);
    });
  }

  test("Delete on an ordinary card deletes with UNDO for 5 seconds", async (t) => {
    freeze(t);
    const sent = answerCommands();
    click(action(place(REPORT), "delete"));
    await settle();
    assert.deepEqual(commandNames(sent), ["get_item", "delete_item"]);
    assert.deepEqual(sent[1].args, { id: REPORT.id });
    assert.deepEqual(toasts(), [{ text: T.DELETED, type: "info", action: T.UNDO, leaving: false }]);
    assert.equal(refreshes, 1);
    click(document.querySelector(".toast .btn-undo"));
    await settle();
    assert.deepEqual(commandNames(sent), ["get_item", "delete_item", "put_back_item"]);
    assert.deepEqual(sent[2].args, { item: makeItem(REPORT) }, "the item as drawn, when it cannot be read");
    assert.equal(refreshes, 2);
  });

  // where the done card is drawn, whether its delete is for good
  for (const [name, view, options, forGood] of [
    ["History", "history", undefined, true],
    ["Today's DONE TODAY", "history", { deleteForGood: false }, false],
  ]) {
    test(`Delete in ${name} offers UNDO for 5 seconds; ${forGood ? "then removes the item for good" : "and removes nothing for good"}`, async (t) => {
      freeze(t);
      const sent = answerCommands();
      const done = { ...REPORT, status: "done" };
      const card = renderItemCard(done, view, options);
      document.getElementById("inbox-content").append(card);
      click(action(card, "delete"));
      await settle();
      assert.deepEqual(commandNames(sent), ["get_item", "delete_item"]);
      assert.deepEqual(toasts(), [{ text: forGood ? T.PERMANENTLY_DELETED : T.DELETED, type: "info", action: T.UNDO, leaving: false }]);
      assert.equal(refreshes, 1);
      t.mock.timers.tick(4999);
      assert.deepEqual(commandNames(sent), ["get_item", "delete_item"], "nothing for good while UNDO is offered");
      t.mock.timers.tick(1);
      await settle();
      assert.deepEqual(commandNames(sent).slice(2), forGood ? ["hard_delete_item"] : []);
    });
  }

  for (const [name, pick] of [
    ["Restore", (card) => action(card, "restore")],
    ["the ticked checkbox", (card) => card.querySelector(".item-checkbox.checked")],
  ]) {
    test(`${name} in History restores with a message and refreshes`, async (t) => {
      freeze(t);
      const sent = answerCommands();
      click(pick(place({ ...REPORT, status: "done" }, "history")));
      await settle();
      assert.deepEqual(sent, [{ command: "restore_item", args: { id: REPORT.id } }]);
      assert.deepEqual(toasts(), [{ text: T.ITEM_RESTORED, type: "info", action: null, leaving: false }]);
      assert.equal(refreshes, 1);
    });
  }

  // view, button, command that fails
  const FAILURES = [
    ["inbox", "done", "complete_item"],
    ["inbox", "delete", "delete_item"],
    ["history", "restore", "restore_item"],
    ["history", "delete", "hard_delete_item"],
  ];
  for (const [view, kind, command] of FAILURES) {
    test(`a failing ${command} shows its text as an error and changes nothing`, async (t) => {
      freeze(t);
      const sent = answerCommands({ [command]: new Error(FAILURE) });
      const card = place(REPORT, view);
      click(action(card, kind));
      await settle();
      // A deletion for good is carried out once its toast has gone.
      if (command === "hard_delete_item") {
        t.mock.timers.tick(5000);
        await settle();
      }
      assert.deepEqual(commandNames(sent).filter((name) => name !== "get_item" && name !== "delete_item" || name === command), [command]);
      assert.deepEqual(toasts().filter((toast) => toast.type === "error"), [{ text: FAILURE, type: "error", action: null, leaving: false }]);
      if (command !== "hard_delete_item") assert.equal(refreshes, 0);
      assert.ok(card.isConnected);
    });
  }

  for (const [kind, mode, title] of [
    ["snooze", "snooze", T.SNOOZE_TITLE],
    ["reschedule", "reschedule", T.RESCHEDULE_TITLE],
  ]) {
    test(`${kind} opens the snooze sheet on the item in mode "${mode}"`, (t) => {
      freeze(t);
      const sent = answerCommands();
      click(action(place(REPORT), kind));
      assert.equal(store.get("snoozeItemId"), REPORT.id);
      assert.equal(store.get("snoozeMode"), mode);
      assert.equal(document.getElementById("snooze-modal-title").textContent, title);
      assert.equal(document.getElementById("snooze-modal").hidden, false);
      assert.equal(document.getElementById("inspector-panel").classList.contains("open"), false);
      assert.deepEqual(sent, []);
    });
  }
});

describe("open the source", () => {
  const MOVED_TO = "/home/ana/Archive/Report.pdf";

  test("a file goes to open_item and a web address to the browser", async (t) => {
    freeze(t);
    const sent = answerCommands();
    click(action(place(REPORT), "open"));
    click(action(place({ ...REPORT, item_type: "url", source_path: "https://example.org/paper" }), "open"));
    await settle();
    assert.deepEqual(sent, [
      { command: "open_item", args: { sourcePath: REPORT.source_path } },
      { service: "opener", action: "open-url", url: "https://example.org/paper", with: null },
    ]);
    assert.deepEqual(toasts(), []);
    assert.equal(refreshes, 0);
  });

  test("a missing file can be located again: picked, relocated and refreshed", async (t) => {
    freeze(t);
    const asked = answerDialogs(() => true);
    const sent = answerCommands({ open_item: new Error(T.FILE_NOT_FOUND), pick_file: MOVED_TO });
    click(action(place(REPORT), "open"));
    await settle();
    assert.deepEqual(asked, [`${T.FILE_NOT_FOUND}\n\n${T.LOCATE}`]);
    assert.deepEqual(sent.slice(1), [
      { command: "pick_file", args: {} },
      { command: "relocate_file", args: { id: REPORT.id, newPath: MOVED_TO } },
    ]);
    assert.deepEqual(toasts(), [{ text: T.RELOCATED, type: "success", action: null, leaving: false }]);
    assert.equal(refreshes, 1);
  });

  // answer to the question, picked path, commands sent
  const DECLINED = [
    ["the question is declined", false, MOVED_TO, ["open_item"]],
    ["the picker is cancelled", true, null, ["open_item", "pick_file"]],
  ];
  for (const [name, agree, picked, commands] of DECLINED) {
    test(`nothing more happens when ${name}`, async (t) => {
      freeze(t);
      answerDialogs(() => agree);
      const sent = answerCommands({ open_item: new Error(T.FILE_NOT_FOUND), pick_file: picked });
      click(action(place(REPORT), "open"));
      await settle();
      assert.deepEqual(commandNames(sent), commands);
      assert.deepEqual(toasts(), []);
      assert.equal(refreshes, 0);
    });
  }

  test("any other failure is an error toast, without the question", async (t) => {
    freeze(t);
    const asked = answerDialogs(() => true);
    const text = "Permission denied";
    const sent = answerCommands({ open_item: new Error(text) });
    click(action(place(REPORT), "open"));
    await settle();
    assert.deepEqual(commandNames(sent), ["open_item"]);
    assert.deepEqual(toasts(), [{ text, type: "error", action: null, leaving: false }]);
    assert.deepEqual(asked, []);
  });
});

describe("card click", () => {
  test("opens the drawer on the card's item and marks only that card", (t) => {
    freeze(t);
    const first = place(REPORT);
    const second = place({ ...REPORT, id: "second-id", title: "Slides", source_path: null });
    click(first.querySelector(".item-title"));
    assert.ok(first.classList.contains("inspector-active"));
    click(second);
    assert.deepEqual([first.classList.contains("inspector-active"), second.classList.contains("inspector-active")], [false, true]);
    assert.ok(document.getElementById("inspector-panel").classList.contains("open"));
    assert.equal(document.getElementById("inspector-item-title").value, "Slides");
  });

  test("the buttons and the checkbox are not card clicks", (t) => {
    freeze(t);
    answerCommands();
    const card = place(REPORT);
    for (const kind of ["done", "delete"]) click(action(card, kind).querySelector("svg"));
    click(card.querySelector(".item-checkbox svg"));
    assert.equal(card.classList.contains("inspector-active"), false);
    assert.equal(document.getElementById("inspector-panel").classList.contains("open"), false);
  });
});

describe("renderItemList", () => {
  test("draws one card per item into the completed list, newest first, ties in their order", (t) => {
    freeze(t);
    document.getElementById("item-list-inner").append(document.createElement("p"));
    const items = [
      makeItem({ id: "old", status: "done", created_at: "2024-06-01T08:00:00+00:00" }),
      makeItem({ id: "tie-a", status: "done", created_at: "2024-06-10T08:00:00.000Z" }),
      makeItem({ id: "new", status: "done", created_at: "2024-06-11T23:30:00-04:00" }),
      makeItem({ id: "tie-b", status: "done", created_at: "2024-06-10T08:00:00+00:00" }),
    ];
    const given = items.map((item) => item.id);
    renderItemList(items, "history");
    const inner = document.getElementById("item-list-inner");
    assert.deepEqual([...inner.children].map((card) => card.dataset.id), ["new", "tie-a", "tie-b", "old"]);
    assert.ok([...inner.children].every((card) => card.querySelector(".item-checkbox.checked")));
    assert.deepEqual(items.map((item) => item.id), given, "the caller's list is left as it was");
  });

  test("does nothing when the completed list's element is missing", (t) => {
    freeze(t);
    const inner = document.getElementById("item-list-inner");
    const parent = inner.parentElement;
    inner.remove();
    try {
      assert.doesNotThrow(() => renderItemList([makeItem(REPORT)], "history"));
      assert.equal(document.querySelector(".item-card"), null);
    } finally {
      parent.append(inner);
    }
  });
});
