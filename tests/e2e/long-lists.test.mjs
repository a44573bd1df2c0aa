// Ten thousand items: the lists draw what is on screen, not the library.
// All Items scrolled to its end shows its last row; select all takes every
// row, marking done acts on every row selected, drawn or not, and its UNDO
// puts each back; History's cards walked to their end with real key presses
// reach the last one.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";

import { By } from "selenium-webdriver";

import { launchApp } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { libraryTool } from "./support/library.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { shoot, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const COUNT = 10_000;
const profile = makeProfile("long-lists");
let app;
let window;

before(async () => {
  execFileSync(libraryTool, ["--db", profile.dbPath, "--count", String(COUNT), "--setting", "user_name=Robin", "--setting", "theme=light"], {
    env: { ...process.env, ...profile.env },
  });
  app = await launchApp({ profile });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
  xdotool("windowmove", window.id, 0, 0);
  xdotool("windowsize", window.id, 960, 680);
  await waitOnPage(app, `return window.innerWidth === 960 && window.innerHeight === 680;`, "960 x 680");
  window = findWindow("Quorvel", app.pid);
  xdotool("windowfocus", "--sync", window.id);
});
after(async () => {
  await app?.quit();
});

const page = (body, ...args) => app.script(body, ...args);
// The page's answer, waited for longer than usual: a first drawing reads ten thousand items.
const waitLong = (body, what, ...args) => waitFor(() => app.script(body, ...args), { timeout: 30000, what });
const stored = (sql) => query(profile.dbPath, sql)[0][0];

async function showAllItems() {
  await app.driver.findElement(By.id("nav-all")).click();
  await waitLong(`return location.hash === "#all" && document.querySelector("#all-table-body .all-row");`, "All Items' rows");
}

test("All Items draws a few screens of its ten thousand rows, and its end shows the last row", async () => {
  await showAllItems();
  const live = stored("SELECT count(*) FROM items WHERE status != 'deleted'");
  const table = await page(`return { drawn: document.querySelectorAll("#all-table-body .all-row").length,
                                     count: Number(document.querySelector(".all-table").getAttribute("aria-rowcount")) - 1 };`);
  assert.equal(table.count, live, "the table tells the size of the whole library");
  assert.ok(table.drawn < 200, `${table.drawn} rows drawn of ${live}`);

  // Down to the end, as the scroll bar's thumb dragged to the bottom does.
  const last = await waitOnPage(
    app,
    `const scroller = document.getElementById("all-view");
     scroller.scrollTop = scroller.scrollHeight;
     const rows = [...document.querySelectorAll("#all-table-body .all-row")];
     const row = rows.at(-1);
     const box = row.getBoundingClientRect();
     const view = scroller.getBoundingClientRect();
     const end = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
     return end && row.getAttribute("aria-rowindex") === String(args[0] + 1) && box.top >= view.top - 2 && box.bottom <= view.bottom + 2
       && { title: row.querySelector(".all-title").textContent, drawn: rows.length };`,
    "the last row on screen at the end",
    live,
  );
  assert.ok(last.drawn < 200, `${last.drawn} rows drawn at the end`);
  const oldest = query(profile.dbPath, "SELECT title FROM items WHERE status != 'deleted' ORDER BY created_at ASC, rowid DESC LIMIT 2");
  assert.ok(oldest.length === 2 && oldest[0][0] !== oldest[1][0], "the oldest item is one of its own");
  assert.equal(last.title, oldest[0][0], "the last row is the oldest item (newest first)");
  await shoot(app, "long-lists/all-end.png");
});

test("select all takes every row, drawn or not; marking done completes every one of them, and UNDO puts each back", async () => {
  await showAllItems();
  const live = stored("SELECT count(*) FROM items WHERE status != 'deleted'");
  const open = stored("SELECT count(*) FROM items WHERE status NOT IN ('deleted', 'done')");
  assert.ok(open > 5000, `${open} items not done`);
  // Every column of every row, the ones a Mark done changes first.
  const everything = () =>
    query(
      profile.dbPath,
      `SELECT status, completed_at, updated_at, id, title, item_type, source_path, note, category, priority, scheduled_at,
              reminder_fired, snoozed_until, created_at, file_name, file_extension, file_size, tags FROM items ORDER BY id`,
    );
  const changedColumns = 3;
  const before = everything();
  await app.driver.findElement(By.css(".all-col-check .all-check")).click();
  assert.equal(await waitOnPage(app, `return document.querySelector(".all-selection-count")?.textContent;`, "the selection's count"), `${live} selected`);

  await app.driver.findElement(By.css(".all-bulk-done")).click();
  await waitLong(
    `return [...document.querySelectorAll(".toast")].some((toast) => toast.textContent.includes(args[0]));`,
    "the toast of the whole run",
    `Marked ${open} items done.`,
  );
  assert.equal(stored("SELECT count(*) FROM items WHERE status NOT IN ('deleted', 'done')"), 0, "every row done, drawn or not");
  const done = everything();
  assert.equal(done.length, before.length);
  for (const [index, row] of done.entries()) {
    const earlier = before[index];
    if (earlier[0] === "done" || earlier[0] === "deleted") {
      assert.deepEqual(row, earlier, "done and deleted items are left as they were");
    } else {
      assert.equal(row[0], "done");
      assert.ok(row[1] && row[1] === row[2], "completed at the time of the change");
      assert.deepEqual(row.slice(changedColumns), earlier.slice(changedColumns), "only the status and its times change");
    }
  }
  await waitLong(`return document.querySelector(".all-row .all-status-badge")?.textContent === "DONE";`, "the rows redrawn as done");

  await app.driver.findElement(By.css(".toast .btn-undo")).click();
  await waitFor(() => stored("SELECT count(*) FROM items WHERE status NOT IN ('deleted', 'done')") === open, {
    timeout: 30000,
    what: "every item put back",
  });
  assert.deepEqual(everything(), before, "every item exactly as it was, its reminder mark and last change included");
});

test("History's cards walked with real key presses to the last of them", async () => {
  await app.driver.findElement(By.id("nav-history")).click();
  await waitLong(`return location.hash === "#history" && document.querySelector("#item-list-inner .item-card");`, "History's cards");
  const size = await page(`return Number(document.querySelector("#item-list-inner .item-card").getAttribute("aria-setsize"));`);
  assert.ok(size >= 1000, `${size} cards in History`);
  const drawn = await page(`return document.querySelectorAll("#item-list-inner .item-card").length;`);
  assert.ok(drawn < 100, `${drawn} cards drawn`);
  await page(`document.querySelector("#item-list-inner .item-card").focus(); return null;`);
  xdotool("key", "End");
  await sleep(200);
  const end = await waitLong(
    `const card = document.activeElement;
     const box = card.getBoundingClientRect();
     const view = document.getElementById("item-list-container").getBoundingClientRect();
     return card.matches(".item-card") && card.getAttribute("aria-posinset") === String(args[0]) && box.bottom <= view.bottom + 2 && box.top >= view.top - 2
       && { drawn: document.querySelectorAll("#item-list-inner .item-card").length };`,
    "the last card focused on screen",
    size,
  );
  assert.ok(end.drawn < 100, `${end.drawn} cards drawn at the end`);
  xdotool("key", "k");
  await sleep(100);
  assert.equal(await page(`return document.activeElement.getAttribute("aria-posinset");`), String(size - 1));
});
