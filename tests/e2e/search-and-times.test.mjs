// Searching and choosing times in the real program. Any text typed in the
// palette is searched as text through the real store, and the list always
// belongs to the text in the field. In a time zone west of Greenwich, with
// the page's clock set to the evening, the schedule and snooze sheets never
// offer a moment already past, and Pick Date & Time starts on the local date
// at least half an hour ahead. Upcoming lists by when items come back.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { navigate, toasts, waitForStill, waitOnPage } from "./support/views.mjs";

const ZONE = "America/New_York";

let app;
before(async () => {
  app = await launchWithSettings({ user_name: "Robin" }, { profile: makeProfile("search-and-times"), env: { TZ: ZONE } });
});
after(async () => {
  await app?.quit();
});

async function add(fields) {
  const added = await app.call("add_item", { item: { item_type: "task", category: "do", ...fields } });
  assert.ok(added.value, JSON.stringify(added));
  return added.value;
}

/** The palette's list once it answers `text`: item titles, or ["No results"]. */
async function searchFor(text) {
  await app.driver.findElement(By.id("btn-global-search")).click();
  const field = await app.driver.findElement(By.id("cp-input"));
  await waitOnPage(app, `return document.activeElement?.id === "cp-input";`, "the palette's field");
  await field.sendKeys(text);
  const list = await waitFor(
    () =>
      app.script(
        `if (document.getElementById("cp-input").value !== args[0]) return null;
         const rows = [...document.querySelectorAll("#cp-results .cp-item .cp-title, #cp-results .cp-empty")];
         // The commands the text names may come first; the default list must have gone.
         const defaultList = [...document.querySelectorAll("#cp-results .cp-heading")].some((node) => node.textContent === "RECENT");
         return rows.length > 0 && !defaultList ? rows.map((row) => row.textContent) : null;`,
        text,
      ),
    { what: `the answer for ${JSON.stringify(text)}` },
  );
  await field.sendKeys(Key.ESCAPE);
  return list;
}

test("every everyday text is searched as text, and the list belongs to the text in the field", async () => {
  const titles = ["report.pdf for mom's e-mail", "re: meeting at 10:30 (draft)", "Learn C++ 50% faster, what?", "AND NOT words"];
  for (const title of titles) await add({ title });
  // text, the titles found
  const CASES = [
    ["report.pdf", [titles[0]]],
    ["mom's", [titles[0]]],
    ["e-mail", [titles[0]]],
    ["re: meeting", [titles[1]]],
    ["10:30", [titles[1]]],
    ["(draft)", [titles[1]]],
    ["C++", [titles[2]]],
    ["50%", [titles[2]]],
    ["what?", [titles[2]]],
    ["NOT", [titles[3]]],
    ["AND NOT", [titles[3]]],
    ['"', ["No results"]],
    ["*", ["No results"]],
    ["zebra", ["No results"]],
  ];
  for (const [text, found] of CASES) {
    assert.deepEqual(await searchFor(text), found, text);
  }
  assert.deepEqual((await toasts(app)).filter(([message]) => /rror|fts5/.test(message)), [], "no error shown");
});

// Moves the page's clock (not the system's) to `wall` ("HH:MM") today, local.
async function setPageClock(wall) {
  await app.script(
    `const [hour, minute] = args[0].split(":").map(Number);
     const Real = globalThis.e2eRealDate ?? Date;
     globalThis.e2eRealDate = Real;
     const now = new Real();
     const target = new Real(now.getFullYear(), now.getMonth(), now.getDate(), hour, minute, 0, 0).getTime();
     const shift = target - Real.now();
     class Shifted extends Real {
       constructor(...parts) { if (parts.length === 0) super(Real.now() + shift); else super(...parts); }
       static now() { return Real.now() + shift; }
     }
     globalThis.Date = Shifted;
     return null;`,
    wall,
  );
}

/** What the page's clock calls `days` from today at `hour`:`minute`, as time text. */
function pageMoment(days, hour, minute) {
  return app.script(
    `const now = new Date();
     return new Date(now.getFullYear(), now.getMonth(), now.getDate() + args[0], args[1], args[2]).toISOString();`,
    days,
    hour,
    minute,
  );
}

