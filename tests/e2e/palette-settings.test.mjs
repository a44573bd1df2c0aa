// The command palette and the Settings panel in the real program, driven with
// real keys and clicks: finding an item with Ctrl+K, running "Go to Today",
// the theme (also across a restart), the reminder and start-up switches,
// backups through the system's file dialogs, and clearing completed items.
// Screenshots of the open palette and of Settings (its start and its end),
// light and dark, go to build/screenshots/.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchApp, launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { answerQuestion, itemCommand, navigate, shoot, toasts, waitForQuestion, waitForToast, waitOnPage } from "./support/views.mjs";
import { findWindow, waitForWindow, xdotool } from "./support/x11.mjs";

const EXPORT_TITLE = "Export Quorvel Backup";
const IMPORT_TITLE = "Import Quorvel Backup";
const CLEAR_CONFIRM = "Permanently delete all completed items? This cannot be undone.";

const profile = makeProfile("palette-settings");
let app;

before(async () => {
  // The light theme makes the first screenshots light whatever the desktop prefers.
  app = await launchWithSettings({ user_name: "Robin", theme: "light" }, { profile });
});
after(async () => {
  await app?.quit();
});

// ---- Helpers ------------------------------------------------------------------

const page = (body, ...args) => app.script(body, ...args);
const setting = (key) => query(profile.dbPath, `SELECT value FROM settings WHERE key = '${key}'`)[0]?.[0];

async function openPalette() {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
  await waitOnPage(
    app,
    `return !document.getElementById("command-palette-modal").hidden && document.activeElement?.id === "cp-input";`,
    "the palette with the keyboard in its field",
  );
}

/** The palette's rows as [text of the title, selected]; headings as [text, null]. */
function paletteRows() {
  return page(
    `return [...document.getElementById("cp-results").children].map((row) =>
       row.classList.contains("cp-heading") ? [row.textContent, null]
         : [row.querySelector(".cp-title")?.textContent ?? row.textContent, row.classList.contains("selected")]);`,
  );
}

/**
 * Counts the toasts that appear from now on (`toastsSince` answers the
 * count); those of earlier steps are taken away, as they may cover buttons.
 */
function watchToasts() {
  return page(`document.getElementById("toast-container").replaceChildren();
               globalThis.e2eToasts = 0;
               globalThis.e2eToastWatch?.disconnect();
               globalThis.e2eToastWatch = new MutationObserver((records) => {
                 for (const record of records) globalThis.e2eToasts += record.addedNodes.length;
               });
               globalThis.e2eToastWatch.observe(document.getElementById("toast-container"), { childList: true });
               return null;`);
}
const toastsSince = () => page(`return globalThis.e2eToasts;`);

async function settingsPanel() {
  // Opened again from Settings, the panel is drawn afresh after some reads:
  // its controls are the new drawing's, not the old one's still on the page.
  await page(`document.getElementById("btn-clear-done")?.setAttribute("data-drawn-before", ""); return null;`);
  await navigate(app, "settings");
  await waitOnPage(
    app,
    `const clear = document.getElementById("btn-clear-done");
     return clear !== null && !clear.hasAttribute("data-drawn-before");`,
    "the Settings panel",
  );
}

/** Saves Settings as first shown, and scrolled to its end (the data rows and the about block). */
async function shootSettings(theme) {
  await page(`document.getElementById("settings-panel").scrollTop = 0; return null;`);
  await shoot(app, `settings-${theme}.png`);
  await page(`const panel = document.getElementById("settings-panel");
              panel.scrollTop = panel.scrollHeight;
              return null;`);
  await shoot(app, `settings-end-${theme}.png`);
  await page(`document.getElementById("settings-panel").scrollTop = 0; return null;`);
}

/** Clicks a switch as the user does: on its track, which the check box covers. */
async function flip(id) {
  await app.driver.findElement(By.css(`label.toggle:has(#${id})`)).click();
}
const switchOn = (id) => page(`return document.getElementById(args[0]).checked;`, id);

/**
 * Waits for the file dialog of this title to be on screen, gives it the
 * keyboard and types into it; answers once it has closed. Each step gets a
 * moment to settle: the dialog completes typed paths while they are typed.
 */
async function answerFileDialog(title, ...keys) {
  const dialog = await waitForWindow(title, app.pid, "IsViewable", { timeout: 10000 });
  xdotool("windowfocus", "--sync", dialog.id);
  await sleep(200);
  for (const step of keys) {
    if (step.type) xdotool("type", "--delay", 15, step.type);
    else xdotool("key", step);
    await sleep(300);
  }
  await waitFor(() => !findWindow(title, app.pid), { timeout: 10000, what: `the dialog "${title}" to close` });
}

