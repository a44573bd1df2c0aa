// What assistive technology reads of the main window, through the real
// accessibility tree: an accessibility bus is started inside the run's
// private session bus (and ended by PID), the program starts with its
// toolkit's accessibility bridge on, and a view reached with real key
// presses is read over AT-SPI, where each item is a list item named by its
// title, its kind and when it comes back.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { PYTHON, supportDir } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { descendantsOf, sleep, start, stop, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher";

const profile = makeProfile("accessibility");
let launcher;
let app;
let window;

function busCall(...args) {
  return execFileSync("dbus-send", ["--session", "--print-reply", ...args], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

// The accessibility bus, as a desktop session starts it, switched on.
async function startAccessibilityBus() {
  launcher = start(BUS_LAUNCHER, ["--launch-immediately"], { env: { ...process.env, ...profile.env }, stdio: "ignore" });
  await waitFor(
    () => {
      try {
        return busCall("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress").includes("unix:");
      } catch {
        return false;
      }
    },
    { timeout: 15000, what: "the accessibility bus" },
  );
  busCall("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true");
}

/** What the accessibility bus shows of the program: the objects of the given roles. */
function readTree(...roles) {
  try {
    return JSON.parse(execFileSync(PYTHON, [`${supportDir}/atspi_tree.py`, app.pid, ...roles], { encoding: "utf8", env: { ...process.env, ...profile.env } }));
  } catch (error) {
    if (error.status === 3) return null;
    throw error;
  }
}

before(async () => {
  makeLibrary(profile, { user_name: "Robin", theme: "light" });
  await startAccessibilityBus();
  // The run switches the toolkit's bridge off for every other test.
  app = await launchApp({ profile, env: { NO_AT_BRIDGE: undefined } });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
  xdotool("windowfocus", "--sync", window.id);
});

after(async () => {
  await app?.quit();
  if (launcher) {
    // The bus it started and the registry that bus started, by PID.
    const started = descendantsOf(launcher.pid).reverse();
    await stop(launcher.pid);
    for (const pid of started) await stop(pid);
  }
});

// The list items the bus shows, in order.
function listItems() {
  const found = readTree("list item");
  return found && found.length > 0 ? found : null;
}

test("the Inbox, reached with g then i, is read as a list of items, each named by its title, kind and return, the focused one marked", async () => {
  xdotool("key", "g");
  await sleep(60);
  xdotool("key", "i");
  await waitOnPage(app, `return location.hash === "#inbox" && document.querySelectorAll("#inbox-view .item-card").length > 0;`, "the Inbox drawn");
  const names = await app.script(`return [...document.querySelectorAll("#inbox-view .item-card")].map((card) => card.getAttribute("aria-label"));`);
  assert.ok(names.length >= 3, "the library fills the Inbox");
  const items = await waitFor(listItems, { timeout: 20000, what: "the program's list items on the accessibility bus" });
  assert.deepEqual(
    items.map((item) => item.name),
    names,
  );
  assert.deepEqual(
    items.map((item) => [item.attributes.posinset, item.attributes.setsize]),
    names.map((_, index) => [String(index + 1), String(names.length)]),
  );
  // Each name says when the item comes back; a real library's Inbox holds more than tasks.
  assert.ok(items.every((item) => item.name.endsWith(", Inbox")), "waiting in the Inbox");
  assert.ok(new Set(items.map((item) => item.name.split(", ").at(-2))).size > 2, "several kinds named");

  // The buttons of a card say which item they act on.
  const firstTitle = await app.script(`return document.querySelector("#inbox-view .item-card .item-title").textContent;`);
  const buttons = readTree("push button").map((button) => button.name);
  for (const action of ["Mark done", "Snooze", "Done", "Delete"]) assert.ok(buttons.includes(`${action}: ${firstTitle}`), `${action} names its item`);

  // Into the list with Tab, one step down with j: the bus tells which item has the focus.
  const inList = () => app.script(`return document.activeElement?.closest("#inbox-view [role='list']") ? document.activeElement.getAttribute("aria-posinset") : null;`);
  for (let presses = 0; presses < 40 && (await inList()) === null; presses += 1) {
    xdotool("key", "Tab");
    await sleep(40);
  }
  assert.equal(await inList(), "1", "Tab reaches the list on its first item");
  xdotool("key", "j");
  await waitOnPage(app, `return document.activeElement?.getAttribute("aria-posinset") === "2";`, "the second item focused");
  const focused = await waitFor(
    () => {
      const shown = listItems()?.filter((item) => item.focused) ?? [];
      return shown.length === 1 ? shown[0] : null;
    },
    { timeout: 10000, what: "the focused item on the bus" },
  );
  assert.equal(focused.name, names[1]);
});
