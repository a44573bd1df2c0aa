// Automatic backups in the real program on the realistic library: a start
// with an old last-backup time writes today's backup into the data folder's
// backups folder and rotates the copies from earlier runs; Settings lists
// them, and a restore from the list asks first and then goes through the
// import; a backup that fails says so once, not at every start. Screenshots of the section in both themes go to
// build/screenshots/backups/.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { query, screenshot, screenshotPath } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { startNotificationServer } from "./support/services.mjs";
import { answerQuestion, navigate, waitForQuestion, waitForToast, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const DAY_MS = 24 * 60 * 60 * 1000;

// The local date `daysAgo` days before today, as the backups' names write it.
function localDate(daysAgo) {
  const date = new Date();
  date.setHours(12, 0, 0, 0);
  date.setDate(date.getDate() - daysAgo);
  const two = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

const nameOf = (date) => `quorvel-backup-${date}.json`;

// The Monday of a date's week, as a day number, to tell weeks apart.
function weekOf(date) {
  const [year, month, day] = date.split("-").map(Number);
  const days = Date.UTC(year, month - 1, day) / DAY_MS;
  return days - ((new Date(days * DAY_MS).getUTCDay() + 6) % 7);
}

function backupsIn(folder) {
  return readdirSync(folder)
    .filter((name) => /^quorvel-backup-\d{4}-\d{2}-\d{2}\.json$/.test(name))
    .sort()
    .reverse();
}

function libraryProfile(name, lastBackupAt) {
  const profile = makeProfile(name);
  makeLibrary(profile, { user_name: "Robin", theme: "light", last_backup_at: lastBackupAt });
  return profile;
}

test("a start with an old last backup writes today's, and the rotation keeps seven daily and four weekly copies", async () => {
  const profile = libraryProfile("backup-start", new Date(Date.now() - 3 * DAY_MS).toISOString());
  const folder = join(profile.dataDir, "backups");
  mkdirSync(folder, { recursive: true });
  // Forty days of copies from earlier runs, and a file of the user's own.
  for (let daysAgo = 1; daysAgo <= 40; daysAgo++) writeFileSync(join(folder, nameOf(localDate(daysAgo))), "{}");
  writeFileSync(join(folder, "my notes.txt"), "mine");

  const app = await launchApp({ profile });
  try {
    const today = join(folder, nameOf(localDate(0)));
    await waitFor(() => existsSync(today), { timeout: 15000, what: "today's backup" });
    await waitFor(() => backupsIn(folder).length === 11, { timeout: 5000, what: "the rotation" });

    const backup = JSON.parse(readFileSync(today, "utf8"));
    const [[stored]] = query(profile.dbPath, "SELECT COUNT(*) FROM items WHERE status != 'deleted'");
    assert.ok(stored > 50, "the realistic library");
    assert.equal(backup.items.length, stored);
    assert.equal(backup.version, "1.0.0");

    const kept = backupsIn(folder);
    assert.deepEqual(kept.slice(0, 7), [0, 1, 2, 3, 4, 5, 6].map((daysAgo) => nameOf(localDate(daysAgo))));
    const weekly = kept.slice(7).map((name) => name.slice(15, 25));
    assert.equal(new Set(weekly.map(weekOf)).size, 4, `four copies of four weeks: ${weekly}`);
    assert.ok(weekly.every((date) => weekOf(date) <= weekOf(kept[6].slice(15, 25))), "older than the daily ones");
    assert.ok(existsSync(join(folder, "my notes.txt")), "the user's own file stays");
    assert.deepEqual(readdirSync(folder).filter((name) => name.endsWith(".tmp")), [], "no temporary file left");

    const [[last]] = query(profile.dbPath, "SELECT value FROM settings WHERE key = 'last_backup_at'");
    assert.ok(Date.now() - Date.parse(last) < 60000, `the time stored: ${last}`);

    await navigate(app, "settings");
    const status = await waitOnPage(
      app,
      `return document.querySelector("#settings-backups .setting-desc")?.textContent ?? null;`,
      "the backups section",
    );
    assert.match(status, /^Last backup: Today, /);
    const listed = await app.script(
      `return [...document.querySelectorAll("#backup-list .btn-restore")].map((node) => node.dataset.backup);`,
    );
    assert.deepEqual(listed, kept);
  } finally {
    await app.quit();
  }
});

test("a restore from the list asks first, then brings the library back as the copy has it", async () => {
  const profile = libraryProfile("backup-restore", new Date(Date.now() - 2 * DAY_MS).toISOString());
  const app = await launchApp({ profile });
  try {
    const today = join(profile.dataDir, "backups", nameOf(localDate(0)));
    await waitFor(() => existsSync(today), { timeout: 15000, what: "today's backup" });
    // Copies of earlier days, as earlier runs made them in the morning.
    for (const daysAgo of [1, 2, 5, 12]) {
      const copy = join(profile.dataDir, "backups", nameOf(localDate(daysAgo)));
      copyFileSync(today, copy);
      const morning = new Date();
      morning.setDate(morning.getDate() - daysAgo);
      morning.setHours(9, 5, 0, 0);
      utimesSync(copy, morning, morning);
    }
    const [[id, title]] = query(profile.dbPath, "SELECT id, title FROM items WHERE status = 'inbox' LIMIT 1");
    assert.deepEqual(await app.call("hard_delete_item", { id }), { value: null });
    const count = () => query(profile.dbPath, `SELECT COUNT(*) FROM items WHERE id = '${id}'`)[0][0];
    assert.equal(count(), 0);
    // Only the folder's own copies, by name.
    assert.deepEqual(await app.call("restore_backup", { name: "../quorvel.db" }), {
      error: 'No automatic backup is called "../quorvel.db".',
      type: "string",
    });

    await navigate(app, "settings");
    await waitOnPage(app, `return document.querySelector("#backup-list .btn-restore") !== null;`, "the list");
    const restore = `document.querySelector('#backup-list [data-backup="${nameOf(localDate(0))}"]').click(); return null;`;

    // Declined: nothing restored.
    await app.script(restore);
    assert.match(await waitForQuestion(app), /^Restore the backup of Today\? /);
    await answerQuestion(app, "cancel");
    assert.equal(count(), 0);

    await app.script(restore);
    await waitForQuestion(app);
    await answerQuestion(app, "confirm");
    const backup = JSON.parse(readFileSync(today, "utf8"));
    await waitForToast(app, `Restored ${backup.items.length} items.`);
    assert.deepEqual(query(profile.dbPath, `SELECT title FROM items WHERE id = '${id}'`), [[title]]);
    // The page reads the library again: the item is back in its view.
    await navigate(app, "inbox");
    await waitOnPage(
      app,
      `return [...document.querySelectorAll("#inbox-content .item-title")].some((node) => node.textContent === args[0]);`,
      "the restored item in the Inbox",
      title,
    );

    // The section in both themes, at both sizes.
    await navigate(app, "settings");
    await waitOnPage(app, `return document.getElementById("settings-backups") !== null;`, "the backups section");
    let window = findWindow("Quorvel", app.pid);
    for (const [width, height] of [
      [960, 680],
      [1440, 1000],
    ]) {
      xdotool("windowsize", window.id, width, height);
      xdotool("windowmove", window.id, 0, 0);
      await waitOnPage(app, `return window.innerWidth === args[0];`, `the page at ${width}`, width);
      window = findWindow("Quorvel", app.pid);
      for (const theme of ["light", "dark"]) {
        await app.script(
          `const { applyTheme } = await import("./theme.js");
           applyTheme(args[0]);
           document.getElementById("toast-container").replaceChildren();
           document.getElementById("settings-backups").scrollIntoView({ block: "center" });
           await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
           return null;`,
          theme,
        );
        // Past the colours' own transitions.
        await sleep(400);
        screenshot(screenshotPath(`backups/settings-${theme}-${width}x${height}.png`), window);
      }
    }
  } finally {
    await app.quit();
  }
});

test("a backup that cannot be written says so once, and not again at the next start", async () => {
  const profile = libraryProfile("backup-fails", new Date(Date.now() - 3 * DAY_MS).toISOString());
  // The folder's place is taken by a file: no backup can be written.
  writeFileSync(join(profile.dataDir, "backups"), "in the way");
  const server = await startNotificationServer(profile.dir);
  try {
    const failures = () => server.received().filter((record) => record.summary === "Quorvel — Automatic backup failed");
    let app = await launchApp({ profile });
    try {
      await waitFor(() => failures().length === 1, { timeout: 15000, what: "the failure's notification" });
      assert.match(failures()[0].body, /^Failed to create the backups folder: .+\. Quorvel tries again later/);
      await navigate(app, "settings");
      const status = await waitOnPage(
        app,
        `return document.querySelector("#settings-backups .setting-desc")?.textContent ?? null;`,
        "the backups section",
      );
      assert.match(status, /^The last backup failed: Failed to create the backups folder: /);
    } finally {
      await app.quit();
    }

    app = await launchApp({ profile });
    try {
      // The start's check runs as the program sets up, before its page is
      // ready, and fails at once; a second more is room to spare.
      await sleep(1000);
      assert.equal((await app.call("list_backups", {})).value?.backups.length, 0);
      assert.equal(failures().length, 1, "told once");
      assert.equal(readFileSync(join(profile.dataDir, "backups"), "utf8"), "in the way");
    } finally {
      await app.quit();
    }
  } finally {
    await server.stop();
  }
});
