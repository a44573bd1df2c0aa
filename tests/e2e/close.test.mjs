// The close rule: with "close_to_tray" exactly "true" a close request hides
// the main window, but only while something shows the tray icon (a watcher
// with a host here); where nothing does, it minimizes the window, and when
// the tray goes while the window is hidden, the window comes back. Otherwise
// closing the main window ends the program.
import assert from "node:assert/strict";
import { after, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { python } from "./support/helpers.mjs";
import { isAlive, sleep, start, stop, waitFor, waitForExit } from "./support/processes.mjs";
import { startTrayWatcher, trayHost } from "./support/services.mjs";
import { waitForWindow, windowInfo } from "./support/x11.mjs";

let watcher = null;
after(async () => {
  await watcher?.stop();
});

async function requestClose(app, how, main) {
  if (how === "page") {
    await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.close();`).catch(() => {
      // the page may be gone before it hears the answer
    });
  } else {
    python("close_window.py", main.id);
  }
}

// What the program asks of the window manager, as the root window's
// substructure clients see it: minimizing is a WM_CHANGE_STATE message.
function watchRootMessages() {
  return start("xev", ["-root", "-event", "substructure"]);
}

const cases = [
  { closeToTray: "true", tray: "host", how: "window manager", outcome: "hidden" },
  { closeToTray: "true", tray: "host", how: "page", outcome: "hidden" },
  { closeToTray: "true", tray: "none", how: "window manager", outcome: "minimized" },
  { closeToTray: "true", tray: "watcher without a host", how: "page", outcome: "minimized" },
  { closeToTray: "false", tray: "host", how: "window manager", outcome: "ended" },
  { closeToTray: "TRUE", tray: "none", how: "page", outcome: "ended" },
];

for (const { closeToTray, tray, how, outcome } of cases) {
  test(`close_to_tray "${closeToTray}", tray: ${tray}: a close from the ${how} leaves the main window ${outcome}`, async () => {
    if (tray !== "none") watcher = await startTrayWatcher({ host: tray === "host" });
    const app = await launchApp();
    const messages = watchRootMessages();
    try {
      assert.deepEqual(await app.call("save_setting", { key: "close_to_tray", value: closeToTray }), { value: null });
      const main = await waitForWindow("Quorvel", app.pid, "IsViewable");
      if (tray !== "none") trayHost(app.pid, "props"); // registered by now
      await sleep(300);
      await requestClose(app, how, main);

      if (outcome === "hidden") {
        await waitFor(() => windowInfo(main.id)?.mapState === "IsUnMapped", { what: "the window to be hidden" });
        await sleep(300);
        assert.equal(windowInfo(main.id)?.mapState, "IsUnMapped", "it stays hidden, not destroyed");
        assert.ok(isAlive(app.pid));
      } else if (outcome === "minimized") {
        await waitFor(() => /WM_CHANGE_STATE/.test(messages.output), { what: "the request to minimize" });
        assert.equal(windowInfo(main.id)?.mapState, "IsViewable", "not hidden: without a window manager it stays");
        assert.ok(isAlive(app.pid));
      } else {
        assert.ok(await waitForExit(app.pid, 10000), "the program ends with its main window");
      }
    } finally {
      await stop(messages.pid);
      await app.quit();
      await watcher?.stop();
      watcher = null;
    }
  });
}

test("when the tray goes while the main window is hidden, the window comes back", async () => {
  watcher = await startTrayWatcher();
  const app = await launchApp();
  try {
    const main = await waitForWindow("Quorvel", app.pid, "IsViewable");
    trayHost(app.pid, "props");
    await sleep(300);
    await requestClose(app, "window manager", main);
    await waitForWindow("Quorvel", app.pid, "IsUnMapped");
    await watcher.stop();
    watcher = null;
    await waitForWindow("Quorvel", app.pid, "IsViewable", { timeout: 10000 });
  } finally {
    await app.quit();
  }
});
