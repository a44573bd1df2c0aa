// Times typed at the end of a line, in the real program: lines typed into
// the quick-capture window with real key presses come back at the time they
// name, titled without it; Backspace keeps the words; a typed time already
// past asks first. Screenshots of the chip in the quick-capture window and in
// quick add (and the palette's "add"), light and dark, go to
// build/screenshots/time-phrases/.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchWithSettings } from "./support/app.mjs";
import { query, screenshot, screenshotPath } from "./support/helpers.mjs";
import { sleep } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { navigate, shoot, waitOnPage } from "./support/views.mjs";
import { findWindow, openQuickCapture as openQuickCaptureWindow, waitForQuickCapture, xdotool } from "./support/x11.mjs";

let app;

before(async () => {
  app = await launchWithSettings({ user_name: "Robin", theme: "light" }, { profile: makeProfile("time-phrases") });
});
after(async () => {
  await app?.quit();
});

const openQuickCapture = () => openQuickCaptureWindow(app.pid);

function typeLine(line) {
  xdotool("type", "--delay", "15", line);
}

function stored(title) {
  return query(app.profile.dbPath, `SELECT category, status, scheduled_at FROM items WHERE title = '${title}'`);
}

// A local day from today at a clock time, as the stored instant; the test
// takes the day both before and after its lines, in case midnight falls between.
function daysAheadAt(from, days, hour) {
  return new Date(from.getFullYear(), from.getMonth(), from.getDate() + days, hour, 0, 0, 0).getTime();
}

function isDaysAheadAt(text, since, days, hour) {
  const at = Date.parse(text);
  return at === daysAheadAt(since, days, hour) || at === daysAheadAt(new Date(), days, hour);
}

test("three lines typed into the quick-capture window come back at their times, without the words in their titles", async () => {
  const since = new Date();
  const lines = [
    ["Call the dentist tomorrow 6pm", "Call the dentist", (at) => isDaysAheadAt(at, since, 1, 18)],
    ["Renew the passport in 3 days", "Renew the passport", (at) => isDaysAheadAt(at, since, 3, 9)],
    ["Learn the banjo someday", "Learn the banjo", (at) => at === null],
  ];
  for (const [line] of lines) {
    await openQuickCapture();
    typeLine(line);
    xdotool("key", "Return");
    await waitForQuickCapture(app.pid, "IsUnMapped");
  }
  for (const [line, title, rightTime] of lines) {
    assert.deepEqual(stored(line), [], `"${line}" is not stored whole`);
    const rows = stored(title);
    assert.equal(rows.length, 1, `"${title}": ${JSON.stringify(rows)}`);
    const [[category, status, scheduledAt]] = rows;
    assert.ok(rightTime(scheduledAt), `"${title}" at ${scheduledAt}`);
    assert.deepEqual([category, status], scheduledAt === null ? ["someday", "inbox"] : ["do", "scheduled"]);
  }
});

test("Backspace right after the time keeps the words, and Enter then saves for tomorrow at 09:00", async () => {
  const since = new Date();
  const line = "Read next friday";
  const window = await openQuickCapture();
  typeLine(line);
  await sleep(300);
  screenshot(screenshotPath("time-phrases/quick-capture-chip-friday-light.png"), window);
  xdotool("key", "BackSpace");
  await sleep(300);
  screenshot(screenshotPath("time-phrases/quick-capture-chip-kept-light.png"), window);
  xdotool("key", "Return");
  await waitForQuickCapture(app.pid, "IsUnMapped");
  const rows = stored(line);
  assert.equal(rows.length, 1, JSON.stringify(rows));
  assert.ok(isDaysAheadAt(rows[0][2], since, 1, 9), rows[0][2]);
});

test("a typed time already past asks in the window; Escape declines and the line stays for another try", async () => {
  const line = "Pay the old bill jan 5 2020";
  const window = await openQuickCapture();
  typeLine(line);
  xdotool("key", "Return");
  await sleep(500);
  screenshot(screenshotPath("time-phrases/quick-capture-past-light.png"), window);
  xdotool("key", "Escape");
  await sleep(300);
  // Still open: the question took the Escape; the next one hides the window.
  assert.equal(findWindow("Quick Capture", app.pid)?.mapState, "IsViewable");
  xdotool("key", "Escape");
  await waitForQuickCapture(app.pid, "IsUnMapped");
  assert.deepEqual(stored("Pay the old bill"), []);
  assert.deepEqual(stored(line), []);
});

// As the Settings panel chooses a theme, saved, so that the quick-capture window follows.
async function chooseTheme(theme) {
  await navigate(app, "settings");
  await app.script(`document.querySelector('.theme-option[data-theme="' + args[0] + '"]').click(); return null;`, theme);
  await waitOnPage(app, `return document.documentElement.dataset.theme === args[0];`, `the ${theme} theme`, theme);
}

test("the chip in quick add and in the quick-capture window, in both themes", async () => {
  const main = findWindow("Quorvel", app.pid);
  for (const theme of ["light", "dark"]) {
    await chooseTheme(theme);
    await shoot(app, `time-phrases/quick-add-chip-${theme}.png`, {
      prepare: `document.getElementById("sidebar-add-btn").click();
                document.getElementById("qa-task").click();
                const field = document.getElementById("qa-input");
                field.value = "Call the dentist about the filling tomorrow 6pm";
                field.dispatchEvent(new Event("input", { bubbles: true }));`,
      area: main,
      pause: 400,
    });
    const shown = await app.script(`return !document.getElementById("qa-time-chip").hidden;`);
    assert.equal(shown, true, "the chip shows in quick add");
    await app.script(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;`);
    await shoot(app, `time-phrases/palette-add-${theme}.png`, {
      prepare: `document.getElementById("btn-global-search").click();
                await new Promise((resolve) => setTimeout(resolve, 100));
                const field = document.getElementById("cp-input");
                field.value = "add Send the invoice on the 24th";
                field.dispatchEvent(new Event("input", { bubbles: true }));
                await new Promise((resolve) => setTimeout(resolve, 200));`,
      area: main,
      pause: 300,
    });
    const adding = await app.script(`return document.querySelector("#cp-results .cp-add .cp-title")?.textContent ?? null;`);
    assert.equal(adding, "Add “Send the invoice”");
    await app.script(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;`);

    const window = await openQuickCapture();
    typeLine("Water the plants tonight");
    await sleep(400);
    screenshot(screenshotPath(`time-phrases/quick-capture-chip-${theme}.png`), window);
    xdotool("key", "Escape");
    await waitForQuickCapture(app.pid, "IsUnMapped");
  }
});
