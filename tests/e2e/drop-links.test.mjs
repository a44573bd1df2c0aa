// Web addresses dragged from a browser onto the real program: the main
// window takes one as a link item titled with the page's title, and the
// quick-capture window captures one as the main window does. Plain text
// that is a web address is taken as a link in every form it comes in, but
// a drop on a text field is the field's text; other plain text is refused.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { navigate, waitForStill, waitOnPage, waitForToast } from "./support/views.mjs";
import { QUICK_CAPTURE_KEYS, dragLink, dragText, findWindow, waitForQuickCapture, xdotool } from "./support/x11.mjs";

const TEXT_SCHEDULED = "Scheduled!";
const TEXT_QC_TITLE = "Quick Capture";

let app;
before(async () => {
  app = await launchWithSettings({ user_name: "Robin" }, { profile: makeProfile("drop-links") });
});
after(async () => {
  await app?.quit();
});

const rowsFor = (url) =>
  query(app.profile.dbPath, `SELECT title, item_type, category, source_path, status FROM items WHERE source_path = '${url}'`);

function sheetTitle() {
  return waitOnPage(
    app,
    `const sheet = document.getElementById("schedule-modal");
     return sheet && !sheet.hidden ? document.getElementById("schedule-modal-title").textContent : null;`,
    "the schedule sheet",
  );
}

test("a link dragged from a browser onto the main window becomes a link item titled with the page's title", async () => {
  await navigate(app, "inbox");
  const url = "https://example.org/articles/slow-reading?ref=e2e";
  const title = "Slow reading — a field guide";
  const main = findWindow("Quorvel", app.pid);
  const target = { x: main.x + Math.round(main.width / 2), y: main.y + Math.round(main.height / 2) };
  await dragLink(url, title, [[target.x - 20, target.y - 10], [target.x, target.y]], {
    beforeRelease: () => sleep(300),
  });
  assert.equal(await sheetTitle(), title);
  await app.driver.findElement(By.css('#schedule-options [data-schedule="tomorrow"]')).click();
  await waitForToast(app, TEXT_SCHEDULED);
  assert.deepEqual(rowsFor(url), [[title, "url", "visit", url, "scheduled"]]);
});

