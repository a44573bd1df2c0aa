// The main window driven from the keyboard alone (real key presses through
// the X server), on the realistic library: `g` then a letter and Ctrl+1…7
// reach every view, `?` lists the keys, every sheet and dialog takes the
// focus, keeps Tab inside and gives the focus back when Escape closes it, the
// item menu opens with the Menu key and Shift+F10 and is walked with the
// arrows, and every command of the palette runs from its field. Screenshots
// of the key list and of the palette, light and dark, go to build/screenshots/.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { installDefaultHandler } from "./support/default-handler.mjs";
import { query } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { shoot, toasts, waitOnPage, waitForToast } from "./support/views.mjs";
import { findWindow, waitForWindow, xdotool } from "./support/x11.mjs";

const profile = makeProfile("keyboard");
let app;
let window;
// Where "Open Data Location" hands the folder.
let opener;

before(async () => {
  makeLibrary(profile, { user_name: "Robin", theme: "light" });
  opener = installDefaultHandler(profile, { types: ["inode/directory"] });
  app = await launchApp({ profile });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
  xdotool("windowmove", window.id, 0, 0);
  window = findWindow("Quorvel", app.pid);
  giveKeyboard();
});
after(async () => {
  await app?.quit();
});

const page = (body, ...args) => app.script(body, ...args);

// The keys go where the X server sends them: to the main window.
function giveKeyboard() {
  xdotool("windowfocus", "--sync", window.id);
}

// The page fills the frameless window.
async function resize(width, height) {
  xdotool("windowsize", window.id, width, height);
  await waitOnPage(app, `return window.innerWidth === args[0] && window.innerHeight === args[1];`, `${width} x ${height}`, width, height);
  window = findWindow("Quorvel", app.pid);
  giveKeyboard();
}

/** Real key presses, one after the other (xdotool's names: "g", "ctrl+3", "question"). */
async function keys(...names) {
  for (const name of names) {
    xdotool("key", name);
    await sleep(60);
  }
}

async function typeText(text) {
  xdotool("type", "--delay", 20, text);
  await sleep(100);
}

const focused = () =>
  page(`const node = document.activeElement;
        return node ? { id: node.id, tag: node.tagName, action: node.dataset.action ?? null,
                        item: node.closest("[data-id]")?.dataset.id ?? null,
                        layer: node.closest(".modal-overlay, .detail-drawer, .context-menu")?.id ?? null } : null;`);

async function waitForView(view) {
  await waitOnPage(
    app,
    `return location.hash === "#" + args[0] && document.getElementById("nav-" + args[0]).getAttribute("aria-current") === "page"
            && document.querySelectorAll(".nav-item[aria-current]").length === 1;`,
    `the ${view} view, marked current`,
    view,
  );
}

// Tabs into the view's list, whose first card takes the focus itself (every
// step a key press); answers the item's id.
async function focusCard(view) {
  await page(`document.activeElement?.blur(); return null;`);
  for (let presses = 0; presses < 30; presses += 1) {
    await keys("Tab");
    const now = await page(`const node = document.activeElement;
                            return node?.matches(".item-card") && node.closest("#" + args[0] + "-view") ? node.dataset.id : null;`, view);
    if (now) return now;
  }
  return assert.fail(`Tab never reached a card of ${view}`);
}

/** Presses Tab `times` times and answers the layers the focus was in after each. */
async function tabAround(times, shift = false) {
  const seen = new Set();
  for (let i = 0; i < times; i += 1) {
    await keys(shift ? "shift+Tab" : "Tab");
    seen.add((await focused())?.layer ?? null);
  }
  return [...seen];
}

// ---- Going to a view -------------------------------------------------------------

