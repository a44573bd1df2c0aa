// The quick-capture window of the real program, used as a user would: the
// global shortcut, typing, Enter, and a click on the suggestion of a copied
// web address. Its page has no automation session of its own, so what it did
// is read from the database and from the main window, and the suggestion is
// found on the screen by its colour. Screenshots of the window with its
// suggestion, light and dark, go to build/screenshots/. The window follows
// the main window's theme while it is open.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchWithSettings } from "./support/app.mjs";
import { python, query, screenshot, screenshotPath } from "./support/helpers.mjs";
import { sleep, stop, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { clockOf, isTomorrowAtNine, navigate, toasts, waitForTimelineEntry } from "./support/views.mjs";
import {
  findWindow,
  holdClipboard,
  openQuickCapture as openQuickCaptureWindow,
  QUICK_CAPTURE_KEYS,
  waitForQuickCapture,
  xdotool,
} from "./support/x11.mjs";

const TEXT_QC_TITLE = "Quick Capture";
const TEXT_TOMORROW_GROUP = "Tomorrow";

// The themes' strong accent (the suggestion's background) and surface (the panel's).
const LOOK = {
  light: { accent: "B14113", surface: [255, 255, 255] },
  lightHover: { accent: "963710" },
  dark: { accent: "FF8552", surface: [29, 29, 26] },
};

let app;
let clipboardOwner;

before(async () => {
  // With a name saved the main window shows no first-run prompt behind ours.
  app = await launchWithSettings({ user_name: "Robin" }, { profile: makeProfile("quick-capture") });
});
after(async () => {
  await app?.quit();
  if (clipboardOwner) await stop(clipboardOwner.pid);
});

function quickCapture() {
  return findWindow(TEXT_QC_TITLE, app.pid);
}

/** Opens the window with the shortcut and waits until it has the keyboard. */
async function openQuickCapture() {
  assert.equal(quickCapture()?.mapState, "IsUnMapped");
  return openQuickCaptureWindow(app.pid);
}

/** The suggestion on the screen: the solid patch of the accent colour inside the window. */
function findSuggestion(window, theme) {
  const found = JSON.parse(
    python("pixels.py", "patch", window.x, window.y, window.width, window.height, LOOK[theme].accent, 12),
  );
  // Its text breaks the colour up: the widest unbroken part may be its padding alone.
  return found && found.width >= 8 && found.height >= 16 ? found : null;
}

async function waitForSuggestion(window, theme) {
  let last = null;
  // Found twice in the same place: it has finished sliding in.
  return waitFor(
    () => {
      const found = findSuggestion(window, theme);
      const settled = found && last && JSON.stringify(found) === JSON.stringify(last);
      last = found;
      return settled ? found : null;
    },
    { timeout: 10000, interval: 150, what: "the copied-link suggestion on the screen" },
  );
}

/** The panel's colour, in its drag strip near its left end (the suggestion sits at the right). */
function panelColour(window) {
  return JSON.parse(python("pixels.py", "at", window.x + 10 + 24, window.y + 10 + 8));
}

test("asked for as soon as the main window is ready, before its own page has loaded, the window comes up ready for what is typed at once", async () => {
  // The panel's page loads a second after the main window's; shown before
  // that, the window waits for its page, then takes the keys at once.
  const line = "Typed the moment it opened";
  xdotool("key", QUICK_CAPTURE_KEYS);
  const window = await waitForQuickCapture(app.pid, "IsViewable");
  await waitFor(() => Number(xdotool("getwindowfocus")) === window.id, { timeout: 5000, what: "the keyboard" });
  xdotool("type", "--delay", "15", line);
  xdotool("key", "Return");
  await waitForQuickCapture(app.pid, "IsUnMapped");
  assert.deepEqual(query(app.profile.dbPath, `SELECT item_type, status FROM items WHERE title = '${line}'`), [["task", "scheduled"]]);
});

test("a typed line with Enter is stored for tomorrow at 09:00, the window hides, and the main window's Upcoming shows it", async () => {
  const line = "Call the dentist about Tuesday";
  await navigate(app, "upcoming");
  const since = new Date();
  await openQuickCapture();
  xdotool("type", "--delay", "15", line);
  xdotool("key", "Return");
  await waitForQuickCapture(app.pid, "IsUnMapped");

  const rows = query(
    app.profile.dbPath,
    `SELECT item_type, category, source_path, note, status, scheduled_at FROM items WHERE title = '${line}'`,
  );
  assert.equal(rows.length, 1, `stored: ${JSON.stringify(rows)}`);
  const [[type, category, sourcePath, note, status, scheduledAt]] = rows;
  assert.deepEqual([type, category, sourcePath, note, status], ["task", "do", null, null, "scheduled"]);
  assert.ok(isTomorrowAtNine(scheduledAt, since), scheduledAt);

  // The main window hears of it and redraws the view it shows, unasked.
  const [, entry] = await waitForTimelineEntry(app, "upcoming-timeline", TEXT_TOMORROW_GROUP, line);
  assert.deepEqual([entry.day, clockOf(entry.clock)], ["Tomorrow", { hour: 9, minute: 0 }], `time label "${entry.label}"`);
  // Quietly: a new item is no reminder.
  assert.deepEqual((await toasts(app)).filter(([message]) => message === "A reminder has arrived!"), []);
});

test("a copied web address is offered inside the window, and a click on the offer fills the field", async () => {
  const address = "https://example.com/articles/quiet-hours?ref=e2e";
  clipboardOwner = await holdClipboard(address);
  const since = new Date();
  const window = await openQuickCapture();
  const pill = await waitForSuggestion(window, "light");
  // Wholly inside the window, clear of its edges.
  assert.ok(pill.left > window.x && pill.top > window.y, JSON.stringify({ pill, window }));
  assert.ok(pill.left + pill.width < window.x + window.width && pill.top + pill.height < window.y + window.height);
  assert.deepEqual(panelColour(window), LOOK.light.surface);
  screenshot(screenshotPath("quick-capture-light.png"), window);

  xdotool("mousemove", pill.left + Math.round(pill.width / 2), pill.top + Math.round(pill.height / 2));
  await sleep(300);
  xdotool("click", 1);
  // Taken, the offer goes (and its hover colour with it).
  await waitFor(() => findSuggestion(window, "light") === null && findSuggestion(window, "lightHover") === null, {
    what: "the offer to go once clicked",
  });
  xdotool("key", "Return");
  await waitForQuickCapture(app.pid, "IsUnMapped");
  xdotool("mousemove", 5, 795);

  const rows = query(
    app.profile.dbPath,
    `SELECT item_type, category, source_path, scheduled_at FROM items WHERE title = '${address}'`,
  );
  assert.equal(rows.length, 1, `stored: ${JSON.stringify(rows)}`);
  const [[type, category, sourcePath, scheduledAt]] = rows;
  assert.deepEqual([type, category, sourcePath], ["url", "visit", address]);
  assert.ok(isTomorrowAtNine(scheduledAt, since), scheduledAt);
});

test("the open window turns dark as soon as the main window's Settings choose Dark, its offer too; Escape hides it storing nothing", async () => {
  const { profile } = app;
  await navigate(app, "settings");
  const stored = query(profile.dbPath, "SELECT count(*) FROM items");

  const window = await openQuickCapture();
  await waitForSuggestion(window, "light");
  await app.script(`document.querySelector('.theme-option[data-theme="dark"]').click(); return null;`);
  await waitFor(() => JSON.stringify(panelColour(window)) === JSON.stringify(LOOK.dark.surface), {
    what: "the open window to turn dark",
  });
  await waitForSuggestion(window, "dark");
  screenshot(screenshotPath("quick-capture-dark.png"), window);

  xdotool("key", "Escape");
  await waitForQuickCapture(app.pid, "IsUnMapped");
  assert.deepEqual(query(profile.dbPath, "SELECT count(*) FROM items"), stored);
  await stop(clipboardOwner.pid);
  clipboardOwner = null;
});
