// Times that read like the user's clock, in the real program started under
// three locales (generated here into a private folder, LOCPATH, without
// root): a time label's clock style, where Upcoming's This Week and Next Week
// end, what the snooze sheet's presets say, and the Settings choices that
// override the locale, and the first weekday of the date fields' calendar.
// Screenshots of the snooze sheet, its calendar and Settings on the
// realistic library, light and dark, go to build/screenshots/locales/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";

import { launchApp, launchWithSettings } from "./support/app.mjs";
import { screenshot, screenshotPath } from "./support/helpers.mjs";
import { makeLibrary } from "./support/library.mjs";
import { sleep } from "./support/processes.mjs";
import { makeProfile, work } from "./support/profile.mjs";
import { navigate, timelineGroups, waitForTimelineEntry, waitOnPage } from "./support/views.mjs";
import { findWindow, xdotool } from "./support/x11.mjs";

const ZONE = "Europe/Berlin";

let locales;
before(() => {
  locales = mkdtempSync(join(work, "locales-"));
  for (const name of ["en_US", "en_GB", "de_DE"]) {
    const target = join(locales, `${name}.UTF-8`);
    execFileSync("localedef", ["-i", name, "-f", "UTF-8", target], { stdio: ["ignore", "ignore", "inherit"] });
    assert.ok(existsSync(join(target, "LC_TIME")), `the ${name} locale was generated`);
  }
});

const running = new Set();
after(async () => {
  for (const app of running) await app.quit();
});

function localeEnv(name) {
  return { LANG: `${name}.UTF-8`, LC_ALL: "", LANGUAGE: "", LOCPATH: locales, TZ: ZONE };
}

async function start(name, { library = false } = {}) {
  const profile = makeProfile(`locale-${name}`);
  let app;
  if (library) {
    makeLibrary(profile, { user_name: "Robin", theme: "light" });
    app = await launchApp({ profile, env: localeEnv(name) });
  } else {
    app = await launchWithSettings({ user_name: "Robin" }, { profile, env: localeEnv(name) });
  }
  running.add(app);
  return app;
}

async function stop(app) {
  running.delete(app);
  await app.quit();
}

// Moves the page's clock (only the page's) to a Wednesday at 12:00 local, a
// month or more ahead, so that the week's days are known; answers the
// moments of the items the checks add, as time text.
function useWednesdayNoon(app) {
  return app.script(
    `const Real = Date;
     const start = new Real();
     const wednesday = new Real(start.getFullYear(), start.getMonth(), start.getDate() + 30, 12, 0, 0, 0);
     wednesday.setDate(wednesday.getDate() + ((3 - wednesday.getDay() + 7) % 7));
     const shift = wednesday.getTime() - Real.now();
     class Shifted extends Real {
       constructor(...parts) { if (parts.length === 0) super(Real.now() + shift); else super(...parts); }
       static now() { return Real.now() + shift; }
     }
     globalThis.Date = Shifted;
     const at = (days, hour, minute) =>
       new Real(wednesday.getFullYear(), wednesday.getMonth(), wednesday.getDate() + days, hour, minute).toISOString();
     return {
       thursday: at(1, 21, 5),
       saturday: at(3, 10, 0),
       sunday: at(4, 10, 0),
       monday: at(5, 10, 0),
       sundayAfter: at(11, 10, 0),
     };`,
  );
}

async function addScheduled(app, moments) {
  for (const [title, at] of Object.entries(moments)) {
    const added = await app.call("add_item", { item: { title, item_type: "task", category: "do", scheduled_at: at } });
    assert.ok(added.value, JSON.stringify(added));
  }
  await app.script(`(await import("./state.js")).appState.emit("items-changed"); return null;`);
}

/** Upcoming as { title: group marker }, with the time label of Thursday's item. */
async function upcomingByTitle(app) {
  await navigate(app, "upcoming");
  await waitForTimelineEntry(app, "upcoming-timeline", "TOMORROW", "thursday");
  const groups = await timelineGroups(app, "upcoming-timeline");
  const byTitle = {};
  let clock = null;
  for (const group of groups) {
    for (const entry of group.entries) {
      byTitle[entry.title] = group.marker;
      if (entry.title === "thursday") clock = entry.clock;
    }
  }
  return { byTitle, clock };
}

/** The snooze sheet's presets as they read, opened from Thursday's card as a user does. */
async function snoozeLabels(app) {
  await app.script(
    `const card = [...document.querySelectorAll("#upcoming-timeline .item-card")]
       .find((node) => node.querySelector(".item-title")?.textContent === "thursday");
     card.querySelector('[data-action="snooze"]').click();
     return null;`,
  );
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
  const labels = await app.script(
    `return [...document.querySelectorAll("#snooze-options [data-snooze]")]
       .map((node) => [...node.childNodes].filter((part) => !part.classList?.contains("schedule-btn-key"))
         .map((part) => part.textContent).join("").replace(/\\s+/g, " ").trim());`,
  );
  await app.script(`document.getElementById("snooze-modal-close").click(); return null;`);
  return labels;
}

