import { test } from "node:test";
import { binary } from "./support/app.mjs";
import { start, stop, sleep, waitFor, isAlive } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { findWindow } from "./support/x11.mjs";
import { spawnSync } from "node:child_process";

test("probe", async (t) => {
  let fails = 0, runs = 0;
  const errs = new Set();
  for (let i = 0; i < 6; i++) {
    const profile = makeProfile("probe");
    const child = start(binary, [], { env: { ...process.env, ...profile.env } });
    const end = Date.now() + 5000;
    while (Date.now() < end) {
      const r = spawnSync("xwininfo", ["-root"], { encoding: "utf8" });
      runs++;
      if (r.status !== 0) { fails++; errs.add(r.stderr.trim()); }
    }
    if (!isAlive(child.pid)) t.diagnostic(`app ${i} died: ${child.output}`);
    await stop(child.pid);
  }
  t.diagnostic(`xwininfo runs ${runs} fails ${fails} ${[...errs].join(" / ")}`);
});