async function openScheduleSheetFor(title) {
  await app.driver.findElement(By.id("sidebar-add-btn")).click();
  await app.driver.findElement(By.id("qa-task")).click();
  await waitOnPage(app, `return document.activeElement?.id === "qa-input";`, "the focused task field");
  await app.driver.findElement(By.id("qa-input")).sendKeys(title, Key.ENTER);
  await waitOnPage(app, `return !document.getElementById("schedule-modal").hidden;`, "the schedule sheet");
  await waitForStill(app, "schedule-modal", "the schedule sheet faded in");
}

const storedTime = (title) => query(app.profile.dbPath, `SELECT scheduled_at FROM items WHERE title = '${title}'`)[0]?.[0] ?? null;

test(`in ${ZONE} in the evening Later Today says and means tomorrow evening, and Pick Date & Time starts ahead`, async () => {
  assert.equal(await app.script(`return Intl.DateTimeFormat().resolvedOptions().timeZone;`), ZONE);
  // page clock, the Later Today label, its day and hour; Pick Date & Time's day and time
  const ROWS = [
    ["19:59", "Later Today", [0, 20, 0], [0, "20:30"]],
    ["20:01", "Tomorrow Evening", [1, 20, 0], [0, "21:00"]],
    ["20:59", "Tomorrow Evening", [1, 20, 0], [0, "21:30"]],
    ["23:10", "Tomorrow Evening", [1, 20, 0], [1, "00:00"]],
  ];
  for (const [wall, label, [days, hour, minute], [pickDays, pickTime]] of ROWS) {
    await setPageClock(wall);
    const title = `Evening check ${wall}`;
    await openScheduleSheetFor(title);
    const button = await app.driver.findElement(By.css('#schedule-options [data-schedule="later_today"]'));
    assert.equal((await button.getText()).trim(), label, wall);

    await app.driver.findElement(By.id("schedule-custom-btn")).click();
    const fields = await app.script(
      `return [document.getElementById("schedule-date").value, document.getElementById("schedule-time").value];`,
    );
    const pickDate = (await pageMoment(pickDays, 12, 0)).slice(0, 10);
    const worded = await app.script(
      `const { formatClock } = await import("./utils/date-utils.js"); return formatClock(args[0]);`,
      pickTime,
    );
    assert.deepEqual(fields, [pickDate, worded], `Pick Date & Time at ${wall}`);
    const ahead = await app.script(
      `const { getCustomDateTime } = await import("./utils/date-utils.js");
       return Date.parse(getCustomDateTime(args[0], args[1])) - Date.now();`,
      pickDate,
      pickTime,
    );
    assert.ok(ahead >= 30 * 60_000, `${ahead} ms ahead at ${wall}`);

    await button.click();
    await waitFor(() => storedTime(title), { what: `the item saved at ${wall}` });
    assert.equal(Date.parse(storedTime(title)), Date.parse(await pageMoment(days, hour, minute)), wall);
  }

  // The snooze sheet says the same.
  await navigate(app, "upcoming");
  await app.script(`const { showSnoozeSheet } = await import("./components/snooze-sheet.js"); showSnoozeSheet("none", "snooze"); return null;`);
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
  const evening = await app.script(`return document.querySelector('#snooze-options [data-snooze="later_today"] span').textContent.trim();`);
  await app.driver.findElement(By.id("snooze-modal-close")).click();
  await waitOnPage(app, `return document.getElementById("snooze-modal").hidden;`, "the snooze sheet closed");
  assert.equal(evening, "Tomorrow Evening");
});

test("Upcoming lists each group by when its items come back, earliest first", async () => {
  await app.script(`globalThis.Date = globalThis.e2eRealDate ?? Date; return null;`);
  const later = await add({ title: "Comes back later", scheduled_at: new Date(Date.now() + 40 * 86_400_000).toISOString() });
  const sooner = await add({ title: "Comes back sooner", scheduled_at: new Date(Date.now() + 30 * 86_400_000).toISOString() });
  // Changed last, the later one would come first by last change.
  await app.call("update_item_cmd", { update: { id: later.id, note: "touched" } });
  await navigate(app, "today");
  await navigate(app, "upcoming");
  const order = await waitOnPage(
    app,
    `const titles = [...document.querySelectorAll("#upcoming-content .item-card .item-title")].map((n) => n.textContent);
     return titles.includes(args[0]) && titles.includes(args[1]) ? titles.filter((t) => t === args[0] || t === args[1]) : null;`,
    "Upcoming's cards",
    sooner.title,
    later.title,
  );
  assert.deepEqual(order, [sooner.title, later.title]);
});
