// A reminder's notification carries the program's icon and desktop entry,
// and where the server shows actions it offers "Done" and "Snooze"; a click
// on it opens the main window on the item. Each action does what the card's
// button does, the page hears of it, and the notification goes. The fake
// server invokes each action as a user would; Snooze gives the default
// snooze chosen in Settings.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { waitFor } from "./support/processes.mjs";
import { APP_ID, makeProfile } from "./support/profile.mjs";
import { startNotificationServer } from "./support/services.mjs";
import { waitForWindow } from "./support/x11.mjs";

const ONE_ITEM_TITLE = "Quorvel — Time to deal with this";

const profile = makeProfile("notification-actions");
let server;
let app;
before(async () => {
  server = await startNotificationServer(profile.dir, { actions: true });
});
after(async () => {
  await app?.quit();
  await server?.stop();
});

// One overdue item, announced on its own by the next start's check.
async function startWithOneDueItem(title) {
  if (!app) app = await launchApp({ profile });
  const added = await app.call("add_item", {
    item: { title, item_type: "task", category: "do", scheduled_at: new Date(Date.now() - 60_000).toISOString() },
  });
  assert.ok(added.value, JSON.stringify(added));
  await app.quit();
  const before = server.received().length;
  app = await launchApp({ profile });
  const [shown] = await waitFor(() => {
    const fresh = server.received().slice(before);
    return fresh.length > 0 ? fresh : null;
  }, { timeout: 15000, what: "the reminder" });
  assert.equal(shown.summary, ONE_ITEM_TITLE);
  assert.equal(shown.body, title);
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eActions = [];
    shell.listen("item-action", (payload) => globalThis.e2eActions.push(payload));
    return null;`);
  return { item: added.value, notification: shown };
}

async function heardAction() {
  return waitFor(async () => {
    const heard = await app.script("return globalThis.e2eActions;");
    return heard.length > 0 ? heard : null;
  }, { timeout: 10000, what: "item-action in the page" });
}

const getItem = async (id) => (await app.call("get_item", { id })).value;

test("the notification names the program's icon and entry and offers Open, Done and Snooze", async () => {
  const { notification } = await startWithOneDueItem("Return the library books");
  assert.equal(notification.app_icon, APP_ID);
  assert.equal(notification.hints["desktop-entry"], APP_ID);
  assert.deepEqual(notification.actions, ["default", "Open", "done", "Done", "snooze", "Snooze"]);
});

test("\"Done\" completes the item, tells the page, and closes the notification", async () => {
  const { item, notification } = await startWithOneDueItem("Pay the electricity bill");
  await server.invoke(notification.id, "done");
  const heard = await heardAction();
  assert.deepEqual(heard.map(({ action, item: { id, status } }) => ({ action, id, status })), [
    { action: "done", id: item.id, status: "done" },
  ]);
  assert.equal((await getItem(item.id)).status, "done");
  await waitFor(() => server.closed().includes(notification.id), { what: "the notification to close" });
});

test("\"Snooze\" snoozes the item by the default snooze (one hour), tells the page, and closes the notification", async () => {
  const { item, notification } = await startWithOneDueItem("Book the dentist");
  const asked = Date.now();
  await server.invoke(notification.id, "snooze");
  const [heard] = await heardAction();
  assert.equal(heard.action, "snooze");
  const snoozed = await getItem(item.id);
  assert.equal(snoozed.reminder_fired, false, "it will be announced again");
  const back = Date.parse(snoozed.snoozed_until) - asked;
  assert.ok(back > 59 * 60_000 && back < 61 * 60_000, `back in ${back} ms`);
  assert.equal(heard.item.snoozed_until, snoozed.snoozed_until);
  await waitFor(() => server.closed().includes(notification.id), { what: "the notification to close" });
});

test("\"Snooze\" follows the default snooze chosen in Settings", async () => {
  const { item, notification } = await startWithOneDueItem("Water the balcony plants");
  // As the Settings panel's Default Snooze saves it.
  assert.deepEqual(await app.call("save_setting", { key: "snooze_default", value: "30_min" }), { value: null });
  const asked = Date.now();
  await server.invoke(notification.id, "snooze");
  await heardAction();
  const back = Date.parse((await getItem(item.id)).snoozed_until) - asked;
  assert.ok(back > 29 * 60_000 && back < 31 * 60_000, `back in ${back} ms`);
});

test("a click on the notification brings the hidden main window forward, open on the item", async () => {
  const { item, notification } = await startWithOneDueItem("Renew the car insurance");
  await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
  await waitForWindow("Quorvel", app.pid, "IsUnMapped");
  await server.invoke(notification.id, "default");
  await waitForWindow("Quorvel", app.pid, "IsViewable");
  const [heard] = await heardAction();
  assert.deepEqual({ action: heard.action, id: heard.item.id }, { action: "open", id: item.id });
  const drawer = await app.script(`
    const panel = document.getElementById("inspector-panel");
    return { open: panel.classList.contains("open"), title: document.getElementById("inspector-item-title").value };`);
  assert.deepEqual(drawer, { open: true, title: item.title });
  assert.equal((await getItem(item.id)).status, "scheduled", "opening changes nothing");
  await waitFor(() => server.closed().includes(notification.id), { what: "the notification to close" });
});
