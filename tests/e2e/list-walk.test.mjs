// Walking the lists with real key presses (through the X server) on the
// realistic library: Tab reaches a view's list at one stop, the arrows, j and
// k move through its cards across the group headings, Home and End jump,
// and Tab leaves the list at once; the same on All Items' rows. The focused
// card is shown with its ring in both themes (build/screenshots/walk/).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { shoot, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const profile = makeProfile("list-walk");
let app;
let window;

before(async () => {
  makeLibrary(profile, { user_name: "Robin", theme: "light" });
  app = await launchApp({ profile });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
  xdotool("windowmove", window.id, 0, 0);
  xdotool("windowsize", window.id, 1440, 1000);
  await waitOnPage(app, `return window.innerWidth === 1440 && window.innerHeight === 1000;`, "1440 x 1000");
  window = findWindow("Quorvel", app.pid);
  xdotool("windowfocus", "--sync", window.id);
});
after(async () => {
  await app?.quit();
});

async function keys(...names) {
  for (const name of names) {
    xdotool("key", name);
    await sleep(60);
  }
}

// What holds the focus: the item it is on, its place, and the group it lies in.
const focused = () =>
  app.script(`const node = document.activeElement;
              const item = node?.closest("[data-walk-index]");
              return { item: item?.dataset.id ?? null, own: node === item, index: item ? Number(item.dataset.walkIndex) : null,
                       group: item?.closest("[role='group']")?.getAttribute("aria-labelledby") ?? null,
                       list: node?.closest("[data-walk-list]")?.dataset.walkList ?? null };`);

// How many items the list holds, drawn or not, as it tells a screen reader.
const listSize = (name) =>
  app.script(`const list = [...document.querySelectorAll("[data-walk-list]")].find((node) => node.dataset.walkList === args[0]);
              const item = list.querySelector("[data-walk-index]");
              return Number(item.getAttribute("aria-setsize") ?? Number(list.getAttribute("aria-rowcount")) - 1);`, name);

async function showView(letter, view) {
  await keys("Escape", "g", letter);
  await waitOnPage(app, `return location.hash === "#" + args[0] && document.querySelector("#" + args[0] + "-view [data-walk-index]");`, `the ${view} list`, view);
}

// Tab from the top of the page until the focus is in the list; answers the presses it took.
async function tabIntoList(name) {
  await app.script(`document.activeElement?.blur(); return null;`);
  for (let presses = 1; presses <= 30; presses += 1) {
    await keys("Tab");
    const now = await focused();
    if (now.list === name && now.item !== null) return presses;
  }
  assert.fail(`Tab never reached the ${name} list`);
}

describe("walking a view's cards", () => {
  test("Today: one stop, the keys through every card across its groups, Tab out at once", async () => {
    await showView("t", "today");
    const size = await listSize("today-timeline");
    assert.ok(size >= 4, `${size} cards on Today`);
    await tabIntoList("today-timeline");
    const start = await focused();
    assert.deepEqual([start.index, start.own], [0, true], "the first card takes the focus itself");

    const groups = new Set([start.group]);
    const seen = new Set([start.item]);
    for (let at = 1; at < size; at += 1) {
      await keys(at % 2 ? "Down" : "j");
      const now = await focused();
      assert.deepEqual([now.index, now.own], [at, true], `step ${at}`);
      groups.add(now.group);
      seen.add(now.item);
    }
    assert.equal(seen.size, size, "every card once");
    assert.ok(groups.size >= 2, "the walk crossed a group heading");
    await keys("Down");
    assert.equal((await focused()).index, size - 1, "the last card stays the last");
    await keys("Home");
    assert.equal((await focused()).index, 0);
    await keys("End");
    assert.equal((await focused()).index, size - 1);
    await keys("k", "Up");
    const third = await focused();
    assert.equal(third.index, size - 3);

    await keys("Tab");
    assert.notEqual((await focused()).list, "today-timeline", "Tab leaves the list in one press");
    await keys("shift+Tab");
    const back = await focused();
    assert.deepEqual([back.list, back.item], ["today-timeline", third.item], "Shift+Tab comes back to the card last focused");
  });

  for (const theme of ["light", "dark"]) {
    test(`the focused card is ringed (${theme})`, async () => {
      await app.script(`document.documentElement.dataset.theme = args[0]; return null;`, theme);
      await showView("i", "inbox");
      await tabIntoList("inbox");
      await keys("j");
      // The card eases into its focused look.
      const ring = await waitOnPage(
        app,
        `const style = getComputedStyle(document.activeElement);
         return parseFloat(style.outlineWidth) === 2 && { style: style.outlineStyle, visible: document.activeElement.matches(":focus-visible") };`,
        "the ring drawn in full",
      );
      assert.deepEqual(ring, { style: "solid", visible: true });
      await shoot(app, `walk/${theme}-inbox-focused.png`);
    });
  }
});

describe("walking All Items' rows", () => {
  test("one stop for the rows, the keys from row to row, Space ticks the row", async () => {
    await app.script(`document.documentElement.dataset.theme = "light"; return null;`);
    await keys("Escape", "g", "a");
    await waitOnPage(app, `return location.hash === "#all" && document.querySelector(".all-row");`, "the rows");
    const size = await listSize("all");
    await tabIntoList("all");
    assert.equal((await focused()).index, 0);
    await keys("j", "j", "Down");
    assert.equal((await focused()).index, 3);
    await keys("space");
    const ticked = await app.script(`return { box: document.activeElement.querySelector(".all-check").checked,
                                              count: document.querySelector(".all-selection-count").textContent };`);
    assert.deepEqual(ticked, { box: true, count: "1 selected" });
    await keys("End");
    assert.equal((await focused()).index, size - 1);
    const told = await app.script(`return [document.activeElement.getAttribute("aria-rowindex"), document.querySelector(".all-table").getAttribute("aria-rowcount")];`);
    assert.deepEqual(told, [String(size + 1), String(size + 1)]);
    await shoot(app, "walk/light-all-focused.png");
  });
});