describe("going to a view", () => {
  const LETTERS = [
    ["h", "home"],
    ["i", "inbox"],
    ["t", "today"],
    ["u", "upcoming"],
    ["s", "someday"],
    ["a", "all"],
    ["y", "history"],
    ["p", "settings"],
  ];
  test("g then each letter reaches its view, marked as the current one", async () => {
    for (const [letter, view] of LETTERS) {
      await page(`document.activeElement?.blur(); return null;`);
      await keys("g", letter);
      await waitForView(view);
    }
  });

  test("Ctrl+1 to Ctrl+7 reach the seven views in the sidebar's order", async () => {
    for (const [index, [, view]] of LETTERS.slice(0, 7).entries()) {
      await keys(`ctrl+${index + 1}`);
      await waitForView(view);
    }
  });

  test("typed into a field, the same keys are only text", async () => {
    await keys("g", "i");
    await waitForView("inbox");
    await keys("ctrl+k");
    await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
    await typeText("gt?/");
    await sleep(200);
    assert.deepEqual(await page(`return [location.hash, document.getElementById("cp-input").value, document.getElementById("shortcuts-modal")?.hidden ?? true];`), [
      "#inbox",
      "gt?/",
      true,
    ]);
    await keys("Escape");
  });
});

// ---- The key list -------------------------------------------------------------------

test("? shows every key in a dialog holding the focus; Escape gives the focus back", async () => {
  await keys("g", "i");
  await waitForView("inbox");
  const item = await focusCard("inbox");
  await keys("question");
  await waitOnPage(app, `return document.getElementById("shortcuts-modal")?.hidden === false;`, "the key list");
  assert.equal((await focused()).layer, "shortcuts-modal");
  assert.deepEqual(await tabAround(3), ["shortcuts-modal"]);
  for (const [width, height] of [[1440, 1000], [960, 680]]) {
    await resize(width, height);
    for (const theme of ["light", "dark"]) {
      await page(`document.documentElement.dataset.theme = args[0]; return null;`, theme);
      await shoot(app, `shortcuts-${width}-${theme}.png`);
    }
  }
  await page(`document.documentElement.dataset.theme = "light"; return null;`);
  await keys("Escape");
  await waitOnPage(app, `return document.getElementById("shortcuts-modal").hidden;`, "the list closed");
  assert.deepEqual(await focused(), { id: "", tag: "DIV", action: null, item, layer: null });
});

test("/ opens the search with the keyboard in its field, which lists every command; Escape gives the focus back", async () => {
  await keys("g", "i");
  await waitForView("inbox");
  const item = await focusCard("inbox");
  await keys("slash");
  // The list draws only the rows on screen; each tells the size of the whole list.
  await waitOnPage(
    app,
    `return document.activeElement?.id === "cp-input" && Number(document.querySelector("#cp-results .cp-command")?.getAttribute("aria-setsize")) > 20;`,
    "the palette and its commands",
  );
  await resize(1440, 1000);
  await shoot(app, "palette-commands-1440-light.png");
  await resize(960, 680);
  await keys("Escape");
  await waitOnPage(app, `return document.getElementById("command-palette-modal").hidden;`, "the palette closed");
  assert.deepEqual(await focused(), { id: "", tag: "DIV", action: null, item, layer: null });
});

// ---- Sheets and dialogs -------------------------------------------------------------