/** Clicks a backup button, answers its dialog and waits for the call to end. */
async function backupThroughDialog(buttonId, title, ...keys) {
  await app.driver.findElement(By.id(buttonId)).click();
  await answerFileDialog(title, ...keys);
  await waitOnPage(app, `return document.getElementById(args[0]).disabled === false;`, `${buttonId} to be free`, buttonId);
}

// ---- Command palette --------------------------------------------------------------

test("Ctrl+K, the beginning of a title and Enter open the drawer on that item", async () => {
  for (const title of ["Call the plumber", "Read the quarterly report", "Renew the passport"]) {
    await itemCommand(app, "addItem", { title, item_type: "task", category: "do" });
  }
  await openPalette();
  // Begins no command's word, so the report is all that is found.
  await app.driver.actions().sendKeys("quar").perform();
  await waitFor(async () => {
    const rows = await paletteRows();
    return rows.length === 1 && rows[0][0] === "Read the quarterly report" ? rows : null;
  }, { what: "the search list to hold the report alone" });

  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
  assert.deepEqual(
    await page(`return [document.getElementById("command-palette-modal").hidden,
                        document.getElementById("drawer-title").textContent,
                        document.getElementById("inspector-item-title").value];`),
    [true, "Read the quarterly report", "Read the quarterly report"],
  );
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitOnPage(app, `return !document.getElementById("inspector-panel").classList.contains("open");`, "the drawer to close");
});

test("Enter on \"Go to Today\" closes the palette and draws Today once", async () => {
  await navigate(app, "inbox");
  // Every drawing of Today fills its container; count the fillings.
  await page(`globalThis.e2eTodayDraws = 0;
              new MutationObserver((records) => {
                for (const record of records) if (record.addedNodes.length > 0) globalThis.e2eTodayDraws += 1;
              }).observe(document.getElementById("today-content"), { childList: true });
              return null;`);

  await openPalette();
  const rows = await waitFor(async () => {
    const shown = await paletteRows();
    // The three recent items have come when the COMMANDS heading follows them.
    return shown[9]?.[0] === "COMMANDS" ? shown : null;
  }, { what: "the default list with three recent items" });
  assert.deepEqual(rows.slice(0, 6), [
    ["QUICK ACTIONS", null],
    ["Add something", true],
    ["Quick Capture", false],
    ["Go to Today", false],
    ["Open Someday", false],
    ["RECENT", null],
  ]);
  assert.deepEqual(
    rows.slice(6, 9).map(([title]) => title).sort(),
    ["Call the plumber", "Read the quarterly report", "Renew the passport"],
  );
  await shoot(app, "palette-light.png");

  await app.driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN).perform();
  assert.deepEqual((await paletteRows()).find(([, selected]) => selected), ["Go to Today", true]);
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await waitOnPage(
    app,
    `return location.hash === "#today" && !document.getElementById("today-view").hidden && globalThis.e2eTodayDraws > 0;`,
    "Today to be drawn",
  );
  // A second drawing would follow at once; give it time to show.
  await sleep(1000);
  assert.deepEqual(
    await page(`return [globalThis.e2eTodayDraws, document.getElementById("command-palette-modal").hidden,
                        document.getElementById("view-title").textContent];`),
    [1, true, "Today"],
  );
});

// ---- Settings: switches ----------------------------------------------------------------

test("\"Enable Reminders\" turned off is stored \"false\" and still off after leaving Settings", async () => {
  await settingsPanel();
  await shootSettings("light");
  assert.equal(await switchOn("setting-notifications"), true, "on by default");
  await flip("setting-notifications");
  await waitFor(() => setting("notifications_enabled") === "false", { what: "the stored value \"false\"" });

  await navigate(app, "inbox");
  await settingsPanel();
  assert.equal(await switchOn("setting-notifications"), false);
});

test("the start-up switch writes the sign-in entry and removes it again", async () => {
  const entry = join(profile.config, "autostart", "Quorvel.desktop");
  await settingsPanel();
  assert.equal(await switchOn("setting-autostart"), false);

  await flip("setting-autostart");
  await waitForToast(app, "Startup enabled.");
  assert.ok(existsSync(entry), `${entry} exists`);
  assert.match(readFileSync(entry, "utf8"), /^Exec=.* --minimized$/m);
  // Drawn afresh, the switch reads the entry.
  await navigate(app, "inbox");
  await settingsPanel();
  assert.equal(await switchOn("setting-autostart"), true);

  await flip("setting-autostart");
  await waitForToast(app, "Startup disabled.");
  assert.ok(!existsSync(entry), "the entry is gone");
  assert.equal(setting("launch_at_startup"), "false", "the stored setting is not the switch");
});

// ---- Settings: data --------------------------------------------------------------------

