// The close rule: a close request hides the window while "close_to_tray" is
// exactly "true", and closes it otherwise.
import assert from "node:assert/strict";
import { test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { python } from "./support/helpers.mjs";
import { isAlive, sleep, waitFor } from "./support/processes.mjs";
import { waitForWindow, windowInfo } from "./support/x11.mjs";

const cases = [
  { closeToTray: "true", how: "window manager", outcome: "hidden" },
  { closeToTray: "true", how: "page", outcome: "hidden" },
  { closeToTray: "false", how: "window manager", outcome: "closed" },
  { closeToTray: "TRUE", how: "page", outcome: "closed" },
];

for (const { closeToTray, how, outcome } of cases) {
  test(`close_to_tray "${closeToTray}": a close request from the ${how} leaves the main window ${outcome}`, async () => {
    const app = await launchApp();
    try {
      assert.deepEqual(await app.call("save_setting", { key: "close_to_tray", value: closeToTray }), { value: null });
      const main = await waitForWindow("Quorvel", app.pid, "IsViewable");

      if (how === "page") {
        // Not waiting for the answer: a page whose window closes may be gone
        // before it hears one, and the driver would wait for it for ever.
        await app.script(`const shell = await import("./shell.js"); shell.currentWindow.close().catch(() => {}); return null;`);
      } else {
        python("close_window.py", main.id);
      }

      if (outcome === "hidden") {
        await waitFor(() => windowInfo(main.id)?.mapState === "IsUnMapped", { what: "the window to be hidden" });
        await sleep(300);
        assert.equal(windowInfo(main.id)?.mapState, "IsUnMapped", "it stays hidden, not destroyed");
      } else {
        await waitFor(() => windowInfo(main.id) === null, { what: "the window to be destroyed" });
      }
      assert.ok(isAlive(app.pid), "the process lives on (the quick-capture window and the tray remain)");
    } finally {
      await app.quit();
    }
  });
}
