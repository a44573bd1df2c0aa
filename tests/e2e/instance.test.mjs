// One program per session: a second start while one runs brings the running
// program's main window forward and ends at once with exit code 0, so that
// there is never a second tray icon or a second reminder engine. A start
// without a session bus still runs.
import assert from "node:assert/strict";
import { readdirSync, readlinkSync } from "node:fs";
import { test } from "node:test";

import { binary, launchApp, runDirectly } from "./support/app.mjs";
import { isAlive, start, stop } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { waitForWindow } from "./support/x11.mjs";

// Every live process running the program's file.
function programProcesses() {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === binary && isAlive(Number(entry))) pids.push(Number(entry));
    } catch {
      // not ours to read, or gone
    }
  }
  return pids;
}

test("a second start while one runs shows the running program's main window and exits 0; one process remains", async () => {
  const app = await launchApp();
  try {
    await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
    await waitForWindow("Quorvel", app.pid, "IsUnMapped");

    for (const args of [[], ["--minimized"]]) {
      const second = runDirectly({ profile: app.profile, args, env: { DESKTOP_STARTUP_ID: "" } });
      assert.deepEqual({ status: second.status, signal: second.signal }, { status: 0, signal: null }, second.stderr);
      await waitForWindow("Quorvel", app.pid, "IsViewable");
      assert.deepEqual(programProcesses(), [app.pid], `started ${args.join(" ") || "without arguments"}`);
      await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
      await waitForWindow("Quorvel", app.pid, "IsUnMapped");
    }
  } finally {
    await app.quit();
  }
});

test("without a session bus the program starts all the same", async () => {
  const profile = makeProfile("no-bus");
  const program = start(binary, [], {
    env: { ...process.env, ...profile.env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${profile.dir}/no-bus` },
  });
  try {
    await waitForWindow("Quorvel", program.pid, "IsViewable", { timeout: 30000 }).catch((error) =>
      assert.fail(`${error.message}; alive: ${isAlive(program.pid)}; output: ${program.output}`),
    );
  } finally {
    await stop(program.pid);
  }
});
