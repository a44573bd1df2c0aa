// The "system" theme follows the desktop's light or dark preference, as the
// settings portal reports it, live: the page's prefers-color-scheme changes
// without a reload.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { waitFor } from "./support/processes.mjs";
import { startPortal } from "./support/services.mjs";

const LIGHT = 2;
const DARK = 1;

let portal;
let app;
before(async () => {
  // Dark from the start, which the program can only know from the portal.
  portal = await startPortal({ colorScheme: DARK });
  app = await launchApp();
});
after(async () => {
  await app?.quit();
  await portal?.stop();
});

// What the page sees: the media query and a rule of our own that depends
// on it, on an element of our own (the page's style sheets style the rest).
function pageScheme() {
  return app.script(`
    return {
      dark: matchMedia("(prefers-color-scheme: dark)").matches,
      color: getComputedStyle(document.getElementById("e2e-scheme-probe")).color,
      sameDocument: globalThis.e2eDocumentMarker === true,
    };`);
}

test("with the system theme the page follows the desktop's preference, from the start and live", async () => {
  await app.script(`
    const style = document.createElement("style");
    style.textContent =
      ':root[data-theme="system"] #e2e-scheme-probe { color: rgb(250, 250, 250); }' +
      '@media (prefers-color-scheme: dark) { :root[data-theme="system"] #e2e-scheme-probe { color: rgb(10, 10, 10); } }';
    document.head.append(style);
    const probe = document.createElement("span");
    probe.id = "e2e-scheme-probe";
    document.body.append(probe);
    document.documentElement.dataset.theme = "system";
    globalThis.e2eDocumentMarker = true;
    return null;`);

  const light = { dark: false, color: "rgb(250, 250, 250)", sameDocument: true };
  const dark = { dark: true, color: "rgb(10, 10, 10)", sameDocument: true };
  const becomes = async (wanted, what) => {
    let last;
    await waitFor(async () => (last = await pageScheme()).dark === wanted.dark, { timeout: 10000, what })
      .catch((error) => assert.fail(`${error.message}; the page saw ${JSON.stringify(last)}`));
    assert.deepEqual(await pageScheme(), wanted);
  };

  // The portal is asked asynchronously at start-up.
  await becomes(dark, "the dark preference the portal had at start");
  await portal.set(LIGHT);
  await becomes(light, "the page to turn light");
  await portal.set(DARK);
  await becomes(dark, "the page to turn dark again");
});