describe("every sheet and dialog holds the focus and gives it back", () => {
  test("the snooze sheet, opened with s on a card; also after the card is redrawn", async () => {
    for (const redraw of [false, true]) {
      await keys("g", "i");
      await waitForView("inbox");
      const item = await focusCard("inbox");
      await keys("s");
      await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
      assert.equal((await focused()).layer, "snooze-modal");
      assert.deepEqual(await tabAround(12), ["snooze-modal"]);
      assert.deepEqual(await tabAround(3, true), ["snooze-modal"]);
      if (redraw) {
        await page(`const { refreshCurrentView } = await import("./app.js"); await refreshCurrentView(); return null;`);
        assert.equal(await page(`return document.querySelector("#inbox-view .item-card[data-id='" + args[0] + "'] [data-action='snooze']") !== document.activeElement;`, item), true);
      }
      await keys("Escape");
      await waitOnPage(app, `return document.getElementById("snooze-modal").hidden;`, "the sheet closed");
      assert.deepEqual(await focused(), { id: "", tag: "DIV", action: null, item, layer: null }, redraw ? "after a redraw" : "");
    }
  });

  test("quick add (Ctrl+N), then the schedule sheet it leads to", async () => {
    await keys("g", "i");
    await waitForView("inbox");
    const item = await focusCard("inbox");
    await keys("ctrl+n");
    await waitOnPage(app, `return !document.getElementById("quick-add-modal").hidden;`, "quick add");
    assert.equal((await focused()).id, "qa-task");
    assert.deepEqual(await tabAround(8), ["quick-add-modal"]);
    await keys("Escape");
    await waitOnPage(app, `return document.getElementById("quick-add-modal").hidden;`, "quick add closed");
    assert.equal((await focused()).item, item);

    await keys("ctrl+n");
    await waitOnPage(app, `return document.activeElement?.id === "qa-task";`, "quick add's first kind");
    await keys("Return");
    await waitOnPage(app, `return document.activeElement?.id === "qa-input";`, "the task's field");
    await typeText("Water the ferns");
    await keys("Return");
    await waitOnPage(app, `return !document.getElementById("schedule-modal").hidden;`, "the schedule sheet");
    assert.equal((await focused()).layer, "schedule-modal");
    assert.deepEqual(await tabAround(10), ["schedule-modal"]);
    await keys("Escape");
    await waitOnPage(app, `return document.getElementById("schedule-modal").hidden;`, "the sheet closed");
    assert.equal((await focused()).item, item, "back on the card it all began from");
  });

  test("the drawer, opened from the palette, and the question before clearing", async () => {
    await keys("g", "i");
    await waitForView("inbox");
    const item = await focusCard("inbox");
    await keys("ctrl+k");
    await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
    assert.deepEqual(await tabAround(3), ["command-palette-modal"]);
    const title = await page(`return document.querySelector("#inbox-view .item-card[data-id='" + args[0] + "'] .item-title").textContent;`, item);
    await typeText(title.split(/\s+/).slice(0, 2).join(" "));
    await waitOnPage(app, `return [...document.querySelectorAll("#cp-results .cp-item .cp-title")].some((node) => node.textContent === args[0]);`, "the item found", title);
    const downs = await page(
      `const rows = [...document.querySelectorAll("#cp-results .cp-row")];
       return rows.findIndex((row) => row.querySelector(".cp-title").textContent === args[0]);`,
      title,
    );
    for (let i = 0; i < downs; i += 1) await keys("Down");
    await keys("Return");
    await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
    assert.deepEqual([(await focused()).id, (await focused()).layer], ["inspector-item-title", "inspector-panel"]);
    assert.deepEqual(await tabAround(14), ["inspector-panel"]);
    await keys("Escape");
    await waitOnPage(app, `return !document.getElementById("inspector-panel").classList.contains("open");`, "the drawer closed");
    assert.equal((await focused()).item, item);

    await keys("ctrl+k");
    await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
    await typeText("clear completed");
    await waitOnPage(app, `return document.querySelector("#cp-results .cp-row.selected .cp-title")?.textContent === "Clear Completed Items...";`, "the command");
    await keys("Return");
    await waitOnPage(app, `return document.getElementById("app-dialog")?.contains(document.activeElement) === true;`, "the question");
    assert.deepEqual(await tabAround(3), ["app-dialog"]);
    const done = query(profile.dbPath, "SELECT count(*) FROM items WHERE status = 'done'")[0][0];
    await keys("Escape");
    await waitOnPage(app, `return !document.getElementById("app-dialog");`, "the question gone");
    assert.equal((await focused()).item, item);
    assert.equal(query(profile.dbPath, "SELECT count(*) FROM items WHERE status = 'done'")[0][0], done, "declined: nothing cleared");
  });
});

// ---- The item menu -------------------------------------------------------------------

