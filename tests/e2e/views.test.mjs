// Every view of the main window on the realistic library, in the real
// program, at its default size (960 x 680) and at 1440 x 1000, light and
// dark: no card's title is squeezed below half the card's width while it
// has more to show, nothing runs past the window's right edge, every time
// label fits its box, and a right-click anywhere shows the program's own
// menu or none, never the web view's. A screenshot of every view in each
// size and theme goes to build/screenshots/views/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { screenshot, screenshotPath } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { navigate, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const SIZES = [
  [960, 680],
  [1440, 1000],
];
const THEMES = ["light", "dark"];

// Each view, and what shows that it has been drawn from the library.
const VIEWS = [
  ["home", "#home-dashboard-content .home-grid .item-card"],
  ["inbox", "#inbox-content .inbox-sections .item-card"],
  ["today", "#today-timeline .item-card"],
  ["upcoming", "#upcoming-timeline .item-card"],
  ["someday", "#someday-grid .item-card"],
  ["all", "#all-table-body .all-row"],
  ["history", "#item-list-inner .item-card"],
  ["settings", "#settings-panel .settings-section"],
];

let app;
let window;

before(async () => {
  const profile = makeProfile("views");
  makeLibrary(profile, { user_name: "Robin", theme: "light" });
  // The locale the faults were seen in, where the web view's own time field
  // and the page's wording of times disagreed.
  app = await launchApp({ profile, env: { LANG: "C.UTF-8", LC_ALL: "", LANGUAGE: "" } });
  window = findWindow("Quorvel", app.pid);
  assert.ok(window, "the main window");
});
after(async () => {
  await app?.quit();
});

// As the Settings panel chooses a theme, short of saving it.
function useTheme(theme) {
  return app.script(
    `const { store } = await import("./store.js");
     const { applyTheme } = await import("./theme.js");
     store.set("settings", { ...(store.get("settings") ?? {}), theme: args[0] });
     applyTheme(args[0]);
     return null;`,
    theme,
  );
}

// The page fills the frameless window, title bar included.
async function resize(width, height) {
  xdotool("windowsize", window.id, width, height);
  xdotool("windowmove", window.id, 0, 0);
  await waitOnPage(
    app,
    `return window.innerWidth === args[0] && window.innerHeight === args[1];`,
    `the page at ${width} x ${height}`,
    width,
    height,
  );
  window = findWindow("Quorvel", app.pid);
}

// What is wrong with the shown view's layout, as a list of sentences (run
// in the page). Text widths are measured on a copy of the text on one line.
const LAYOUT_PROBLEMS = `
  const problems = [];
  const textWidth = (node) => {
    const probe = document.createElement("span");
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:nowrap;font:" + getComputedStyle(node).font;
    probe.textContent = node.textContent;
    document.body.append(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  };
  const shown = [...document.querySelectorAll("#main-content > section, #main-content > div")].filter((node) => !node.hidden);
  if (document.documentElement.scrollWidth > window.innerWidth) problems.push("the page is wider than the window");
  for (const section of shown) {
    if (section.scrollWidth > section.clientWidth + 1) problems.push("#" + section.id + " scrolls sideways");
    const right = section.getBoundingClientRect().right;
    for (const node of section.querySelectorAll("*")) {
      const box = node.getBoundingClientRect();
      if (box.width > 0 && box.right > right + 1 && node.closest("[hidden]") === null) {
        problems.push((node.className || node.tagName) + " runs out of the view by " + Math.round(box.right - right) + " px");
        break;
      }
    }
  }
  for (const card of document.querySelectorAll("#main-content .item-card")) {
    if (card.closest("[hidden]") || card.getClientRects().length === 0) continue;
    const style = getComputedStyle(card);
    const inner = card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const title = card.querySelector(".item-title");
    const width = title.getBoundingClientRect().width;
    if (textWidth(title) > inner / 2 && width < inner / 2) {
      problems.push("the title \\"" + title.textContent.slice(0, 40) + "\\" is " + Math.round(width) + " px of a card " + Math.round(inner) + " px wide");
    }
  }
  for (const label of document.querySelectorAll("#main-content .timeline-time")) {
    if (label.closest("[hidden]")) continue;
    for (const line of label.children) {
      if (textWidth(line) > label.clientWidth + 0.5) problems.push("the time label \\"" + line.textContent + "\\" runs out of its box");
    }
  }
  for (const cell of document.querySelectorAll("#all-table-body td")) {
    if (cell.scrollWidth > cell.clientWidth + 1 && !cell.classList.contains("all-cell-name")) {
      problems.push("the cell \\"" + cell.textContent + "\\" runs out of its column");
    }
  }
  const table = document.querySelector("#all-content .table-container");
  if (table && !table.closest("[hidden]") && table.scrollWidth > table.clientWidth + 1) problems.push("the library's table is wider than the view");
  const toolbar = document.querySelector("#all-content .all-toolbar");
  if (toolbar && !toolbar.closest("[hidden]")) {
    // One row: every control reaches down past where the lowest one starts.
    const boxes = [...toolbar.children].filter((node) => node.getClientRects().length > 0).map((node) => node.getBoundingClientRect());
    if (Math.max(...boxes.map((box) => box.top)) >= Math.min(...boxes.map((box) => box.bottom))) {
      problems.push("the library's toolbar takes more than one row");
    }
  }
  return problems;
`;

