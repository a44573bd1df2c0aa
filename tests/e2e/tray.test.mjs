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
import { trayIconWindow, waitForWindow } from "./support/x11.mjs";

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

  test("the menu holds \"Open Quorvel\" and \"Exit\", in that order, enabled and without key hints", () => {
    const menu = trayHost(app.pid, "menu");
    assert.deepEqual(
      menu.map(({ label, enabled, visible, shortcut, children }) => ({ label, enabled, visible, shortcut, children })),
      [
        { label: "Open Quorvel", enabled: true, visible: true, shortcut: null, children: [] },
        { label: "Exit", enabled: true, visible: true, shortcut: null, children: [] },
      ],
    );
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
