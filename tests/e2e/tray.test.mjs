// The tray icon: a StatusNotifierItem while the desktop runs a watcher (here
// the fake one, with sni_client.py as the host), an XEmbed icon otherwise;
// its left click and menu bring the main window forward, and "Exit" ends the
// program whatever the close rule says.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { binary, launchApp } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { isAlive, start, stop, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { startTrayWatcher, trayHost } from "./support/services.mjs";
import { trayIconWindow, waitForQuickCapture, waitForWindow } from "./support/x11.mjs";

const TOOLTIP = "Quorvel — Drop it now. Deal with it later.";

function waitForMainWindow(pid, state, timeout = 10000) {
  return waitForWindow("Quorvel", pid, state, { timeout });
}

describe("with a tray watcher running", () => {
  let watcher;
  let app;
  before(async () => {
    watcher = await startTrayWatcher();
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
    await watcher?.stop();
  });

  test("the item registers with its tooltip and is not a menu-only item; no XEmbed icon is shown", () => {
    const props = trayHost(app.pid, "props");
    assert.equal(props.ToolTip.title, TOOLTIP);
    assert.equal(props.ItemIsMenu, false);
    assert.equal(props.Status, "Active");
    assert.ok(props.IconPixmap.length > 0 && props.IconPixmap.every((pixmap) => pixmap.valid), "it has an icon");
    assert.equal(trayIconWindow(app.pid), null);
  });

  test("with nothing due today the menu holds \"Quick Capture…\", \"Open Quorvel\" and \"Exit\", enabled and without key hints", () => {
    const menu = trayHost(app.pid, "menu");
    const entry = (label) => ({ type: "standard", label, enabled: true, visible: true, shortcut: null, children: [] });
    assert.deepEqual(
      menu.map(({ type, label, enabled, visible, shortcut, children }) => ({ type, label, enabled, visible, shortcut, children })),
      [entry("Quick Capture…"), { ...entry(null), type: "separator" }, entry("Open Quorvel"), entry("Exit")],
    );
    assert.equal(trayHost(app.pid, "props").ToolTip.description, "Nothing due today");
  });

  test("the menu lists what is due today (five at most, each opening its item) and the tooltip counts it", async () => {
    const now = Date.now();
    const titles = ["Overdue since yesterday", "Call the plumber", "Send the invoice_2026", "Water the plants",
      "Back up the photos", "Sixth of the day"];
    const ids = [];
    for (const [i, title] of titles.entries()) {
      const at = new Date(i === 0 ? now - 86_400_000 : now + i * 1000).toISOString();
      const added = await app.call("add_item", { item: { title, item_type: "task", category: "do", scheduled_at: at } });
      assert.ok(added.value, JSON.stringify(added));
      ids.push(added.value.id);
    }
    // Tomorrow's and someday's are not today's.
    await app.call("add_item", { item: { title: "Tomorrow's", item_type: "task", category: "do",
      scheduled_at: new Date(now + 2 * 86_400_000).toISOString() } });

    const labels = () => trayHost(app.pid, "menu").map(({ type, label }) => (type === "separator" ? "—" : label));
    // The tray gathers changes for a moment before it reads the list again.
    const description = () => trayHost(app.pid, "props").ToolTip.description;
    await waitFor(() => description() === "6 items due today", { what: "the tray read again" });
    assert.deepEqual(labels(), [
      "Overdue since yesterday", "Call the plumber", "Send the invoice__2026", "Water the plants", "Back up the photos",
      "—", "Quick Capture…", "—", "Open Quorvel", "Exit",
    ]);
    assert.equal(trayHost(app.pid, "props").ToolTip.description, "6 items due today");

    await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
    await waitForMainWindow(app.pid, "IsUnMapped");
    trayHost(app.pid, "click", "Call the plumber");
    await waitForMainWindow(app.pid, "IsViewable");
    await waitFor(async () => (await app.script(`return document.getElementById("inspector-item-title").value;`))
      === "Call the plumber", { what: "the drawer on the item" });

    // Done, it leaves the list; its UNDO brings it back.
    const earlier = (await app.call("get_item", { id: ids[1] })).value;
    assert.ok((await app.call("complete_item", { id: ids[1] })).value);
    await waitFor(() => description() === "5 items due today", { what: "the tray read after Done" });
    assert.equal(labels()[1], "Send the invoice__2026");
    assert.ok((await app.call("put_back_item", { item: earlier })).value);
    await waitFor(() => description() === "6 items due today", { what: "the tray read after the undo" });
    // So do All Items' bulk actions and theirs.
    const both = (await app.call("complete_items", { ids: ids.slice(0, 2) })).value;
    assert.equal(both?.earlier.length, 2);
    await waitFor(() => description() === "4 items due today", { what: "the tray read after a bulk Mark done" });
    assert.ok((await app.call("put_back_items", { items: both.earlier })).value);
    await waitFor(() => description() === "6 items due today", { what: "the tray read after its undo" });
    assert.ok((await app.call("delete_items", { ids: [ids[5]] })).value);
    await waitFor(() => description() === "5 items due today", { what: "the tray read after a bulk Delete" });
    for (const id of ids) await app.call("hard_delete_item", { id });
  });

  test("\"Quick Capture…\" shows the quick-capture window", async () => {
    trayHost(app.pid, "click", "Quick Capture…");
    await waitForQuickCapture(app.pid, "IsViewable");
  });

  test("a left click (Activate) and \"Open Quorvel\" each show the hidden main window", async () => {
    const hideMain = async () => {
      await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
      await waitForMainWindow(app.pid, "IsUnMapped");
    };

    await hideMain();
    trayHost(app.pid, "activate");
    await waitForMainWindow(app.pid, "IsViewable");

    await hideMain();
    trayHost(app.pid, "click", "Open Quorvel");
    await waitForMainWindow(app.pid, "IsViewable");
    assert.ok(isAlive(app.pid));
  });

  test("when the watcher leaves, the XEmbed icon takes over", async () => {
    await watcher.stop();
    watcher = null;
    await waitFor(() => trayIconWindow(app.pid), { timeout: 10000, what: "the XEmbed tray icon" });
    assert.ok(isAlive(app.pid));
  });
});