test("the Menu key and Shift+F10 open the item menu on the focused card; the arrows walk it", async () => {
  await keys("g", "i");
  await waitForView("inbox");
  for (const opener of ["Menu", "shift+F10"]) {
    const item = await focusCard("inbox");
    await keys(opener);
    await waitOnPage(app, `return document.getElementById("context-menu")?.hidden === false;`, `the menu from ${opener}`);
    const entries = await page(`return [...document.querySelectorAll("#context-menu .context-menu-item")].map((node) => node.textContent);`);
    const at = () => page(`return document.activeElement?.closest("#context-menu") ? document.activeElement.textContent : null;`);
    assert.equal(await at(), entries[0]);
    await keys("Down");
    assert.equal(await at(), entries[1]);
    await keys("End");
    assert.equal(await at(), entries.at(-1));
    await keys("Down");
    assert.equal(await at(), entries[0], "round to the first");
    await keys("Up");
    assert.equal(await at(), entries.at(-1));
    await keys("Escape");
    await waitOnPage(app, `return document.getElementById("context-menu").hidden;`, "the menu closed");
    assert.deepEqual(await focused(), { id: "", tag: "DIV", action: null, item, layer: null });
  }
  // Enter chooses: Snooze... opens the sheet on that item.
  const item = await focusCard("inbox");
  await keys("Menu");
  await waitOnPage(app, `return document.activeElement?.closest("#context-menu") !== null;`, "the menu");
  await keys("Down", "Return");
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the sheet from the menu");
  assert.equal(await page(`const { store } = await import("./store.js"); return store.get("snoozeItemId");`), item);
  await keys("Escape");
  await waitOnPage(app, `return document.getElementById("snooze-modal").hidden;`, "the sheet closed");
  assert.equal((await focused()).item, item);
});

// ---- Every command of the palette ----------------------------------------------------------

async function runCommand(text, title) {
  await keys("ctrl+k");
  await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
  await typeText(text);
  await waitOnPage(
    app,
    `return document.querySelector("#cp-results .cp-row.selected .cp-title")?.textContent === args[0];`,
    `"${title}" selected`,
    title,
  );
  await keys("Return");
  await waitOnPage(app, `return document.getElementById("command-palette-modal").hidden;`, "the palette closed");
}

const shown = (id) => page(`return document.getElementById(args[0])?.hidden === false;`, id);

