// The fake desktop services on the private session bus: a notification
// server, a tray watcher and a settings portal. Each is started by PID,
// waited for until it owns its name, and ended by PID with `stop()`. The bus
// is shared by the whole run, so a test file ends the services it started.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { PYTHON, python, supportDir } from "./helpers.mjs";
import { start, stop, waitFor } from "./processes.mjs";

async function startService(script, args, { stdin = false, what = script } = {}) {
  const child = start(PYTHON, [join(supportDir, script), ...args.map(String)], {
    stdio: [stdin ? "pipe" : "ignore", "pipe", "pipe"],
  });
  let ended = null;
  child.exited.then((outcome) => (ended = outcome));
  await waitFor(
    () => {
      if (ended) throw new Error(`${what} ended before it was ready (${JSON.stringify(ended)}): ${child.output}`);
      return /^READY /m.test(child.output);
    },
    { timeout: 15000, what },
  );
  return child;
}

/**
 * A notification server owning org.freedesktop.Notifications; every Notify
 * it receives is a line in `log`.
 */
export async function startNotificationServer(dir, { markup = false, actions = false } = {}) {
  const log = join(dir, "notifications.jsonl");
  const options = [...(markup ? ["--markup"] : []), ...(actions ? ["--actions"] : [])];
  const child = await startService("fake_notifications.py", ["--log", log, ...options], {
    stdin: true,
    what: "the fake notification server",
  });
  const records = () => {
    if (!existsSync(log)) return [];
    return readFileSync(log, "utf8")
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  };
  return {
    pid: child.pid,
    /** Every notification received so far: { summary, body, app_name, id, ... }. */
    received() {
      return records().filter((record) => !("closed" in record));
    },
    /** The ids of the notifications the program asked to close. */
    closed() {
      return records().filter((record) => "closed" in record).map((record) => record.closed);
    },
    /** Emits ActionInvoked(id, key), as the user choosing that action would. */
    async invoke(id, key) {
      const line = `invoke ${id} ${key}`;
      const echoes = child.output.split("\n").filter((l) => l === line).length;
      child.stdin.write(`${line}\n`);
      await waitFor(() => child.output.split("\n").filter((l) => l === line).length > echoes, {
        what: `the server to invoke ${key} on ${id}`,
      });
    },
    stop: () => stop(child.pid),
  };
}

/** A StatusNotifierWatcher that also stands in for the tray host. */
export async function startTrayWatcher({ host = true } = {}) {
  const child = await startService("sni_watcher.py", host ? [] : ["--no-host"], { what: "the StatusNotifierWatcher" });
  return { pid: child.pid, stop: () => stop(child.pid) };
}

/** The tray item a program registers: "<bus name><path>", named after its process. */
export function trayItemOf(pid) {
  return `org.kde.StatusNotifierItem-${pid}-1/StatusNotifierItem`;
}

/**
 * Acts as the tray host on the program's item (see sni_client.py); answers
 * the command's output, parsed when it is JSON.
 */
export function trayHost(pid, command, ...args) {
  const output = python("sni_client.py", "--timeout", 15, "--item", trayItemOf(pid), command, ...args).trim();
  return output.startsWith("{") || output.startsWith("[") ? JSON.parse(output) : output;
}

/**
 * A settings portal serving org.freedesktop.appearance color-scheme
 * (0 no preference, 1 dark, 2 light); `set(n)` changes it and signals the
 * change.
 */
export async function startPortal({ colorScheme = 0, shortcuts = false, refuseShortcuts = false } = {}) {
  const options = [...(shortcuts ? ["--shortcuts"] : []), ...(refuseShortcuts ? ["--refuse-shortcuts"] : [])];
  const child = await startService("fake_portal.py", ["--color-scheme", colorScheme, ...options], {
    stdin: true,
    what: "the fake settings portal",
  });
  return {
    pid: child.pid,
    async set(value) {
      const echoes = (child.output.match(new RegExp(`^color-scheme ${value}$`, "gm")) ?? []).length;
      child.stdin.write(`color-scheme ${value}\n`);
      // It echoes the line once the change has been signalled.
      await waitFor(
        () => (child.output.match(new RegExp(`^color-scheme ${value}$`, "gm")) ?? []).length > echoes,
        { timeout: 10000, what: `the portal to switch to color-scheme ${value}` },
      );
    },
    /** The GlobalShortcuts calls so far, one text each ("CreateSession", "BindShortcuts ID TRIGGER", "Close"). */
    shortcutCalls() {
      return child.output.split("\n").filter((line) => /^(CreateSession|BindShortcuts|Close)\b/.test(line));
    },
    /** Presses and releases the bound shortcut `id`, as the desktop reports it. */
    async activate(id) {
      const line = `activate ${id}`;
      const echoes = child.output.split("\n").filter((l) => l === line).length;
      child.stdin.write(`${line}\n`);
      await waitFor(() => child.output.split("\n").filter((l) => l === line).length > echoes, {
        what: `the portal to activate ${id}`,
      });
    },
    stop: () => stop(child.pid),
  };
}
