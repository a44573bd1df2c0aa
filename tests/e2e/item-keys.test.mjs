// The single keys on the focused item, with real key presses only (through
// the X server) on the realistic library: Tab reaches the list, the arrows
// reach the item, and each key acts on it as its button would, seen in the
// database, on the clipboard and in the browser handed the address; every
// sheet the keys open gives the focus back to the same item, and the list
// redrawn after an action keeps the focus in it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { installDefaultHandler } from "./support/default-handler.mjs";
import { query } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { shoot, waitForToast, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const profile = makeProfile("item-keys");
let app;
let window;
let browser;

before(async () => {
  makeLibrary(profile, { user_name: "Robin", theme: "light" });
  browser = installDefaultHandler(profile);
  app = await launchApp({ profile });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
  xdotool("windowmove", window.id, 0, 0);
  await resize(1440, 1000);
});
after(async () => {
  await app?.quit();
});

// The page fills the frameless window; the keyboard stays with it.
async function resize(width, height) {
  xdotool("windowsize", window.id, width, height);
  await waitOnPage(app, `return window.innerWidth === args[0] && window.innerHeight === args[1];`, `${width} x ${height}`, width, height);
  window = findWindow("Quorvel", app.pid);
  xdotool("windowfocus", "--sync", window.id);
}

async function keys(...names) {
  for (const name of names) {
    xdotool("key", name);
    await sleep(60);
  }
}

const status = (id) => query(profile.dbPath, `SELECT status FROM items WHERE id = '${id}'`)[0]?.[0];

// The item that holds the focus (the card or row itself, or null), and the layer it is in.
const focused = () =>
  app.script(`const node = document.activeElement;
              const item = node?.closest("[data-walk-index]");
              return { item: item && node === item ? item.dataset.id : null,
                       list: node?.closest("[data-walk-list]")?.dataset.walkList ?? null,
                       layer: node?.closest(".modal-overlay, .detail-drawer, .context-menu")?.id ?? null };`);

// The ids of a list's items in order, as the page shows them.
const listIds = (name) =>
  app.script(`const list = [...document.querySelectorAll("[data-walk-list]")].find((node) => node.dataset.walkList === args[0]);
              return list ? [...list.querySelectorAll("[data-walk-index]")].map((node) => node.dataset.id) : [];`, name);

async function showView(letter, view, list = view) {
  await keys("Escape", "g", letter);
  await waitOnPage(app, `return location.hash === "#" + args[0] && document.querySelector("[data-walk-list='" + args[1] + "'] [data-walk-index]");`, `the ${view} list`, view, list);
}

// From the top of the page, Tab into the list, then Down to the item `id`.
async function reach(list, id) {
  await app.script(`document.activeElement?.blur(); return null;`);
  const inList = async () => {
    const now = await focused();
    return now.list === list && now.item !== null;
  };
  for (let presses = 0; presses < 30 && !(await inList()); presses += 1) await keys("Tab");
  assert.ok(await inList(), `Tab reaches ${list}`);
  await keys("Home");
  const ids = await listIds(list);
  const at = ids.indexOf(id);
  assert.ok(at >= 0, `${id} in ${list}`);
  for (let step = 0; step < at; step += 1) await keys("Down");
  assert.equal((await focused()).item, id, "on the item");
}

// The Inbox's items of a kind, in the list's order, as the database has them.
async function inboxItems(where = "1 = 1") {
  const ids = await listIds("inbox");
  const rows = query(profile.dbPath, `SELECT id, title, source_path FROM items WHERE status = 'inbox' AND ${where}`);
  return ids.map((id) => rows.find((row) => row[0] === id)).filter(Boolean);
}

describe("each key acts on the focused card", () => {
  test("d marks it done, and the focus stays in the redrawn list; Ctrl+Z undoes it", async () => {
    await showView("i", "inbox");
    const [[id]] = await inboxItems();
    await reach("inbox", id);
    await keys("d");
    await waitFor(() => status(id) === "done", { what: "the item done" });
    await waitForToast(app, "Done!");
    await waitOnPage(app, `return !document.querySelector("[data-walk-list='inbox'] [data-id='" + args[0] + "']");`, "the card gone", id);
    const after = await waitOnPage(app, `const node = document.activeElement; return node?.closest("[data-walk-list='inbox']") && node.matches("[data-walk-index]") && node.dataset.id;`, "the focus on the next card");
    assert.notEqual(after, id);
    await keys("ctrl+z");
    await waitFor(() => status(id) === "inbox", { what: "the item back" });
  });

  test("Delete deletes it with UNDO", async () => {
    await showView("i", "inbox");
    const [, [id]] = await inboxItems();
    await reach("inbox", id);
    await keys("Delete");
    await waitFor(() => status(id) === "deleted", { what: "the item deleted" });
    await waitForToast(app, "Deleted.");
    await keys("ctrl+z");
    await waitFor(() => status(id) === "inbox", { what: "the item back" });
  });

  test("s opens the snooze sheet on it, 2 picks In 1 Hour; the focus comes back to the list", async () => {
    await showView("i", "inbox");
    const [, , [id]] = await inboxItems();
    await reach("inbox", id);
    await keys("s");
    await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
    assert.equal((await focused()).layer, "snooze-modal");
    // The sheet starts on the user's default snooze (one hour unless chosen), for Enter to take.
    assert.equal(await app.script(`return document.activeElement?.dataset.snooze ?? null;`), "1_hour");
    // The numbered presets, at both sizes and in both themes.
    for (const [width, height] of [[960, 680], [1440, 1000]]) {
      await resize(width, height);
      for (const theme of ["light", "dark"]) {
        await app.script(`document.documentElement.dataset.theme = args[0]; return null;`, theme);
        await shoot(app, `item-keys/snooze-sheet-${width}-${theme}.png`);
      }
    }
    await app.script(`document.documentElement.dataset.theme = "light"; return null;`);
    const before = Date.now();
    await keys("2");
    await waitFor(() => status(id) === "scheduled", { what: "the item snoozed" });
    const [[until]] = query(profile.dbPath, `SELECT snoozed_until FROM items WHERE id = '${id}'`);
    const hour = (Date.parse(until) - before) / 60000;
    assert.ok(hour > 58 && hour < 62, `an hour ahead: ${until}`);
    await waitForToast(app, "Snoozed!");
    await waitOnPage(app, `return document.getElementById("snooze-modal").hidden && document.activeElement?.closest("[data-walk-list='inbox']");`, "the focus back in the list");
  });

  test("Enter opens the drawer on it and r the sheet to reschedule it; Escape gives the focus back to the same card each time", async () => {
    await showView("u", "upcoming", "upcoming-timeline");
    const [id] = await listIds("upcoming-timeline");
    await reach("upcoming-timeline", id);
    await keys("Return");
    await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
    assert.equal((await focused()).layer, "inspector-panel");
    const [[title]] = query(profile.dbPath, `SELECT title FROM items WHERE id = '${id}'`);
    assert.equal(await app.script(`return document.getElementById("inspector-item-title").value;`), title);
    await keys("Escape");
    await waitOnPage(app, `return !document.getElementById("inspector-panel").classList.contains("open");`, "the drawer closed");
    assert.equal((await focused()).item, id);

    await keys("r");
    await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the sheet");
    assert.equal(await app.script(`return document.getElementById("snooze-modal-title").textContent;`), "Reschedule until...");
    await keys("Escape");
    await waitOnPage(app, `return document.getElementById("snooze-modal").hidden;`, "the sheet closed");
    assert.equal((await focused()).item, id);
  });

  test("c copies its link and o hands the link to the browser", async () => {
    await showView("i", "inbox");
    const [[id, , url]] = await inboxItems("source_path LIKE 'https://%'");
    await reach("inbox", id);
    await keys("c");
    await waitForToast(app, "Link copied.");
    const copied = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
    assert.equal(copied, url);
    await keys("o");
    await waitFor(() => browser.opened().includes(url), { timeout: 10000, what: "the link handed to the browser" });
    assert.equal((await focused()).item, id, "the card keeps the focus");
  });
});

describe("in the completed list and the library", () => {
  test("History: d restores the focused card, Delete removes one for good once its UNDO has gone", async () => {
    await showView("y", "history");
    const [first, second] = await listIds("history");
    await reach("history", first);
    await keys("d");
    await waitFor(() => status(first) !== "done", { what: "the item restored" });
    await waitForToast(app, "Item restored.");
    await reach("history", second);
    await keys("Delete");
    await waitForToast(app, "Permanently deleted.");
    await waitFor(() => status(second) === undefined, { timeout: 10000, what: "the item removed for good" });
  });

  test("All Items: d on a focused row marks it done", async () => {
    await showView("a", "all");
    const ids = await listIds("all");
    const open = ids.find((id) => ["inbox", "scheduled"].includes(status(id)));
    await reach("all", open);
    await keys("d");
    await waitFor(() => status(open) === "done", { what: "the row's item done" });
  });

  test("no key acts while a field is typed in: the letters are the field's", async () => {
    await showView("a", "all");
    const filter = () => app.script(`return document.querySelector(".all-filter").value;`);
    const before = query(profile.dbPath, "SELECT status, count(*) FROM items GROUP BY status");
    await app.script(`document.activeElement?.blur(); return null;`);
    for (let presses = 0; presses < 30 && !(await app.script(`return document.activeElement?.matches(".all-filter");`)); presses += 1) await keys("Tab");
    xdotool("type", "--delay", 30, "dsrc");
    await keys("Delete");
    await sleep(300);
    assert.equal(await filter(), "dsrc");
    assert.deepEqual(query(profile.dbPath, "SELECT status, count(*) FROM items GROUP BY status"), before);
  });
});