describe("every command runs from the palette's field", () => {
  const VIEWS = [
    ["go home", "Go to Home", "home"],
    ["go inbox", "Go to Inbox", "inbox"],
    ["go today", "Go to Today", "today"],
    ["go upc", "Go to Upcoming", "upcoming"],
    ["someday", "Open Someday", "someday"],
    ["go all", "Go to All Items", "all"],
    ["go hist", "Go to History", "history"],
    ["settings", "Open Settings", "settings"],
  ];
  test("each view", async () => {
    for (const [text, title, view] of VIEWS) {
      await runCommand(text, title);
      await waitForView(view);
    }
  });

  const KINDS = [
    ["new task", "New Task", "What do you need to do?"],
    ["new link", "New Link", "Paste a URL..."],
    ["new note", "New Note", "Write a quick note..."],
    ["new stack", "New Stack", "Name for your new stack..."],
  ];
  test("a new item of each typed kind, and the two ways of adding", async () => {
    for (const [text, title, placeholder] of KINDS) {
      await runCommand(text, title);
      await waitOnPage(app, `return document.activeElement?.id === "qa-input" && document.activeElement.placeholder === args[0];`, `the field for ${title}`, placeholder);
      await keys("Escape");
    }
    for (const [text, title] of [["add some", "Add something"], ["quick cap", "Quick Capture"]]) {
      await runCommand(text, title);
      await waitOnPage(app, `return document.activeElement?.id === "qa-task";`, `quick add from ${title}`);
      await keys("Escape");
    }
  });

  // The system's file dialogs: each closed with Escape, which adds nothing.
  const DIALOGS = [
    ["new file", "New File...", "Select a file"],
    ["new folder", "New Folder...", "Select a folder"],
    ["export", "Export Backup...", "Export Quorvel Backup"],
    ["import", "Import Backup...", "Import Quorvel Backup"],
  ];
  test("a new file or folder, export and import open the system's dialogs", async () => {
    const count = () => query(profile.dbPath, "SELECT count(*) FROM items")[0][0];
    const before = count();
    for (const [text, title, dialogTitle] of DIALOGS) {
      await runCommand(text, title);
      const dialog = await waitForWindow(dialogTitle, app.pid, "IsViewable", { timeout: 10000 });
      xdotool("windowfocus", "--sync", dialog.id);
      await sleep(300);
      await keys("Escape");
      await waitFor(() => !findWindow(dialogTitle, app.pid), { timeout: 10000, what: `"${dialogTitle}" closed` });
      giveKeyboard();
      await keys("Escape");
      await sleep(200);
    }
    assert.equal(count(), before);
  });

  test("the three themes, each saved", async () => {
    for (const [text, title, theme] of [["dark", "Dark Theme", "dark"], ["system th", "System Theme", "system"], ["light", "Light Theme", "light"]]) {
      await runCommand(text, title);
      await waitOnPage(app, `return document.documentElement.dataset.theme === args[0];`, `the ${theme} theme`, theme);
      await waitFor(() => query(profile.dbPath, "SELECT value FROM settings WHERE key = 'theme'")[0]?.[0] === theme, { what: `${theme} saved` });
    }
  });

  test("open the data folder, the key list, and clearing completed items once asked", async () => {
    await page(`document.getElementById("toast-container").replaceChildren(); return null;`);
    await runCommand("open data", "Open Data Location");
    await waitFor(() => opener.opened().some((path) => path.includes(profile.dir) || path.startsWith("file://") || path.startsWith("/")), {
      timeout: 10000,
      what: "the data folder handed to the file manager",
    });
    assert.deepEqual(await toasts(app), [], "no failure shown");

    await runCommand("keyboard", "Keyboard Shortcuts");
    await waitOnPage(app, `return document.getElementById("shortcuts-modal").contains(document.activeElement);`, "the key list");
    await keys("Escape");

    const done = () => query(profile.dbPath, "SELECT count(*) FROM items WHERE status = 'done'")[0][0];
    assert.ok(done() > 0, "the library has completed items");
    await runCommand("clear", "Clear Completed Items...");
    await waitOnPage(app, `return document.activeElement?.dataset.answer === "confirm";`, "the question, its asking button focused");
    await keys("Return");
    await waitFor(() => done() === 0, { what: "the completed items cleared" });
  });
});

// ---- Acting on an item from the palette --------------------------------------------------------

test("an item found shows where it stands and is marked done from the field, UNDO with Ctrl+Z", async () => {
  await keys("g", "i");
  await waitForView("inbox");
  const [[id, title]] = query(profile.dbPath, "SELECT id, title FROM items WHERE status = 'inbox' AND category != 'someday' AND scheduled_at IS NULL AND snoozed_until IS NULL AND length(title) > 6 ORDER BY title LIMIT 1");
  await keys("ctrl+k");
  await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
  await typeText(title);
  await waitOnPage(app, `return document.querySelector("#cp-results .cp-row.selected .cp-title")?.textContent === args[0];`, "the item selected", title);
  assert.equal(await page(`return document.querySelector("#cp-results .cp-row.selected .cp-when").textContent;`), "Inbox");
  for (const theme of ["light", "dark"]) {
    await page(`document.documentElement.dataset.theme = args[0]; return null;`, theme);
    await shoot(app, `palette-item-${theme}.png`);
  }
  await page(`document.documentElement.dataset.theme = "light"; return null;`);
  await keys("ctrl+d");
  await waitOnPage(app, `return document.querySelector("#cp-results .cp-row.selected .cp-when")?.textContent === "Done";`, "the item shown done");
  assert.deepEqual(query(profile.dbPath, `SELECT status FROM items WHERE id = '${id}'`), [["done"]]);
  assert.equal(await shown("command-palette-modal"), true, "the palette stays");
  await keys("Escape");
  await waitForToast(app, "Done!");
  await keys("ctrl+z");
  await waitFor(() => query(profile.dbPath, `SELECT status FROM items WHERE id = '${id}'`)[0][0] === "inbox", { what: "the item back" });
});