/**
 * The snooze sheet's calendar, opened by a click on its date field: its
 * weekday headings; a click on the 15th then fills the field.
 */
async function calendarWeekdays(app) {
  await app.script(
    `const card = [...document.querySelectorAll("#upcoming-timeline .item-card")]
       .find((node) => node.querySelector(".item-title")?.textContent === "thursday");
     card.querySelector('[data-action="snooze"]').click();
     return null;`,
  );
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
  await app.driver.findElement(By.id("snooze-custom-date")).click();
  await waitOnPage(app, `return document.querySelector("#snooze-modal .date-picker") !== null;`, "the calendar");
  const weekdays = await app.script(
    `return [...document.querySelectorAll("#snooze-modal .date-picker-weekday")].map((node) => node.textContent);`,
  );
  const fifteenth = await app.script(
    `return [...document.querySelectorAll("#snooze-modal .date-picker-day:not(.outside)")][14].dataset.date;`,
  );
  await app.driver.findElement(By.css(`#snooze-modal .date-picker-day[data-date="${fifteenth}"]`)).click();
  const after = await app.script(
    `return [document.getElementById("snooze-custom-date").value, document.querySelector(".date-picker") === null];`,
  );
  assert.deepEqual(after, [fifteenth, true], "the chosen day fills the field and the calendar closes");
  await app.script(`document.getElementById("snooze-modal-close").click(); return null;`);
  return weekdays;
}

// locale, the page's locale, Thursday 21:05 as labelled, the weeks (Saturday,
// Sunday, Monday, the Sunday after), the snooze sheet's presets at Wednesday
// noon, its calendar's weekday headings
const CASES = [
  [
    "en_US",
    "en-US",
    "9:05 PM",
    ["THIS WEEK", "NEXT WEEK", "NEXT WEEK", "LATER"],
    [
      "In 30 Mins · 12:30 PM",
      "In 1 Hour · 1:00 PM",
      "This Evening · 3:00 PM",
      "Tomorrow · Thu 9:00 AM",
      "This Weekend · Sat 10:00 AM",
      "Next Week · Mon 9:00 AM",
    ],
    ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"],
  ],
  [
    "en_GB",
    "en-GB",
    "21:05",
    ["THIS WEEK", "THIS WEEK", "NEXT WEEK", "NEXT WEEK"],
    [
      "In 30 Mins · 12:30",
      "In 1 Hour · 13:00",
      "This Evening · 15:00",
      "Tomorrow · Thu 9:00",
      "This Weekend · Sat 10:00",
      "Next Week · Mon 9:00",
    ],
    ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"],
  ],
  [
    "de_DE",
    "de-DE",
    "21:05",
    ["THIS WEEK", "THIS WEEK", "NEXT WEEK", "NEXT WEEK"],
    [
      "In 30 Mins · 12:30",
      "In 1 Hour · 13:00",
      "This Evening · 15:00",
      "Tomorrow · Do 9:00",
      "This Weekend · Sa 10:00",
      "Next Week · Mo 9:00",
    ],
    ["Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"],
  ],
];

for (const [name, tag, clock, weeks, presets, weekdays] of CASES) {
  test(`${name}: clock times, Upcoming's weeks and the snooze sheet follow the locale`, async () => {
    const app = await start(name);
    try {
      assert.equal(await app.script(`return new Intl.DateTimeFormat().resolvedOptions().locale;`), tag);
      const moments = await useWednesdayNoon(app);
      await addScheduled(app, moments);
      const shown = await upcomingByTitle(app);
      assert.equal(shown.clock, clock);
      assert.deepEqual(
        ["saturday", "sunday", "monday", "sundayAfter"].map((title) => shown.byTitle[title]),
        weeks,
      );
      assert.deepEqual(await snoozeLabels(app), presets);
      assert.deepEqual(await calendarWeekdays(app), weekdays);
    } finally {
      await stop(app);
    }
  });
}

async function chooseInSettings(app, id, value) {
  await navigate(app, "settings");
  await app.driver.findElement(By.css(`#${id} option[value="${value}"]`)).click();
  await waitOnPage(
    app,
    `const { store } = await import("./store.js");
     return store.get("settings")[args[0]] === args[1];`,
    `${id} saved as ${value}`,
    id === "setting-clock-style" ? "clock_style" : "week_start",
    value,
  );
}

