// A long import runs off the main thread: Settings shows how far it has come
// while it runs, and its button stays disabled until it ends.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { By } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { sleep } from "./support/processes.mjs";
import { navigate, waitForToast, waitOnPage } from "./support/views.mjs";
import { waitForWindow, xdotool } from "./support/x11.mjs";

const COUNT = 30000;

test("an import of thirty thousand items shows its progress while it runs", async () => {
  const app = await launchWithSettings({ user_name: "Robin" });
  try {
    const items = Array.from({ length: COUNT }, (_, i) => ({
      id: `id-${i}`, title: `Item ${i}`, item_type: "task", source_path: null, note: "a note", category: "do",
      priority: 0, status: "inbox", scheduled_at: null, reminder_fired: false, snoozed_until: null, completed_at: null,
      created_at: "2024-01-01T00:00:00+00:00", updated_at: "2024-01-01T00:00:00+00:00", file_name: null,
      file_extension: null, file_size: null, tags: null,
    }));
    const path = join(app.profile.dir, "big.json");
    writeFileSync(path, JSON.stringify({ version: "1.0.0", exported_at: "x", items, settings: {} }, null, 2));
    await navigate(app, "settings");
    await waitOnPage(app, `return document.getElementById("btn-clear-done") !== null;`, "the Settings panel");

    await app.driver.findElement(By.id("btn-import")).click();
    const dialog = await waitForWindow("Import Quorvel Backup", app.pid, "IsViewable", { timeout: 10000 });
    xdotool("windowfocus", "--sync", dialog.id);
    await sleep(200);
    for (const step of ["ctrl+l", { type: path }, "Return"]) {
      if (step.type) xdotool("type", "--delay", 15, step.type);
      else xdotool("key", step);
      await sleep(300);
    }

    const seen = [];
    const started = Date.now();
    for (;;) {
      const state = await app.script(`const progress = document.getElementById("import-progress");
        return { shown: !progress.hidden, text: progress.textContent, disabled: document.getElementById("btn-import").disabled };`);
      if (state.shown) {
        seen.push(state.text);
        assert.equal(state.disabled, true, "no second import while one runs");
      }
      if (!state.disabled || Date.now() - started > 60000) break;
      await sleep(20);
    }
    await waitForToast(app, `Restored ${COUNT} items.`);
    assert.ok(seen.length >= 2, `progress shown while it ran: ${JSON.stringify(seen)}`);
    const done = seen.map((text) => {
      const match = /^Restoring (\d+) of (\d+) items\.\.\.$/.exec(text);
      assert.ok(match && Number(match[2]) === COUNT, text);
      return Number(match[1]);
    });
    assert.deepEqual(done, [...done].sort((a, b) => a - b), "it only moves forward");
  } finally {
    await app.quit();
  }
});
