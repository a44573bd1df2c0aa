// The frameless main window: moved from its title bar, resized from its
// edges (the press there belongs to the window, not the page), and left
// alone by presses inside the page.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { sleep } from "./support/processes.mjs";
import { waitForWindow, windowInfo, xdotool } from "./support/x11.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.quit();
});

function mainWindow() {
  return waitForWindow("Quorvel", app.pid, "IsViewable");
}

async function drag(from, to) {
  xdotool("mousemove", from.x, from.y);
  await sleep(150);
  xdotool("mousedown", 1);
  await sleep(150);
  for (let step = 1; step <= 5; step++) {
    xdotool("mousemove", from.x + ((to.x - from.x) * step) / 5, from.y + ((to.y - from.y) * step) / 5);
    await sleep(100);
  }
  await sleep(150);
  xdotool("mouseup", 1);
  await sleep(300);
}

const geometry = ({ x, y, width, height }) => ({ x, y, width, height });

test("a drag on the title bar moves the window by the pointer's travel", async () => {
  const before = await mainWindow();
  await drag({ x: before.x + 300, y: before.y + 12 }, { x: before.x + 400, y: before.y + 62 });
  assert.deepEqual(geometry(windowInfo(before.id)), { ...geometry(before), x: before.x + 100, y: before.y + 50 });
});

test("a drag inside the page neither moves nor resizes the window", async () => {
  const before = await mainWindow();
  await drag({ x: before.x + 400, y: before.y + 300 }, { x: before.x + 500, y: before.y + 350 });
  assert.deepEqual(geometry(windowInfo(before.id)), geometry(before));
});

test("a press on an edge of the main window is the window's (a resize), one further in is the page's", async () => {
  await app.script(`
    globalThis.e2ePresses = [];
    document.addEventListener("mousedown", (event) => globalThis.e2ePresses.push(event.clientX + "," + event.clientY), true);
    return null;`);
  const w = await mainWindow();
  const cases = [
    { at: { x: w.x + w.width - 2, y: w.y + w.height - 2 }, page: false },
    { at: { x: w.x + 1, y: w.y + 300 }, page: false },
    { at: { x: w.x + 400, y: w.y + 2 }, page: false },
    { at: { x: w.x + w.width - 20, y: w.y + w.height - 20 }, page: true },
  ];
  for (const { at, page } of cases) {
    await app.script("globalThis.e2ePresses.length = 0; return null;");
    xdotool("mousemove", at.x, at.y);
    await sleep(100);
    xdotool("click", 1);
    await sleep(300);
    const presses = await app.script("return globalThis.e2ePresses;");
    assert.equal(presses.length > 0, page, `press at ${at.x - w.x},${at.y - w.y}: page heard ${presses}`);
  }
});
