// The reminder engine in the running program: scheduled items come back as
// desktop notifications (the fake server records them), are marked fired,
// and the pages hear "reminder-fired". One profile through three starts.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { startNotificationServer } from "./support/services.mjs";

const ONE_ITEM_TITLE = "Quorvel — Time to deal with this";
const SUMMARY_TITLE = "Quorvel — While you were away";
const SUMMARY_TAIL = " things were waiting for you.";

const profile = makeProfile("reminders");
let server;
let app;
before(async () => {
  server = await startNotificationServer(profile.dir);
});
after(async () => {
  await app?.quit();
  await server?.stop();
});

// A time as the pages write it: "YYYY-MM-DDTHH:MM:SS.sssZ".
const pageTime = (ms) => new Date(ms).toISOString();

async function addScheduled(title, scheduledAt) {
  const added = await app.call("add_item", {
    item: { title, item_type: "task", category: "do", scheduled_at: scheduledAt },
  });
  assert.equal(added.value?.status, "scheduled", JSON.stringify(added));
  return added.value;
}

async function getItem(id) {
  const answer = await app.call("get_item", { id });
  assert.ok(answer.value, JSON.stringify(answer));
  return answer.value;
}

const notifications = () => server.received().map(({ app_name, summary, body }) => ({ app_name, summary, body }));

function firedLog(ids) {
  return query(profile.dbPath, "SELECT item_id, action FROM reminder_log ORDER BY item_id")
    .filter(([id]) => ids.includes(id));
}

test("two items that fell due while the program was not running share one summary at the next start", async () => {
  app = await launchApp({ profile });
  // Already overdue, but the start-up check has run and the next check is
  // 30 seconds away: ended before then, the program leaves them unfired.
  const overdue = pageTime(Date.now() - 60 * 60 * 1000);
  const first = await addScheduled("Renew the passport", overdue);
  const second = await addScheduled("Call the bank", overdue);
  await app.quit();
  app = null;
  assert.deepEqual(
    query(profile.dbPath, `SELECT reminder_fired FROM items WHERE id IN ('${first.id}', '${second.id}')`),
    [[0], [0]],
    "the first run ended before its periodic check",
  );
  assert.deepEqual(notifications(), []);

  app = await launchApp({ profile });
  // The count, then the titles, earliest due first (both are due at once: in the order added).
  const summary = { app_name: "Quorvel", summary: SUMMARY_TITLE, body: `2${SUMMARY_TAIL}\n${first.title}\n${second.title}` };
  await waitFor(() => notifications().length > 0, { timeout: 15000, what: "the summary notification" });
  for (const item of [first, second]) {
    const fired = await getItem(item.id);
    assert.equal(fired.reminder_fired, true, item.title);
    assert.equal(fired.status, "scheduled");
    assert.equal(fired.scheduled_at, item.scheduled_at);
  }
  // The start-up check sent everything it sends before the page was ready,
  // in one burst; a per-item notification would have followed the summary.
  assert.deepEqual(notifications(), [summary]);
  // This server shows no action buttons, so none are offered; the program's
  // icon and entry go with every notification.
  const [sent] = server.received();
  assert.deepEqual({ actions: sent.actions, icon: sent.app_icon, entry: sent.hints["desktop-entry"] },
    { actions: [], icon: "dev.talvenor.quorvel", entry: "dev.talvenor.quorvel" });
  assert.deepEqual(firedLog([first.id, second.id]), [first.id, second.id].sort().map((id) => [id, "fired"]));
  // Its null "reminder-fired" went out before any page was loaded, so no
  // page can hear it; the pages read fresh data when they load.
});

test("an item that falls due while the program runs is announced, marked fired, and the pages hear it", async () => {
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eFired = [];
    shell.listen("reminder-fired", (payload) => globalThis.e2eFired.push(payload));
    return null;`);
  const before = notifications().length;
  const dueAt = Date.now() + 5000;
  const item = await addScheduled("Water the plants", pageTime(dueAt));

  // Checks run every 30 seconds, so it comes at most about 30 s late.
  await waitFor(() => notifications().length > before, { timeout: 45000, what: "the reminder's notification" });
  assert.deepEqual(notifications().slice(before), [{ app_name: "Quorvel", summary: ONE_ITEM_TITLE, body: item.title }]);

  const heard = await waitFor(async () => {
    const fired = await app.script("return globalThis.e2eFired;");
    return fired.length > 0 ? fired : null;
  }, { timeout: 10000, what: "reminder-fired in the page" });
  assert.equal(heard.length, 1, JSON.stringify(heard));
  // The item as the check read it, before marking it.
  assert.deepEqual(
    { id: heard[0].id, title: heard[0].title, reminder_fired: heard[0].reminder_fired },
    { id: item.id, title: item.title, reminder_fired: false },
  );

  const fired = await getItem(item.id);
  assert.equal(fired.reminder_fired, true);
  assert.equal(fired.status, "scheduled");
  assert.ok(Date.parse(fired.updated_at) >= dueAt - 1000, `fired at ${fired.updated_at}, due ${pageTime(dueAt)}`);
  assert.deepEqual(firedLog([item.id]), [[item.id, "fired"]]);
});

test("with notifications switched off, a due item is marked fired and nothing is shown", async () => {
  assert.deepEqual(await app.call("save_setting", { key: "notifications_enabled", value: "false" }), { value: null });
  const item = await addScheduled("Quietly due", pageTime(Date.now() - 1000));
  const before = notifications().length;
  // The next start's check finds it at once; waiting 30 s for a periodic
  // check would show the same.
  await app.quit();
  app = await launchApp({ profile });

  assert.equal((await getItem(item.id)).reminder_fired, true);
  assert.deepEqual(firedLog([item.id]), [[item.id, "fired"]]);
  // Nothing to wait for: a notification would have been sent while the page
  // was loading; allow a moment for the server to record it anyway.
  await sleep(1000);
  assert.deepEqual(notifications().slice(before), []);
});