// The forms plain text comes in: all that GTK offers, then each alone (the
// web view reads none of the last two).
const TEXT_FORMS = [null, "text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "STRING"];

test("plain text that is a web address, in any form, dropped on the main window becomes a link item", async () => {
  await navigate(app, "inbox");
  const main = findWindow("Quorvel", app.pid);
  for (const [index, form] of TEXT_FORMS.entries()) {
    const url = `https://example.org/plain/${index}`;
    // Over the sidebar, not a field: anywhere on the window takes it.
    const target = { x: main.x + 120, y: main.y + 300 + index * 20 };
    const refused = await dragText(`  ${url}\n`, [[target.x - 20, target.y - 10], [target.x, target.y]], {
      form,
      beforeRelease: () => sleep(300),
    });
    assert.equal(refused, false, `${form ?? "every form"}: the drop is taken`);
    assert.equal(await sheetTitle(), url, form ?? "every form");
    await app.driver.findElement(By.css('#schedule-options [data-schedule="tomorrow"]')).click();
    await waitFor(() => rowsFor(url).length === 1, { what: `the link dragged as ${form ?? "every form"}` });
    assert.deepEqual(rowsFor(url), [[url, "url", "visit", url, "scheduled"]]);
  }
});

test("plain words dragged from another program are refused and not announced: there is nothing to add", async () => {
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eReports = [];
    for (const name of ["drag-over", "drag-leave", "file-drop"]) {
      shell.listen(name, (payload) => globalThis.e2eReports.push({ name, payload }));
    }
    return null;`);
  const main = findWindow("Quorvel", app.pid);
  const target = { x: main.x + Math.round(main.width / 2), y: main.y + 150 };
  // Moved about over the window, so that the page is asked again and again.
  const way = [[-60, -30], [-40, -20], [-20, -10], [-10, -5], [0, 0]].map(([dx, dy]) => [target.x + dx, target.y + dy]);
  for (const [text, form] of [["just a few words", null], ["see https://example.org/", null], ["example.org", "UTF8_STRING"]]) {
    const refused = await dragText(text, way, {
      form,
      beforeRelease: () => sleep(300),
    });
    assert.equal(refused, true, text);
  }
  await sleep(300);
  assert.deepEqual(await app.script("return globalThis.e2eReports;"), [], "no drop feedback, no drop");
});

test("a web address dropped as plain text on a text field goes into the field, and nothing is added", async () => {
  await app.driver.findElement(By.id("btn-global-search")).click();
  const field = await app.driver.findElement(By.id("cp-input"));
  await waitFor(() => field.isDisplayed(), { what: "the palette's field" });
  // Measured where it comes to rest, not while the palette slides in.
  await waitForStill(app, "command-palette-modal", "the palette in place");
  const box = await app.script(`const r = document.getElementById("cp-input").getBoundingClientRect(); return { x: r.x + 40, y: r.y + r.height / 2 };`);
  const main = findWindow("Quorvel", app.pid);
  const target = { x: main.x + Math.round(box.x), y: main.y + Math.round(box.y) };
  const url = "https://example.org/plain/into-the-field";
  await dragText(url, [[target.x - 20, target.y - 5], [target.x, target.y]], { beforeRelease: () => sleep(300) });
  await waitFor(async () => (await field.getAttribute("value")) === url, { what: "the address in the field" });
  await sleep(500);
  assert.equal(await app.script(`return document.getElementById("schedule-modal").hidden;`), true, "no schedule sheet");
  assert.deepEqual(rowsFor(url), []);
  xdotool("key", "Escape");
});

test("a link dropped on the quick-capture window is captured there, titled with the page's title", async () => {
  const url = "https://example.org/talks/e2e-drop";
  const title = "A talk worth watching";
  xdotool("key", QUICK_CAPTURE_KEYS);
  const window = await waitForQuickCapture(app.pid);
  const target = { x: window.x + Math.round(window.width / 2), y: window.y + Math.round(window.height / 2) };
  await dragLink(url, title, [[target.x - 20, target.y - 5], [target.x, target.y]], {
    beforeRelease: () => sleep(300),
  });
  await waitFor(() => findWindow(TEXT_QC_TITLE, app.pid) !== null, { what: "the quick-capture window" });
  // The field shows the title, and Enter saves it for tomorrow.
  await sleep(500);
  xdotool("key", "Return");
  await waitFor(() => rowsFor(url).length === 1, { timeout: 10000, what: "the captured link" });
  const [[storedTitle, type, , source, status]] = rowsFor(url);
  assert.deepEqual([storedTitle, source, status], [title, url, "scheduled"]);
  assert.ok(["url", "video"].includes(type), type);
});

test("plain text that is a web address dropped on the quick-capture window is captured there", async () => {
  const url = "https://example.org/plain/quick";
  xdotool("key", QUICK_CAPTURE_KEYS);
  const window = await waitForQuickCapture(app.pid);
  const target = { x: window.x + Math.round(window.width / 2), y: window.y + Math.round(window.height / 2) };
  const way = [[-60, -10], [-40, -5], [-20, -5], [0, 0]].map(([dx, dy]) => [target.x + dx, target.y + dy]);
  assert.equal(await dragText("just a few words", way, { beforeRelease: () => sleep(300) }), true, "plain words are refused");
  await dragText(url, way, { beforeRelease: () => sleep(300) });
  await sleep(500);
  xdotool("key", "Return");
  await waitFor(() => rowsFor(url).length === 1, { timeout: 10000, what: "the captured address" });
  assert.deepEqual(rowsFor(url), [[url, "url", "visit", url, "scheduled"]]);
  assert.deepEqual(query(app.profile.dbPath, "SELECT id FROM items WHERE title LIKE '%few words%'"), []);
});
