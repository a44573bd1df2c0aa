// Starting the real program for a test: WebKitWebDriver on a free port
// starts it (with the profile's environment) and hands us a WebDriver
// session on its main window.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { after } from "node:test";
import { Builder } from "selenium-webdriver";

import { adopt, childrenOf, descendantsOf, isAlive, start, stop, waitFor } from "./processes.mjs";
import { makeProfile } from "./profile.mjs";

// The application name the program gives its automation session.
export const BROWSER_NAME = "Quorvel";

export const binary = process.env.QUORVEL_BINARY;
if (!binary) throw new Error("QUORVEL_BINARY is not set: run the end-to-end tests through tests/e2e/run");

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function driverAnswers(port) {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/status`);
    return response.ok;
  } catch {
    return false;
  }
}

/** Starts the program directly (no WebDriver) and waits for it to end. */
export function runDirectly({ profile = makeProfile("direct"), args = [], env = {}, timeout = 15000 } = {}) {
  const result = spawnSync(binary, args, {
    env: { ...process.env, ...profile.env, ...env },
    encoding: "utf8",
    timeout,
  });
  return { status: result.status, signal: result.signal, stderr: result.stderr, stdout: result.stdout, profile };
}

// Programs a test left running, say because it failed before quitting them,
// end with the test file.
const running = new Set();
after(async () => {
  for (const app of running) await app.quit();
});

export class App {
  constructor({ driver, driverProcess, pid, profile, launchedAt }) {
    this.driver = driver;
    this.driverProcess = driverProcess;
    this.pid = pid;
    this.profile = profile;
    this.launchedAt = launchedAt;
  }

  /** Runs `body` (the text of an async function body) in the main page; answers its value. */
  async script(body, ...args) {
    const outcome = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const args = Array.prototype.slice.call(arguments, 0, -1);
       (async (...args) => { ${body} })(...args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: error instanceof Error ? "Error: " + error.message : error }));`,
      ...args,
    );
    if (!outcome.ok) throw new Error(`page script failed: ${JSON.stringify(outcome.error)}`);
    return outcome.value;
  }

  /** Calls a command through the page's shell.js: { value } or { error: text }. */
  call(command, args) {
    return this.script(
      `const shell = await import("./shell.js");
       try { return { value: await shell.invoke(args[0], args[1]) }; }
       catch (text) { return { error: text, type: typeof text }; }`,
      command,
      args,
    );
  }

  async waitReady(timeout = 15000) {
    await waitFor(
      async () => (await this.driver.executeScript("return document.documentElement.dataset.ready")) === "true",
      { timeout, what: "the main page's ready marker" },
    );
  }

  /** Every process of the program: itself and its WebKit helpers. */
  processTree() {
    return [this.pid, ...descendantsOf(this.pid)];
  }

  async quit() {
    running.delete(this);
    const tree = this.processTree();
    try {
      await this.driver.quit();
    } catch {
      // the session may already have ended with the program
    }
    for (const pid of tree) await stop(pid);
    await stop(this.driverProcess.pid);
  }
}

/** Starts the program under WebDriver and waits until its main page is ready. */
export async function launchApp({ profile = makeProfile(), args = [], env = {} } = {}) {
  const port = await freePort();
  const driverProcess = start("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, ...profile.env, ...env },
  });
  await waitFor(() => driverAnswers(port), { timeout: 10000, what: "WebKitWebDriver" });

  const launchedAt = Date.now();
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: BROWSER_NAME,
      "webkitgtk:browserOptions": { binary, args },
    })
    .build();
  const pid = await waitFor(() => childrenOf(driverProcess.pid).find(isAlive), {
    what: "the program's process",
  });
  adopt(pid);
  const app = new App({ driver, driverProcess, pid, profile, launchedAt });
  running.add(app);
  await app.waitReady();
  return app;
}

/**
 * Starts the program as launchApp does, saves `settings` (a saved name keeps
 * the first-run prompt away) and reloads the page so that they apply.
 */
export async function launchWithSettings(settings, options) {
  const app = await launchApp(options);
  for (const [key, value] of Object.entries(settings)) {
    assert.deepEqual(await app.call("save_setting", { key, value }), { value: null });
  }
  await app.driver.navigate().refresh();
  await app.waitReady();
  return app;
}

/** The process's start as a wall-clock time in milliseconds. */
export function processStartTime(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  const ticks = Number(fields[19]); // starttime, the 22nd field
  const bootTime = Number(readFileSync("/proc/stat", "utf8").match(/^btime (\d+)/m)[1]);
  const ticksPerSecond = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim()) || 100;
  return bootTime * 1000 + (ticks * 1000) / ticksPerSecond;
}

/**
 * Proportional set size of the processes, in KiB. A read that fails while
 * the process lives (the kernel gives up on a busy process now and then) is
 * tried again: counting it as nothing would be a figure a whole process short.
 */
export function totalPss(pids) {
  let total = 0;
  for (const pid of pids) {
    for (let attempt = 1; ; attempt += 1) {
      let match = null;
      try {
        match = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
      } catch {
        // read again below while the process lives
      }
      if (match) {
        total += Number(match[1]);
        break;
      }
      if (!isAlive(pid)) break;
      if (attempt === 20) throw new Error(`the memory of process ${pid} could not be read`);
      spawnSync("sleep", ["0.05"]);
    }
  }
  return total;
}