test("Export writes a backup through the save dialog, and Import of it restores the items", async () => {
  const backup = join(profile.dir, "backups", "my-backup.json");
  mkdirSync(dirname(backup), { recursive: true });
  await settingsPanel();

  // The name field holds the proposed name, selected: a typed path replaces it.
  await backupThroughDialog("btn-export", EXPORT_TITLE, "ctrl+a", { type: backup }, "Return");
  await waitForToast(app, "Backup exported successfully.");
  const data = JSON.parse(readFileSync(backup, "utf8"));
  assert.deepEqual(Object.keys(data), ["version", "exported_at", "items", "settings"]);
  assert.equal(data.version, "1.0.0");
  assert.ok(!Number.isNaN(Date.parse(data.exported_at)), data.exported_at);
  const stored = query(profile.dbPath, "SELECT id, title, status FROM items WHERE status != 'deleted' ORDER BY id");
  assert.deepEqual(data.items.map(({ id, title, status }) => [id, title, status]).sort(), stored);
  assert.equal(data.settings.notifications_enabled, "false");
  assert.equal(data.settings.user_name, "Robin");

  // Lost meanwhile: the import brings it back as it was.
  const [[lostId]] = query(profile.dbPath, "SELECT id FROM items WHERE title = 'Call the plumber'");
  await itemCommand(app, "deleteItem", lostId);
  assert.deepEqual(query(profile.dbPath, `SELECT status FROM items WHERE id = '${lostId}'`), [["deleted"]]);

  await backupThroughDialog("btn-import", IMPORT_TITLE, "ctrl+l", { type: backup }, "Return");
  const restored = data.items.length;
  await waitForToast(app, `Restored ${restored} ${restored === 1 ? "item" : "items"}.`);
  assert.deepEqual(query(profile.dbPath, `SELECT status FROM items WHERE id = '${lostId}'`), [["inbox"]]);
});

test("closing the export or import dialog with Escape shows no toast", async () => {
  await settingsPanel();
  await watchToasts();
  await backupThroughDialog("btn-export", EXPORT_TITLE, "Escape");
  await backupThroughDialog("btn-import", IMPORT_TITLE, "Escape");
  await sleep(500);
  assert.equal(await toastsSince(), 0, JSON.stringify(await toasts(app)));
});

test("Clear asks first: declining keeps the completed items, accepting removes all three", async () => {
  for (const title of ["Old invoice", "Old ticket", "Old letter"]) {
    const item = await itemCommand(app, "addItem", { title, item_type: "task", category: "do" });
    await itemCommand(app, "completeItem", item.id);
  }
  const doneCount = () => query(profile.dbPath, "SELECT count(*) FROM items WHERE status = 'done'")[0][0];
  assert.equal(doneCount(), 3);
  await settingsPanel();
  await watchToasts();

  await app.driver.findElement(By.id("btn-clear-done")).click();
  assert.equal(await waitForQuestion(app), CLEAR_CONFIRM);
  await answerQuestion(app, "cancel");
  await waitOnPage(app, `return document.getElementById("btn-clear-done").disabled === false;`, "Clear to be free");
  await sleep(300);
  assert.equal(await toastsSince(), 0);
  assert.equal(doneCount(), 3);

  await app.driver.findElement(By.id("btn-clear-done")).click();
  await waitForQuestion(app);
  await answerQuestion(app, "confirm");
  await waitForToast(app, "Cleared 3 completed items.");
  assert.equal(doneCount(), 0);
});

// ---- Settings: theme ------------------------------------------------------------------------

test("\"Dark\" darkens the page at once, and the program starts dark the next time", async () => {
  await settingsPanel();
  await app.driver.findElement(By.css('.theme-option[data-theme="dark"]')).click();
  // Read at once, before the save could have been answered.
  assert.equal(await page(`return document.documentElement.dataset.theme;`), "dark");
  assert.equal(await page(`return getComputedStyle(document.body).backgroundColor;`), "rgb(21, 21, 19)");
  await waitFor(() => setting("theme") === "dark", { what: "the stored theme" });
  await waitOnPage(app, `return document.querySelector(".theme-option.active")?.dataset.theme === "dark";`, "Dark marked active");

  await app.quit();
  app = await launchApp({ profile });
  assert.equal(await page(`return document.documentElement.dataset.theme;`), "dark");
  assert.equal(await page(`return getComputedStyle(document.body).backgroundColor;`), "rgb(21, 21, 19)");
  await settingsPanel();
  assert.deepEqual(
    await page(`return [...document.querySelectorAll(".theme-option.active")].map((node) => node.textContent);`),
    ["Dark"],
  );
  await shootSettings("dark");

  await navigate(app, "inbox");
  await openPalette();
  // The three recent items have come when the COMMANDS heading follows them.
  await waitFor(async () => (await paletteRows())[9]?.[0] === "COMMANDS", { what: "the default list with three recent items" });
  await shoot(app, "palette-dark.png");
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitOnPage(app, `return document.getElementById("command-palette-modal").hidden;`, "the palette to close");
});
