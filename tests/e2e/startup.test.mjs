// Start-up: the data folder and database of a first start, the two windows
// as defined, the start-up failures, and what a start costs.
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launchApp, processStartTime, runDirectly, totalPss } from "./support/app.mjs";
import { query, screenshot, screenshotPath } from "./support/helpers.mjs";
import { sleep } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { findWindow, screenSize, waitForWindow, xdotool, windowInfo } from "./support/x11.mjs";

const artifacts = process.env.QUORVEL_E2E_ARTIFACTS;

describe("first start, launched with --minimized", () => {
  let app;
  before(async () => {
    app = await launchApp({ args: ["--minimized"] });
  });
  after(async () => {
    await app?.quit();
  });

  test("creates the data folder and the database with its schema and default settings", () => {
    assert.ok(existsSync(app.profile.dbPath), `${app.profile.dbPath} exists`);
    const tables = query(app.profile.dbPath, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
      .map(([name]) => name);
    for (const table of ["items", "items_fts", "reminder_log", "settings"]) assert.ok(tables.includes(table), table);
    const [[closeToTray]] = query(app.profile.dbPath, "SELECT value FROM settings WHERE key = 'close_to_tray'");
    assert.equal(closeToTray, "true");
  });

  test("shows the main window centred at 960 × 680, and it cannot be made smaller than 750 × 520", async () => {
    const main = await waitForWindow("Quorvel", app.pid, "IsViewable");
    const screen = screenSize();
    assert.deepEqual(
      { x: main.x, y: main.y, width: main.width, height: main.height },
      { x: (screen.width - 960) / 2, y: (screen.height - 680) / 2, width: 960, height: 680 },
    );
    screenshot(screenshotPath("main-window.png"));

    const sizeAfter = async (width, height) => {
      xdotool("windowsize", main.id, width, height);
      await sleep(300);
      const { width: w, height: h } = windowInfo(main.id);
      return { width: w, height: h };
    };
    assert.deepEqual(await sizeAfter(800, 600), { width: 800, height: 600 }, "a size above the minimum is taken");
    assert.deepEqual(await sizeAfter(300, 200), { width: 750, height: 520 }, "a smaller one stops at the minimum");

    xdotool("windowsize", main.id, 960, 680);
  });

  test("creates the quick-capture window hidden", () => {
    const quick = findWindow("Quick Capture", app.pid);
    assert.ok(quick, "the quick-capture window exists");
    assert.equal(quick.mapState, "IsUnMapped");
    assert.deepEqual({ width: quick.width, height: quick.height }, { width: 600, height: 150 });
  });

  test("reports start time and memory", async (t) => {
    const loadedAt = await app.driver.executeScript(
      "const [nav] = performance.getEntriesByType('navigation'); return performance.timeOrigin + nav.loadEventEnd;",
    );
    const startMs = Math.round(loadedAt - processStartTime(app.pid));
    const pssKiB = totalPss(app.processTree());
    t.diagnostic(`process start to main document loaded: ${startMs} ms`);
    t.diagnostic(`PSS of the program and its WebKit processes (quick capture hidden): ${(pssKiB / 1024).toFixed(1)} MiB`);
    if (artifacts) writeFileSync(join(artifacts, "startup-metrics.json"), JSON.stringify({ startMs, pssKiB }, null, 2));
    assert.ok(startMs > 0 && pssKiB > 0);
  });
});

describe("start-up failures", () => {
  test("an unusable data folder stops the start with the step's text and the cause", () => {
    const profile = makeProfile("unusable");
    // A file where the data folder's parent should be.
    writeFileSync(join(profile.data, "dev.talvenor.quorvel"), "");
    const result = runDirectly({ profile });
    assert.notEqual(result.status, 0);
    assert.match(result.stderr, /^Failed to create app data directory: .+/m);
    assert.match(result.stderr, /Not a directory|File exists/);
  });

  test("no display stops the start with one clear line", () => {
    const result = runDirectly({ env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
    assert.notEqual(result.status, 0);
    const lines = result.stderr.trim().split("\n");
    assert.equal(lines.length, 1, result.stderr);
    assert.match(lines[0], /^error while running Quorvel: .*display/);
  });
});
