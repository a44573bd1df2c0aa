// What a new user meets in the first week, in the real program: a note typed
// in the drawer survives a reminder firing meanwhile and is saved by Escape;
// saving, completing and undoing, or restoring an overdue item never
// announces it a second time; eight items due in one check share one
// summary; every delete and the snooze can be undone; Today with only
// finished items says there is nothing for today.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { startNotificationServer } from "./support/services.mjs";
import { navigate, toasts, waitOnPage, waitForToast } from "./support/views.mjs";

const ONE_ITEM_TITLE = "Quorvel — Time to deal with this";
const SUMMARY_TITLE = "Quorvel — While you were away";
const TEXT_NOTHING_TODAY = "Nothing for today.";

const profile = makeProfile("first-week");
let server;
let app;
before(async () => {
  server = await startNotificationServer(profile.dir);
  app = await launchWithSettings({ user_name: "Robin" }, { profile });
});
after(async () => {
  await app?.quit();
  await server?.stop();
});

const pageTime = (ms) => new Date(ms).toISOString();
const notifications = () => server.received().map(({ summary, body }) => ({ summary, body }));
const row = (id, columns) => query(profile.dbPath, `SELECT ${columns} FROM items WHERE id = '${id}'`)[0] ?? null;

async function add(fields) {
  const added = await app.call("add_item", { item: { item_type: "task", category: "do", ...fields } });
  assert.ok(added.value, JSON.stringify(added));
  return added.value;
}

async function relaunch() {
  await app.quit();
  app = await launchWithSettings({ user_name: "Robin" }, { profile });
}

const card = (id) => `.item-card[data-id="${id}"]`;
async function press(selector) {
  await app.driver.findElement(By.css(selector)).click();
}
// A card's action, hovering the card first as a user would.
async function cardAction(container, id, action) {
  const target = await waitFor(async () => (await app.driver.findElements(By.css(`${container} ${card(id)}`)))[0] ?? null, {
    what: `the card in ${container}`,
  });
  // From elsewhere: a card drawn again under a resting pointer is not hovered.
  await app.driver.actions().move({ x: 2, y: 2 }).move({ origin: target }).perform();
  await target.findElement(By.css(`.action-${action}`)).click();
}
async function undo(text) {
  await waitForToast(app, text);
  await app.driver.findElement(By.xpath(`//div[contains(@class,"toast") and not(contains(@class,"toast-exit"))][span[text()="${text}"]]/button`)).click();
}

test("the drawer keeps a note typed while a reminder fires, Escape saves it, and no action announces an overdue item again", async () => {
  const overdue = await add({ title: "Renew the passport", scheduled_at: pageTime(Date.now() - 3_600_000) });
  // Announced alone by the next start's check.
  await relaunch();
  await waitFor(() => notifications().length === 1, { timeout: 15000, what: "the first reminder" });
  assert.deepEqual(notifications(), [{ summary: ONE_ITEM_TITLE, body: overdue.title }]);

  // Typing in the drawer on Today's card.
  await navigate(app, "today");
  await press(`${card(overdue.id)} .item-title`);
  await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
  const note = await app.driver.findElement(By.id("inspector-note"));
  await note.sendKeys("Photos are in the blue folder");

  // Eight items come due in one check while the user types.
  const storm = [];
  for (let i = 1; i <= 8; i += 1) {
    storm.push(await add({ title: `Due together ${i}`, scheduled_at: pageTime(Date.now() - (9 - i) * 60_000) }));
  }
  await waitFor(() => notifications().length === 2, { timeout: 45000, what: "the summary of the eight" });
  assert.deepEqual(notifications()[1], {
    summary: SUMMARY_TITLE,
    body: "8 things were waiting for you.\nDue together 1\nDue together 2\nDue together 3\nand 5 more",
  });
  await waitOnPage(
    app,
    `return [...document.querySelectorAll("#today-content .item-card .item-title")].some((node) => node.textContent.includes("Due together"));`,
    "Today redrawn",
  );
  assert.equal(await app.script(`return document.getElementById("inspector-panel").classList.contains("open");`), true);
  assert.equal(await note.getAttribute("value"), "Photos are in the blue folder");
  await note.sendKeys(Key.ESCAPE);
  await waitFor(() => row(overdue.id, "note")?.[0] === "Photos are in the blue folder", { what: "the note saved by Escape" });
  assert.deepEqual(row(overdue.id, "reminder_fired"), [1], "saving the note keeps the reminder shown");

  // Done, then UNDO; Done again, and Restore from History.
  await cardAction("#today-content", overdue.id, "done");
  await undo("Done!");
  await waitFor(() => row(overdue.id, "status")?.[0] === "scheduled", { what: "the undo" });
  await waitOnPage(app, `return document.querySelector(args[0]) !== null;`, "the card back", `#today-content ${card(overdue.id)}`);
  await cardAction("#today-content", overdue.id, "done");
  await waitFor(() => row(overdue.id, "status")?.[0] === "done", { what: "done again" });
  await navigate(app, "history");
  await cardAction("#item-list-inner", overdue.id, "restore");
  await waitFor(() => row(overdue.id, "status")?.[0] === "scheduled", { what: "the restore" });
  assert.deepEqual(row(overdue.id, "reminder_fired"), [1]);

  // A start announces every unfired due item at once: nothing is left to announce.
  const shown = notifications().length;
  await relaunch();
  await sleep(1500);
  assert.deepEqual(notifications().slice(shown), []);
});

