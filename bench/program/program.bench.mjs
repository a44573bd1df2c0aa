// The whole-program benchmark: the real program against a bare WebKitGTK
// window (bench/bare_page.cpp) showing the same documents from the same
// scheme, with 100, 10,000 and 100,000 items, in rounds that interleave the
// two so that the machine's noise falls on both alike. It prints ratios,
// which are what it judges; the absolute times on a shared machine are not.
//
//   start    process start -> the first item cards drawn
//   memory   PSS summed over the process and every process it started, idle
//   hidden   the same with the main window hidden to the tray (program only)
//   done     a card's "Done" click -> the redrawn view (program only)
//   stall    the longest the GTK main thread left a D-Bus call to its tray
//            item unanswered while the page read every item, counted and
//            redrew, i.e. the longest a command kept the main thread busy
//
// Run through bench/program/run (a private X server and session bus).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

import { BROWSER_NAME, freePort, processStartTime, totalPss } from "../../tests/e2e/support/app.mjs";
import { PYTHON } from "../../tests/e2e/support/helpers.mjs";
import { libraryTool } from "../../tests/e2e/support/library.mjs";
import { childrenOf, descendantsOf, isAlive, sleep, start, stop, waitFor } from "../../tests/e2e/support/processes.mjs";
import { makeProfile, work } from "../../tests/e2e/support/profile.mjs";
import { startTrayWatcher, trayItemOf } from "../../tests/e2e/support/services.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const program = process.env.QUORVEL_BINARY;
// More programs to measure beside it, one at a time in every round, for
// comparing web-engine settings: QUORVEL_BENCH_VARIANTS is a JSON object
// of name -> { binary, env } (env: variables to set; null unsets one).
const VARIANTS = Object.entries(JSON.parse(process.env.QUORVEL_BENCH_VARIANTS ?? "{}"));
const barePage = process.env.QUORVEL_BARE_PAGE;
const ROUNDS = Number(process.env.QUORVEL_BENCH_ROUNDS ?? 3);
// QUORVEL_BENCH_SIZES (a comma-separated list) picks fewer, for a quick look.
const SIZES = (process.env.QUORVEL_BENCH_SIZES ?? "100,10000,100000").split(",").map(Number);
const IDLE_MS = 3000;
// Hidden, the page lets go of what it drew a moment after.
const HIDDEN_IDLE_MS = 6000;
const ENV = { LANG: "C.UTF-8", LC_ALL: "", LANGUAGE: "" };

const results = []; // { round, size, who, what, value }
const barePages = new Map(); // size -> the folder of the bare window's documents
// Each figure is also written at once, so that a run cut short keeps them.
const note = (round, size, who, what, value) => {
  results.push({ round, size, who, what, value });
  const folder = process.env.QUORVEL_E2E_ARTIFACTS ?? work;
  writeFileSync(join(folder, "program-bench.json"), JSON.stringify(results, null, 1));
};

// One library per size, copied for every start: the Done click changes it.
const libraries = new Map();
function library(size) {
  if (!libraries.has(size)) {
    const folder = join(work, `library-${size}`);
    mkdirSync(folder, { recursive: true });
    const path = join(folder, "quorvel.db");
    // A library without a last backup time is backed up at its first start,
    // on a thread of its own: not what a start of the program is measured for.
    const lastBackup = `last_backup_at=${new Date().toISOString()}`;
    execFileSync(libraryTool, ["--db", path, "--count", String(size), "--setting", "user_name=Robin", "--setting", lastBackup], {
      encoding: "utf8",
    });
    libraries.set(size, path);
  }
  return libraries.get(size);
}