describe("started without a tray watcher", () => {
  const profile = makeProfile("no-watcher");
  let program;
  let watcher;
  before(() => {
    // Started directly, not through WebDriver, to see its exit code.
    program = start(binary, [], { env: { ...process.env, ...profile.env } });
  });
  after(async () => {
    await stop(program?.pid);
    await watcher?.stop();
  });

  test("the program starts, with its XEmbed icon", async () => {
    await waitForMainWindow(program.pid, "IsViewable", 30000).catch((error) =>
      assert.fail(`${error.message}; alive: ${isAlive(program.pid)}; output: ${program.output}`),
    );
    await waitFor(() => trayIconWindow(program.pid), { timeout: 10000, what: "the XEmbed tray icon" });
    assert.ok(isAlive(program.pid));
  });

  test("a watcher that appears later gets the item, which replaces the XEmbed icon", async () => {
    watcher = await startTrayWatcher();
    assert.equal(trayHost(program.pid, "props").ToolTip.title, TOOLTIP);
    await waitFor(() => trayIconWindow(program.pid) === null, { timeout: 10000, what: "the XEmbed icon to go" });
  });

  test("\"Exit\" ends the program with exit code 0 although close_to_tray is \"true\"", async () => {
    assert.deepEqual(query(profile.dbPath, "SELECT value FROM settings WHERE key = 'close_to_tray'"), [["true"]]);
    let ended = null;
    program.exited.then((outcome) => (ended = outcome));
    trayHost(program.pid, "click", "Exit");
    await waitFor(() => ended, { timeout: 15000, what: "the program to end" });
    assert.deepEqual(ended, { code: 0, signal: null }, program.output);
  });
});