test("Snoozed! offers UNDO, which brings the earlier moment back", async () => {
  const earlier = pageTime(Date.now() + 5 * 86_400_000);
  const item = await add({ title: "Read the lease", scheduled_at: earlier });
  await navigate(app, "upcoming");
  await cardAction("#upcoming-content", item.id, "snooze");
  await press('#snooze-options [data-snooze="tomorrow"]');
  await undo("Snoozed!");
  await waitFor(() => row(item.id, "scheduled_at")?.[0] === earlier, { what: "the earlier moment" });
  assert.deepEqual(row(item.id, "snoozed_until, status"), [null, "scheduled"]);
});

test("with only finished items Today says there is nothing for today, and their delete can be undone", async () => {
  // Nothing else for today: the earlier test's items are put away.
  for (const [id] of query(profile.dbPath, "SELECT id FROM items WHERE status = 'scheduled'")) {
    assert.ok((await app.call("delete_item", { id })).value === null);
  }
  const item = await add({ title: "Posted the letter" });
  assert.ok((await app.call("complete_item", { id: item.id })).value);
  await navigate(app, "inbox");
  await navigate(app, "today");
  const order = await waitOnPage(
    app,
    `const title = document.querySelector("#today-content .empty-title");
     const done = [...document.querySelectorAll("#today-content .timeline-marker")].find((m) => m.textContent === "DONE TODAY");
     return title && done ? [title.textContent, Boolean(title.compareDocumentPosition(done) & 4)] : null;`,
    "Today's empty state and its DONE TODAY group",
  );
  assert.deepEqual(order, [TEXT_NOTHING_TODAY, true]);
  assert.equal(await app.script(`return document.querySelector("#today-content .page-subtitle")?.textContent ?? null;`), null);

  await cardAction("#today-content", item.id, "delete");
  await undo("Deleted.");
  await waitFor(() => row(item.id, "status")?.[0] === "done", { what: "the finished item back" });
});

test("History's delete for good can be undone, and is carried out once its toast has gone", async () => {
  const item = await add({ title: "Old receipt" });
  assert.ok((await app.call("complete_item", { id: item.id })).value);
  await navigate(app, "history");
  await cardAction("#item-list-inner", item.id, "delete");
  await undo("Permanently deleted.");
  await waitFor(() => row(item.id, "status")?.[0] === "done", { what: "the item back in History" });
  await waitOnPage(app, `return document.querySelector(args[0]) !== null;`, "its card back", `#item-list-inner ${card(item.id)}`);

  await cardAction("#item-list-inner", item.id, "delete");
  await waitForToast(app, "Permanently deleted.");
  assert.deepEqual(row(item.id, "status"), ["deleted"], "gone from every view while UNDO is offered");
  await waitFor(async () => (await toasts(app)).length === 0 && row(item.id, "id") === null, {
    timeout: 8000,
    what: "the deletion for good",
  });
});