async function launch(binary, env) {
  const port = await freePort();
  const merged = { ...process.env, ...env };
  for (const [key, value] of Object.entries(merged)) if (value === null) delete merged[key];
  const driverProcess = start("WebKitWebDriver", [`--port=${port}`], { env: merged });
  await waitFor(
    async () => {
      try {
        return (await fetch(`http://127.0.0.1:${port}/status`)).ok;
      } catch {
        return false;
      }
    },
    { timeout: 10000, what: "WebKitWebDriver" },
  );
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: BROWSER_NAME, "webkitgtk:browserOptions": { binary, args: [] } })
    .build();
  // A large library's first drawing takes minutes while its documents hold
  // every card.
  await driver.manage().setTimeouts({ script: 600000 });
  const pid = await waitFor(() => childrenOf(driverProcess.pid).find(isAlive), { what: "the process" });
  const started = processStartTime(pid);
  // The first cards: polled, the same way for both, each answer taken after
  // a frame so that "drawn" means painted.
  const drawnAt = await waitFor(
    () =>
      driver.executeAsyncScript(`const done = arguments[0];
        if (!document.querySelector(".item-card")) return done(0);
        requestAnimationFrame(() => done(Date.now()));`),
    { timeout: 600000, interval: 10, what: "the first cards" },
  );
  const tree = () => [pid, ...descendantsOf(pid)];
  return {
    driver,
    pid,
    startMs: drawnAt - started,
    async pss() {
      await sleep(IDLE_MS);
      return totalPss(tree()) / 1024;
    },
    // The main window hidden as a close to the tray hides it, then shown again.
    async hiddenPss() {
      await script(driver, `const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
      await sleep(HIDDEN_IDLE_MS);
      const pss = totalPss(tree()) / 1024;
      await script(driver, `const shell = await import("./shell.js"); await shell.currentWindow.show(); return null;`);
      await sleep(IDLE_MS);
      return pss;
    },
    async quit() {
      const all = tree();
      try {
        await driver.quit();
      } catch {
        // the session may end with the process
      }
      for (const p of all) await stop(p);
      await stop(driverProcess.pid);
    },
  };
}

function script(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async (...args) => { ${body} })(...args).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e) }));`,
    ...args,
  ).then((outcome) => {
    if (!outcome.ok) throw new Error(outcome.e);
    return outcome.v;
  });
}

// The program's documents as the program drew them, without their scripts
// (nor the modules they name to load early), beside the style sheets and
// assets they load: what the bare window shows.
async function snapshot(app, size) {
  const folder = join(work, `bare-${size}`);
  rmSync(folder, { recursive: true, force: true });
  cpSync(join(root, "web"), folder, { recursive: true });
  const html = await script(
    app.driver,
    `const copy = document.documentElement.cloneNode(true);
     for (const node of copy.querySelectorAll('script, link[rel="modulepreload"]')) node.remove();
     return "<!DOCTYPE html>" + copy.outerHTML;`,
  );
  writeFileSync(join(folder, "index.html"), html);
  return folder;
}

const PRESS_DONE = `
  const card = [...document.querySelectorAll(".item-card")].find((c) => c.offsetParent && c.querySelector('[data-action="done"]'));
  if (!card) throw new Error("no card with Done");
  const started = performance.now();
  card.querySelector('[data-action="done"]').click();
  while (card.isConnected) await new Promise((r) => setTimeout(r, 1));
  await new Promise((r) => requestAnimationFrame(r));
  return performance.now() - started;`;

// The heaviest commands the page sends, as a change sends them: every item
// read, the counts, an item marked done, three times over. (Drawing the
// lists is the web process's work, not the main thread's.)
const HEAVY_WORK = `
  const shell = await import("./shell.js");
  const items = JSON.parse(JSON.stringify(await shell.invoke("get_items", { view: "inbox" }))).slice(0, 3);
  for (const item of items) {
    await shell.invoke("get_items", { view: "all" });
    await shell.invoke("get_view_counts", {});
    await shell.invoke("complete_item", { id: item.id });
  }
  return items.length;`;

async function stallDuring(app, load) {
  const until = join(work, `stop-probe-${app.pid}`);
  const probe = start(PYTHON, [join(here, "stall_probe.py"), "--item", trayItemOf(app.pid), "--until", until]);
  await waitFor(() => /^READY/m.test(probe.output), { timeout: 15000, what: "the stall probe" });
  await sleep(300);
  await load();
  await sleep(300);
  writeFileSync(until, "");
  await probe.exited;
  const line = probe.output.split("\n").find((l) => l.startsWith("{"));
  assert.ok(line, `the probe answered nothing: ${probe.output}`);
  return JSON.parse(line);
}

let tray;
test("start the tray watcher", async () => {
  tray = await startTrayWatcher();
});

for (let round = 1; round <= ROUNDS; round += 1) {
  for (const size of SIZES) {
    test(`round ${round}, ${size} items: the program`, { timeout: 1800000 }, async () => {
      const profile = makeProfile(`bench-${size}`);
      mkdirSync(profile.dataDir, { recursive: true });
      copyFileSync(library(size), profile.dbPath);
      const app = await launch(program, { ...profile.env, ...ENV });
      try {
        note(round, size, "program", "start", app.startMs);
        note(round, size, "program", "memory", await app.pss());
        if (round === 1) barePages.set(size, await snapshot(app, size));
        note(round, size, "program", "hidden", await app.hiddenPss());
        if (size === 100 || size === 100_000) {
          const stall = await stallDuring(app, () => script(app.driver, HEAVY_WORK));
          note(round, size, "program", "stall", stall.max_ms);
          note(round, size, "program", "done", await script(app.driver, PRESS_DONE));
        }
      } finally {
        await app.quit();
      }
    });
    for (const [name, variant] of VARIANTS) {
      test(`round ${round}, ${size} items: ${name}`, { timeout: 1800000 }, async () => {
        // The name stays out of the folders' names: WebKit's sandbox fails
        // on some characters in them (a parenthesis hangs the session).
        const profile = makeProfile(`bench-variant-${size}`);
        mkdirSync(profile.dataDir, { recursive: true });
        copyFileSync(library(size), profile.dbPath);
        const app = await launch(variant.binary ?? program, { ...profile.env, ...ENV, ...(variant.env ?? {}) });
        try {
          note(round, size, name, "start", app.startMs);
          note(round, size, name, "memory", await app.pss());
          note(round, size, name, "hidden", await app.hiddenPss());
          if (variant.stall && (size === 100 || size === 100_000)) {
            const stall = await stallDuring(app, () => script(app.driver, HEAVY_WORK));
            note(round, size, name, "stall", stall.max_ms);
          }
        } finally {
          await app.quit();
        }
      });
    }
    test(`round ${round}, ${size} items: the bare page`, { timeout: 1800000 }, async () => {
      const profile = makeProfile(`bare-${size}`);
      const page = await launch(barePage, { ...profile.env, ...ENV, QUORVEL_BARE_PAGE_DIR: barePages.get(size) });
      try {
        note(round, size, "bare", "start", page.startMs);
        note(round, size, "bare", "memory", await page.pss());
      } finally {
        await page.quit();
      }
    });
  }
}
test("the figures", async () => {
  await tray?.stop();
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
  };
  const of = (size, who, what) => results.filter((r) => r.size === size && r.who === who && r.what === what);
  const values = (size, who, what) => of(size, who, what).map((r) => r.value);
  const fmt = (v, unit) => (Number.isFinite(v) ? `${v.toFixed(unit === "MiB" ? 0 : 0)} ${unit}` : "-");
  const lines = [];
  lines.push(`Quorvel against a bare WebKitGTK window; ${ROUNDS} interleaved rounds; median (each round's figure)`);
  for (const size of SIZES) {
    const ps = values(size, "program", "start");
    const bs = values(size, "bare", "start");
    const pm = values(size, "program", "memory");
    const bm = values(size, "bare", "memory");
    lines.push(
      `${String(size).padStart(7)} items  start ${fmt(median(ps), "ms")} vs ${fmt(median(bs), "ms")} = ` +
        `${(median(ps) / median(bs)).toFixed(2)}x  [${ps.map((v) => v.toFixed(0)).join(", ")} | ${bs.map((v) => v.toFixed(0)).join(", ")}]`,
    );
    lines.push(
      `${" ".repeat(14)}memory ${fmt(median(pm), "MiB")} vs ${fmt(median(bm), "MiB")} = ` +
        `${(median(pm) / median(bm)).toFixed(2)}x  [${pm.map((v) => v.toFixed(0)).join(", ")} | ${bm.map((v) => v.toFixed(0)).join(", ")}]`,
    );
    const ph = values(size, "program", "hidden");
    lines.push(
      `${" ".repeat(14)}hidden ${fmt(median(ph), "MiB")} = ${(median(ph) / median(pm)).toFixed(2)}x shown  [${ph.map((v) => v.toFixed(0)).join(", ")}]`,
    );
  }
  for (const [name] of VARIANTS) {
    for (const size of SIZES) {
      const vs = values(size, name, "start");
      const vm = values(size, name, "memory");
      const vh = values(size, name, "hidden");
      const ps = median(values(size, "program", "start"));
      const pm = median(values(size, "program", "memory"));
      const ph = median(values(size, "program", "hidden"));
      lines.push(
        `${name} at ${size}: start ${fmt(median(vs), "ms")} = ${(median(vs) / ps).toFixed(2)}x the program, ` +
          `memory ${fmt(median(vm), "MiB")} = ${(median(vm) / pm).toFixed(2)}x, hidden ${fmt(median(vh), "MiB")} = ` +
          `${(median(vh) / ph).toFixed(2)}x  [${vs.map((v) => v.toFixed(0)).join(", ")} | ${vm.map((v) => v.toFixed(0)).join(", ")} | ${vh.map((v) => v.toFixed(0)).join(", ")}]`,
      );
    }
  }
  const mem100 = median(values(100, "program", "memory"));
  lines.push(`memory, 10,000 items / 100 items: ${(median(values(10_000, "program", "memory")) / mem100).toFixed(2)}x`);
  const d100 = values(100, "program", "done");
  const dBig = values(100_000, "program", "done");
  lines.push(
    `Done click -> redrawn view: ${fmt(median(dBig), "ms")} at 100,000 vs ${fmt(median(d100), "ms")} at 100 = ` +
      `${(median(dBig) / median(d100)).toFixed(2)}x  [${dBig.map((v) => v.toFixed(0)).join(", ")} | ${d100.map((v) => v.toFixed(0)).join(", ")}]`,
  );
  for (const who of ["program", ...VARIANTS.map(([name]) => name)]) {
    for (const size of [100, 100_000]) {
      const s = values(size, who, "stall");
      if (!s.length) continue;
      lines.push(`main-thread stall, ${who}, ${size} items: max ${fmt(Math.max(...s), "ms")}  [${s.map((v) => v.toFixed(0)).join(", ")}]`);
    }
  }
  const text = lines.join("\n");
  writeFileSync(join(process.env.QUORVEL_E2E_ARTIFACTS ?? work, "program-bench.txt"), text + "\n");
  writeFileSync(join(process.env.QUORVEL_E2E_ARTIFACTS ?? work, "program-bench.json"), JSON.stringify(results, null, 1));
  console.log(text);
});