for (const [width, height] of SIZES) {
  for (const theme of THEMES) {
    test(`${width} x ${height}, ${theme}: every view fits the window, titles keep their room, time labels fit`, async () => {
      await resize(width, height);
      await useTheme(theme);
      const found = {};
      for (const [view, drawn] of VIEWS) {
        await navigate(app, view);
        await waitOnPage(app, `return document.querySelector(args[0]) !== null;`, `${view} drawn`, drawn);
        // Past the cards' own transitions.
        await sleep(200);
        const problems = await app.script(LAYOUT_PROBLEMS);
        if (problems.length > 0) found[view] = problems;
        await app.script(`document.getElementById("toast-container").replaceChildren();
                          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                          return null;`);
        screenshot(screenshotPath(`views/${theme}-${width}x${height}-${view}.png`), window);
      }
      assert.deepEqual(found, {});
    });
  }
}

// ---- The engine's menu never opens ----------------------------------------------------

// The windows the X server shows: a menu the web view opened would be a new one.
function viewableWindows() {
  const text = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const ids = [...text.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((match) => match[1]);
  return new Set(
    ids.filter((id) => {
      try {
        return /Map State:\s+IsViewable/.test(execFileSync("xwininfo", ["-id", id], { encoding: "utf8" }));
      } catch {
        return false;
      }
    }),
  );
}

/** Right-clicks the page's point (x, y) with the real pointer; answers the page's menu entries and any new X window. */
async function rightClickAt(x, y) {
  const before = viewableWindows();
  xdotool("mousemove", window.x + Math.round(x), window.y + Math.round(y));
  await sleep(150);
  xdotool("click", 3);
  await sleep(500);
  const opened = [...viewableWindows()].filter((id) => !before.has(id));
  const entries = await app.script(
    `const menu = document.getElementById("context-menu");
     return menu && !menu.hidden ? [...menu.querySelectorAll(".context-menu-item")].map((node) => node.textContent) : [];`,
  );
  xdotool("key", "Escape");
  await sleep(100);
  return { entries, opened };
}

/** The page point at the middle of the first element matching `selector`. */
function middleOf(selector) {
  return app.script(
    `const box = document.querySelector(args[0]).getBoundingClientRect();
     return [box.left + box.width / 2, box.top + box.height / 2];`,
    selector,
  );
}

test("a right-click shows the program's own menu on cards, rows and fields, none elsewhere, and never the web view's", async () => {
  await useTheme("light");
  await resize(960, 680);
  // place, view, what is clicked, the entries shown
  const CASES = [
    ["a card", "inbox", "#inbox-content .item-card .item-title", ["Mark as Done", "Snooze...", "Delete"]],
    ["a card of History", "history", "#item-list-inner .item-card .item-title", ["Restore", "Delete"]],
    ["a library row", "all", "#all-table-body .all-row .all-cell-type", ["Mark as Done", "Snooze...", "Delete"]],
    ["the library's filter", "all", "#all-content .all-filter", ["Cut", "Copy", "Paste"]],
    ["the view's background", "inbox", "#inbox-content .page-subtitle", []],
    ["the sidebar", "inbox", "#nav-home", []],
    ["the top bar", "inbox", "#view-title", []],
  ];
  const found = [];
  for (const [place, view, target, expected] of CASES) {
    await navigate(app, view);
    await waitOnPage(app, `return document.querySelector(args[0]) !== null;`, `${target} drawn`, target);
    const [x, y] = await middleOf(target);
    const { entries, opened } = await rightClickAt(x, y);
    found.push([place, entries.filter((entry) => expected.includes(entry)).length === expected.length && (expected.length > 0) === (entries.length > 0), opened]);
  }
  assert.deepEqual(found.filter(([, ok, opened]) => !ok || opened.length > 0), []);
  // The own menu, open on a card, as it looks.
  await navigate(app, "inbox");
  const [x, y] = await middleOf("#inbox-content .item-card .item-title");
  xdotool("mousemove", window.x + Math.round(x), window.y + Math.round(y));
  await sleep(150);
  xdotool("click", 3);
  await waitOnPage(app, `return !document.getElementById("context-menu").hidden;`, "the item menu");
  screenshot(screenshotPath("views/context-menu-light.png"), window);
  xdotool("key", "Escape");
});

test("the folded sidebar keeps its counts on the icons and names each icon", async () => {
  await useTheme("light");
  await resize(960, 680);
  await navigate(app, "inbox");
  await app.script(`document.getElementById("sidebar-toggle").click(); return null;`);
  await sleep(400);
  const shown = await app.script(
    `return ["inbox", "today", "upcoming", "someday"].map((view) => {
       const entry = document.getElementById("nav-" + view).getBoundingClientRect();
       const badge = document.getElementById("badge-" + view);
       const box = badge.getBoundingClientRect();
       const sidebar = document.getElementById("sidebar").getBoundingClientRect();
       const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
       const inside = box.width > 0 && box.right <= sidebar.right && x >= entry.left && x <= entry.right && y >= entry.top && y <= entry.bottom;
       return [document.getElementById("nav-" + view).title, badge.textContent !== "" && inside];
     });`,
  );
  assert.deepEqual(shown, [["Inbox", true], ["Today", true], ["Upcoming", true], ["Someday", true]]);
  screenshot(screenshotPath("views/sidebar-folded-light.png"), window);
  await app.script(`document.getElementById("sidebar-toggle").click(); return null;`);
  await sleep(300);
});

test("a card hovered shows its controls over its end, the card keeping its height and its title its room", async () => {
  await useTheme("light");
  await resize(960, 680);
  await navigate(app, "inbox");
  await waitOnPage(app, `return document.querySelector("#inbox-content .item-card") !== null;`, "the Inbox");
  const before = await app.script(
    `const card = document.querySelector("#inbox-content .item-card");
     card.scrollIntoView({ block: "center" });
     const box = card.getBoundingClientRect();
     return [box.left + box.width / 2, box.top + box.height / 2, box.height, card.querySelector(".item-title").getBoundingClientRect().width];`,
  );
  xdotool("mousemove", window.x + Math.round(before[0]), window.y + Math.round(before[1]));
  await sleep(400);
  const during = await app.script(
    `const card = document.querySelector("#inbox-content .item-card");
     return [card.matches(":hover"), getComputedStyle(card.querySelector(".item-actions")).opacity,
             card.getBoundingClientRect().height, card.querySelector(".item-title").getBoundingClientRect().width];`,
  );
  assert.deepEqual(during.slice(0, 2), [true, "1"], "hovered, the actions show");
  assert.ok(Math.abs(during[2] - before[2]) < 0.5, `the card keeps its height: ${before[2]} then ${during[2]}`);
  assert.equal(during[3], before[3], "the title keeps its width");
  screenshot(screenshotPath("views/card-hovered-light.png"), window);
  xdotool("mousemove", window.x + 5, window.y + 200);
});

test("the drawer shows a title cut on its card whole, and the card's tooltip holds it", async () => {
  await useTheme("light");
  await resize(960, 680);
  await navigate(app, "inbox");
  await waitOnPage(app, `return document.querySelector("#inbox-content .item-card") !== null;`, "the Inbox");
  // The longest title of the view, a web address that two lines cannot hold.
  const shown = await app.script(
    `const titles = [...document.querySelectorAll("#inbox-content .item-title")];
     const node = titles.reduce((a, b) => (b.textContent.length > a.textContent.length ? b : a));
     node.scrollIntoView({ block: "center" });
     node.dispatchEvent(new MouseEvent("mouseenter"));
     const whole = node.cloneNode(true);
     whole.style.cssText = "position:absolute;visibility:hidden;display:block;-webkit-line-clamp:none;width:" + node.clientWidth + "px";
     node.parentElement.append(whole);
     const cut = whole.offsetHeight > node.clientHeight + 1;
     whole.remove();
     node.click();
     await new Promise((resolve) => setTimeout(resolve, 300));
     const heading = document.getElementById("drawer-title");
     return [node.textContent, cut, node.title, heading.textContent, heading.scrollHeight <= heading.clientHeight + 1];`,
  );
  const [title, ...rest] = shown;
  assert.deepEqual(rest, [true, title, title, true], `the title "${title}"`);
  screenshot(screenshotPath("views/drawer-long-title-light.png"), window);
  await app.script(`document.getElementById("inspector-close").click(); return null;`);
});

test("the drawer shows when an item comes back, its type and when it was added, and fits, in both sizes and themes", async () => {
  for (const [width, height] of SIZES) {
    await resize(width, height);
    for (const theme of THEMES) {
      await useTheme(theme);
      await navigate(app, "today");
      await waitOnPage(app, `return document.querySelector("#today-timeline .item-card") !== null;`, "Today");
      const faults = await app.script(
        `document.querySelector("#today-timeline .item-card .item-title").click();
         await new Promise((resolve) => setTimeout(resolve, 350));
         const drawer = document.getElementById("inspector-panel");
         const box = drawer.getBoundingClientRect();
         const faults = [];
         if (!drawer.classList.contains("open")) faults.push("closed");
         if (!document.getElementById("inspector-return").textContent) faults.push("no return moment");
         if (!/Added/.test(document.getElementById("inspector-facts").textContent)) faults.push("no added line");
         for (const node of drawer.querySelectorAll("input, textarea, button, p")) {
           const r = node.getBoundingClientRect();
           if (node.offsetParent && (r.left < box.left - 0.5 || r.right > box.right + 0.5)) faults.push(node.id + " runs out of the drawer");
         }
         for (const id of ["inspector-save", "inspector-open-action"]) {
           const r = document.getElementById(id).getBoundingClientRect();
           if (r.bottom > window.innerHeight + 0.5) faults.push(id + " below the window");
         }
         return faults;`,
      );
      assert.deepEqual(faults, [], `${width} x ${height}, ${theme}`);
      screenshot(screenshotPath(`views/drawer-${width}x${height}-${theme}.png`), window);
      await app.script(`document.getElementById("inspector-close").click(); return null;`);
    }
  }
});

test("a question is asked in the program's own box, in the dark theme too", async () => {
  await useTheme("dark");
  await navigate(app, "settings");
  await app.script(`document.getElementById("btn-clear-done").click(); return null;`);
  await waitOnPage(app, `return document.getElementById("app-dialog") !== null;`, "the question box");
  await sleep(250);
  screenshot(screenshotPath("views/question-dark.png"), window);
  await app.script(`document.querySelector('#app-dialog [data-answer="cancel"]').click(); return null;`);
  await waitFor(() => app.script(`return document.getElementById("app-dialog") === null;`), { what: "the box to close" });
});

test("with rows selected, the library's toolbar still takes one row and the table fits, at the default size", async () => {
  await resize(960, 680);
  await useTheme("light");
  await navigate(app, "all");
  await waitOnPage(app, `return document.querySelectorAll("#all-table-body .all-check").length > 2;`, "the library's rows");
  const problems = await app.script(
    `const boxes = document.querySelectorAll("#all-table-body .all-check");
     boxes[0].click();
     boxes[1].click();
     await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
     if (document.querySelector(".all-selection-bar").hidden) return ["no selection bar"];
     ${LAYOUT_PROBLEMS}`,
  );
  assert.deepEqual(problems, []);
  screenshot(screenshotPath("views/library-selected-light.png"), window);
  await app.script(
    `for (const box of document.querySelectorAll("#all-table-body .all-check:checked")) box.click(); return null;`,
  );
});

test("the schedule sheet's own time field words its time in the page's clock style", async () => {
  await useTheme("light");
  await navigate(app, "inbox");
  const shown = await app.script(
    `const { store } = await import("./store.js");
     const { showScheduleSheet } = await import("./components/schedule-sheet.js");
     const { formatClock, suggestedDateAndTime } = await import("./utils/date-utils.js");
     store.set("pendingItems", [{ title: "Renew the bike insurance", item_type: "task", category: "do" }]);
     showScheduleSheet();
     document.getElementById("schedule-custom-btn").click();
     await new Promise((resolve) => setTimeout(resolve, 250));
     // It starts half an hour ahead at least, worded as every other time.
     return [document.getElementById("schedule-time").value, formatClock(suggestedDateAndTime().time)];`,
  );
  assert.equal(shown[0], shown[1]);
  screenshot(screenshotPath("views/schedule-sheet-light.png"), window);
  await app.script(`document.getElementById("schedule-modal-close").click(); return null;`);
});
