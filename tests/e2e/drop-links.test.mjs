// Web addresses dragged from a browser onto the real program: the main
// window takes one as a link item titled with the page's title, and the
// quick-capture window captures one as the main window does.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { navigate, waitOnPage, waitForToast } from "./support/views.mjs";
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

test("plain words dragged from another program are not announced: there is nothing to add", async () => {
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eReports = [];
    for (const name of ["drag-over", "drag-leave", "file-drop"]) {
      shell.listen(name, (payload) => globalThis.e2eReports.push({ name, payload }));
    }
    return null;`);
  const main = findWindow("Quorvel", app.pid);
  const target = { x: main.x + Math.round(main.width / 2), y: main.y + 150 };
  await dragText("just a few words", [[target.x - 20, target.y - 10], [target.x, target.y]], { beforeRelease: () => sleep(300) });
  await sleep(300);
  assert.deepEqual(await app.script("return globalThis.e2eReports;"), [], "no drop feedback, no drop");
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
