// The global shortcut Ctrl+Shift+L toggles the quick-capture window, once
// per deliberate press, and the user's switch frees the keys.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { QUICK_CAPTURE_KEYS, findWindow, waitForQuickCapture, xdotool } from "./support/x11.mjs";

let app;
before(async () => {
  app = await launchApp();
  await listen();
});
after(async () => {
  await app?.quit();
});

// Events are broadcast to every window, so the main page hears what the
// quick-capture page hears. It also notes the keys it receives itself.
async function listen() {
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eOpened = 0;
    globalThis.e2eSettled = [];
    globalThis.e2eKeys = [];
    shell.listen("quick-capture-opened", (payload) => {
      if (payload !== null) throw new Error("unexpected payload");
      globalThis.e2eOpened += 1;
    });
    shell.listen("e2e-settled", (payload) => globalThis.e2eSettled.push(payload));
    document.addEventListener("keydown", (event) => {
      if (event.ctrlKey && event.shiftKey && event.key.toLowerCase() === "l") globalThis.e2eKeys.push(event.key);
    }, true);
    return null;`);
}

// How many "quick-capture-opened" the page has heard. The window's state is
// seen before its broadcast arrives, so first an event of our own goes the
// same way through the native side; events sent before it have arrived once
// it has.
let settleCount = 0;
async function openedCount() {
  const nonce = ++settleCount;
  await app.script(`const shell = await import("./shell.js"); await shell.emit("e2e-settled", args[0]); return null;`, nonce);
  await waitFor(async () => (await app.script("return globalThis.e2eSettled;")).includes(nonce), {
    what: "our own event to come back",
  });
  return app.script("return globalThis.e2eOpened;");
}

function quickCaptureState() {
  return findWindow("Quick Capture", app.pid)?.mapState;
}

test("a press shows the quick-capture window and tells the pages; the next press hides it", async () => {
  assert.equal(quickCaptureState(), "IsUnMapped");
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsViewable");
  assert.equal(await openedCount(), 1);

  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsUnMapped");
  assert.equal(await openedCount(), 1, "hiding tells nobody");
});

test("holding the keys (the keyboard repeats the press) toggles once", async () => {
  const before = await openedCount();
  xdotool("keydown", QUICK_CAPTURE_KEYS);
  // Long enough for the keyboard to repeat the press many times.
  await sleep(1500);
  xdotool("keyup", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsViewable");
  assert.equal(await openedCount(), before + 1);

  // A deliberate press after the release counts again.
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsUnMapped");
  assert.equal(await openedCount(), before + 1);
});

// With the keys free, a press goes to the focused window like any other key:
// the main page hearing it proves that no grab took it.
async function pressReachesPage() {
  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eKeys.length = 0;
    await shell.currentWindow.focus();
    return null;`);
  const main = findWindow("Quorvel", app.pid);
  xdotool("mousemove", main.x + main.width / 2, main.y + main.height / 2);
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitFor(async () => (await app.script("return globalThis.e2eKeys.length;")) > 0, {
    timeout: 10000,
    what: "the main page to receive the keys",
  });
}

test("switched off, a press does nothing and the keys reach the focused window; switched on, it works again", async () => {
  const before = await openedCount();
  assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "false" }), { value: null });
  await pressReachesPage();
  assert.equal(quickCaptureState(), "IsUnMapped");
  assert.equal(await openedCount(), before);

  assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "true" }), { value: null });
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsViewable");
  assert.equal(await openedCount(), before + 1);
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsUnMapped");
});

test("switched off before a start, the program leaves the keys alone until it is switched on", async () => {
  assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "false" }), { value: null });
  const { profile } = app;
  await app.quit();
  app = await launchApp({ profile });
  await listen();

  await pressReachesPage();
  assert.equal(quickCaptureState(), "IsUnMapped");
  assert.equal(await openedCount(), 0);

  assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "true" }), { value: null });
  xdotool("key", QUICK_CAPTURE_KEYS);
  await waitForQuickCapture(app.pid, "IsViewable");
  assert.equal(await openedCount(), 1);
});
