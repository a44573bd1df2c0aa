// On a screen without a compositor (Xvfb has none) the quick-capture
// window's transparent corners would be black: the window takes the panel's
// rounded shape instead, so the desktop shows through at the corners, and
// the page draws itself opaque. When a compositor starts (xcompmgr), the
// window turns transparent again, and back when it stops.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { python, screenshot, screenshotPath } from "./support/helpers.mjs";
import { sleep, start, stop, waitFor } from "./support/processes.mjs";
import { QUICK_CAPTURE_KEYS, waitForQuickCapture, waitForWindow, xdotool } from "./support/x11.mjs";

const DESKTOP = [0xff, 0x00, 0xff];
const pixel = (x, y) => JSON.parse(python("pixels.py", "at", x, y));
const near = (a, b) => a.every((channel, i) => Math.abs(channel - b[i]) <= 24);

let app;
before(async () => {
  execFileSync("xsetroot", ["-solid", "#ff00ff"]);
  app = await launchApp();
});
after(async () => {
  await app?.quit();
  execFileSync("xsetroot", ["-solid", "black"]);
});

test("the quick-capture window's corners show the desktop, its edges the panel, nowhere black", async () => {
  // Nothing of the program behind it: the corners show the desktop itself.
  await app.script(`const shell = await import("./shell.js"); await shell.currentWindow.hide(); return null;`);
  await waitForWindow("Quorvel", app.pid, "IsUnMapped");
  xdotool("key", QUICK_CAPTURE_KEYS);
  const window = await waitForQuickCapture(app.pid, "IsViewable");
  await sleep(500);
  screenshot(screenshotPath("quick-capture-no-compositor.png"), window);
  const { x, y, width, height } = window;
  for (const [cx, cy] of [[x, y], [x + width - 1, y], [x, y + height - 1], [x + width - 1, y + height - 1]]) {
    assert.deepEqual(pixel(cx, cy), DESKTOP, `corner ${cx - x},${cy - y} shows the desktop`);
  }
  const panel = pixel(x + 40, y + 8);
  assert.ok(!near(panel, [0, 0, 0]) && !near(panel, DESKTOP), `the panel is drawn: ${panel}`);
  // Along the edges, from the corners' arcs inwards: the panel's border or
  // surface, or the desktop where the shape ends, but never black.
  for (let i = 0; i < 24; i += 1) {
    for (const [px, py] of [[x + i, y + 8], [x + 8, y + i], [x + width - 1 - i, y + height - 9], [x + i, y + height / 2]]) {
      assert.ok(!near(pixel(px, py), [0, 0, 0]), `no black at ${px - x},${py - y}`);
    }
  }
});

test("a compositor that starts makes the window see-through around its panel; one that stops, shaped again", async () => {
  const window = await waitForQuickCapture(app.pid, "IsViewable");
  const { x, y, height } = window;
  const shaped = () =>
    /Window shape extents/.test(execFileSync("xwininfo", ["-shape", "-id", String(window.id)], { encoding: "utf8" }));
  // Left of the panel, in the room the panel leaves for its shadow when the
  // window can be see-through.
  const beside = () => pixel(x + 4, y + Math.round(height / 2));
  assert.ok(shaped(), "not composited: shaped");
  const filled = beside();

  const compositor = start("xcompmgr", []);
  try {
    await waitFor(() => !shaped(), { timeout: 10000, what: "the shape to go" });
    const differs = (a, b) => a.some((channel, i) => Math.abs(channel - b[i]) > 8);
    await waitFor(() => differs(beside(), filled), { timeout: 10000, what: "the page to leave room around its panel" });
    screenshot(screenshotPath("quick-capture-composited.png"), window);
  } finally {
    await stop(compositor.pid);
  }
  await waitFor(shaped, { timeout: 10000, what: "the shape to come back" });
  await waitFor(() => JSON.stringify(beside()) === JSON.stringify(filled), {
    timeout: 10000,
    what: "the panel to fill the window again",
  });
});
