// Every process a test starts is remembered by PID and ended by PID: when
// the test stops it, and at the latest when the test file's process exits,
// also after a failure.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

const live = new Set();

// Children before parents, so that none is left behind without its parent
// to wait for it.
function endAll() {
  for (const pid of live) {
    for (const member of [...descendantsOf(pid).reverse(), pid]) {
      try {
        process.kill(member, "SIGKILL");
      } catch {
        // already gone
      }
    }
  }
  live.clear();
}
process.on("exit", endAll);
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => {
    endAll();
    process.exit(130);
  });
}

/** Remembers a PID this file did not spawn itself (such as the program WebKitWebDriver starts). */
export function adopt(pid) {
  live.add(pid);
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    const state = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.[0];
    return state !== "Z" && state !== "X";
  } catch {
    return false;
  }
}

/** Spawns a background process; `output` collects its stdout and stderr. */
export function start(command, args = [], options = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
  child.output = "";
  child.stdout?.on("data", (chunk) => (child.output += chunk));
  child.stderr?.on("data", (chunk) => (child.output += chunk));
  child.exited = new Promise((resolve) => {
    child.on("exit", (code, signal) => {
      live.delete(child.pid);
      resolve({ code, signal });
    });
    child.on("error", (error) => resolve({ code: null, signal: null, error }));
  });
  if (child.pid) live.add(child.pid);
  return child;
}

export async function waitForExit(pid, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (!isAlive(pid)) return true;
    await sleep(25);
  }
  return !isAlive(pid);
}

/** Ends one process by PID: SIGTERM, then SIGKILL if it lingers. */
export async function stop(pid) {
  if (!pid) return;
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    live.delete(pid);
    return;
  }
  if (!(await waitForExit(pid, 3000))) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // gone in the meantime
    }
    await waitForExit(pid, 1000);
  }
  live.delete(pid);
}

export function childrenOf(pid) {
  const children = [];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return children;
  }
  for (const task of tasks) {
    try {
      const text = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim();
      if (text) children.push(...text.split(/\s+/).map(Number));
    } catch {
      // the task ended while we looked
    }
  }
  return children;
}

export function descendantsOf(pid) {
  const all = [];
  const queue = [pid];
  while (queue.length) {
    const next = childrenOf(queue.shift());
    all.push(...next);
    queue.push(...next);
  }
  return all;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function waitFor(predicate, { timeout = 5000, interval = 50, what = "the condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await predicate();
    if (last) return last;
    await sleep(interval);
  }
  throw new Error(`Timed out after ${timeout} ms waiting for ${what}`);
}