test("en_US with a 24-hour clock and Monday weeks chosen in Settings, kept over a restart", async () => {
  const app = await start("en_US");
  try {
    await chooseInSettings(app, "setting-clock-style", "24");
    await chooseInSettings(app, "setting-week-start", "monday");
    const stored = await app.call("get_all_settings", {});
    assert.deepEqual([stored.value.clock_style, stored.value.week_start], ["24", "monday"]);
    await app.driver.navigate().refresh();
    await app.waitReady();
    const moments = await useWednesdayNoon(app);
    await addScheduled(app, moments);
    const shown = await upcomingByTitle(app);
    assert.equal(shown.clock, "21:05");
    assert.deepEqual(
      ["saturday", "sunday", "monday", "sundayAfter"].map((title) => shown.byTitle[title]),
      ["THIS WEEK", "THIS WEEK", "NEXT WEEK", "NEXT WEEK"],
    );
    const labels = await snoozeLabels(app);
    assert.equal(labels[3], "Tomorrow · Thu 09:00");
    assert.deepEqual(await calendarWeekdays(app), ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);

    // Back to the locale's own: the 12-hour clock again.
    await chooseInSettings(app, "setting-clock-style", "locale");
    const again = await upcomingByTitle(app);
    assert.equal(again.clock, "9:05 PM");
  } finally {
    await stop(app);
  }
});

test("screenshots: the snooze sheet and Settings on the realistic library, light and dark", async () => {
  const app = await start("en_GB", { library: true });
  try {
    let window = findWindow("Quorvel", app.pid);
    for (const [width, height] of [
      [960, 680],
      [1440, 1000],
    ]) {
      xdotool("windowsize", window.id, width, height);
      xdotool("windowmove", window.id, 0, 0);
      await waitOnPage(app, `return window.innerWidth === args[0] && window.innerHeight === args[1];`, "the size", width, height);
      window = findWindow("Quorvel", app.pid);
      for (const theme of ["light", "dark"]) {
        await app.script(`(await import("./theme.js")).applyTheme(args[0]); return null;`, theme);
        await navigate(app, "settings");
        await waitOnPage(app, `return document.getElementById("setting-clock-style") !== null;`, "the Settings panel");
        await app.script(`document.getElementById("setting-notifications").closest(".setting-row").scrollIntoView({ block: "center" }); return null;`);
        await sleep(200);
        screenshot(screenshotPath(`locales/settings-${theme}-${width}x${height}.png`), window);

        await navigate(app, "today");
        await waitOnPage(app, `return document.querySelector("#today-timeline .item-card [data-action=snooze]") !== null;`, "Today's cards");
        await app.script(`document.querySelector("#today-timeline .item-card [data-action=snooze]").click(); return null;`);
        await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
        // Every preset says what it means, no label runs out of its button,
        // and all six are in sight without scrolling.
        const overflowing = await app.script(
          `const list = document.getElementById("snooze-options");
           const problems = [...list.querySelectorAll("[data-snooze]")]
             .filter((node) => !node.querySelector(".preset-when") || node.scrollWidth > node.clientWidth + 1)
             .map((node) => node.textContent.trim());
           if (list.scrollHeight > list.clientHeight + 1) problems.push("the presets scroll");
           return problems;`,
        );
        await app.script(`document.getElementById("toast-container").replaceChildren(); return null;`);
        await sleep(300);
        screenshot(screenshotPath(`locales/snooze-${theme}-${width}x${height}.png`), window);
        await app.driver.findElement(By.id("snooze-custom-date")).click();
        await waitOnPage(app, `return document.querySelector("#snooze-modal .date-picker") !== null;`, "the calendar");
        const calendarInside = await app.script(
          `const box = document.querySelector("#snooze-modal .modal").getBoundingClientRect();
           const calendar = document.querySelector("#snooze-modal .date-picker").getBoundingClientRect();
           return calendar.top >= box.top && calendar.bottom <= box.bottom && calendar.left >= box.left && calendar.right <= box.right;`,
        );
        await sleep(200);
        screenshot(screenshotPath(`locales/calendar-${theme}-${width}x${height}.png`), window);
        await app.script(`document.getElementById("snooze-modal-close").click(); return null;`);
        assert.ok(calendarInside, `the calendar shows whole inside the sheet, ${theme} ${width} x ${height}`);

        // The drawer's date field opens the same calendar, whole inside the drawer.
        await app.script(`document.querySelector("#today-timeline .item-card .item-title").click(); return null;`);
        await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
        await sleep(400);
        await app.driver.findElement(By.id("inspector-return-date")).click();
        await waitOnPage(app, `return document.querySelector("#inspector-panel .date-picker") !== null;`, "the drawer's calendar");
        const drawerCalendarInside = await app.script(
          `const box = document.getElementById("inspector-panel").getBoundingClientRect();
           const calendar = document.querySelector("#inspector-panel .date-picker").getBoundingClientRect();
           return calendar.top >= box.top && calendar.bottom <= box.bottom && calendar.left >= box.left && calendar.right <= box.right;`,
        );
        screenshot(screenshotPath(`locales/drawer-calendar-${theme}-${width}x${height}.png`), window);
        await app.script(`document.getElementById("inspector-close").click(); return null;`);
        assert.ok(drawerCalendarInside, `the calendar shows whole inside the drawer, ${theme} ${width} x ${height}`);
        assert.deepEqual(overflowing, [], `${theme} ${width} x ${height}`);
      }
    }
  } finally {
    await stop(app);
  }
});
