// Putting things away in the main window of the real program: files dragged
// in from another program (one of them already held by an open item), a link
// through the quick-add dialog, and where they show up afterwards: Upcoming,
// Someday, Home and Today. Screenshots of Home, Today, Upcoming and the
// schedule sheet, light and dark, go to build/screenshots/.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import {
  addItem,
  answerQuestion,
  cardTitles,
  clockOf,
  isTomorrowAtNine,
  localClock,
  navigate,
  shoot as shootPage,
  waitForQuestion,
  waitForTimelineEntry,
  waitForToast,
  waitOnPage,
} from "./support/views.mjs";
import { dragFiles, findWindow, xdotool } from "./support/x11.mjs";

const TEXT_DUPLICATE = "This item already exists in Quorvel:";
const TEXT_ADD_AGAIN = "Add it again?";
const TEXT_SCHEDULED = "Scheduled!";
const TEXT_ADDED_SOMEDAY = "Added to Someday.";
const TEXT_LINK_PLACEHOLDER = "Paste a URL...";
const TEXT_TOMORROW_GROUP = "Tomorrow";
const TEXT_WAITING_NOW = "WAITING NOW";
const TEXT_SOMEDAY_HEADING = "SOMEDAY (";
const TEXT_ONE_THING = "1 thing needs your attention.";
const TEXT_DROP_HERE = "Drop files or links here";
const TEXT_SEVERAL = (count) => `Schedule ${count} items together?`;

let app;
before(async () => {
  app = await launchWithSettings({ user_name: "Robin" }, { profile: makeProfile("capture") });
});
after(async () => {
  await app?.quit();
});

const page = (body, ...args) => app.script(body, ...args);

function sheetShown() {
  return waitOnPage(
    app,
    `const sheet = document.getElementById("schedule-modal");
     return sheet && !sheet.hidden && getComputedStyle(sheet).display !== "none"
       ? document.getElementById("schedule-modal-title").textContent : null;`,
    "the schedule sheet",
  );
}

/**
 * Scrolls Home's drop zone into the middle of the view, as the user would,
 * and answers two points on the screen (the page fills the frameless
 * window): one on the zone's own surface, in its side padding, and the
 * centre of its title line, a child of the zone.
 */
async function dropZonePoints() {
  const points = await waitOnPage(
    app,
    `const zone = document.getElementById("home-drop-zone");
     if (!zone) return null;
     zone.scrollIntoView({ block: "center" });
     const title = [...zone.querySelectorAll("*")].find((node) => node.textContent.trim() === args[0]);
     const outer = zone.getBoundingClientRect();
     const inner = title?.getBoundingClientRect();
     return inner && inner.width > 0 ? {
       surface: { x: outer.left + 10, y: outer.top + outer.height / 2 },
       title: { x: inner.left + inner.width / 2, y: inner.top + inner.height / 2 },
     } : null;`,
    "Home's drop zone",
    TEXT_DROP_HERE,
  );
  const main = findWindow("Quorvel", app.pid);
  const onScreen = ({ x, y }) => ({ x: main.x + Math.round(x), y: main.y + Math.round(y) });
  return { surface: onScreen(points.surface), title: onScreen(points.title) };
}

/**
 * Saves the screen, scrolled to the top, without earlier toasts and without
 * the pointer over anything, once painted.
 */
async function shoot(name) {
  xdotool("mousemove", 5, 795);
  await shootPage(app, name, {
    prepare: `for (const node of document.querySelectorAll("*")) if (node.scrollTop) node.scrollTop = 0;`,
    pause: 250, // hover styles ease out
  });
}

test("two files dragged onto Home's drop zone, one already an open item, go to Upcoming's Tomorrow once the duplicate is confirmed", async () => {
  const folder = join(app.profile.dir, "to put away");
  mkdirSync(folder);
  const files = [join(folder, "meeting notes.txt"), join(folder, "budget 2025.pdf")];
  for (const file of files) writeFileSync(file, "e2e");
  await addItem(app, { title: "Budget draft", source_path: files[1] });

  await navigate(app, "home");
  const { surface, title } = await dropZonePoints();
  const since = new Date();
  let highlightedAtRest;
  // Onto the zone's surface, a little across it, then onto its title, where
  // the hand rests before letting go.
  await dragFiles(files, [[surface.x, surface.y], [surface.x + 4, surface.y], [title.x, title.y]], {
    beforeRelease: async () => {
      highlightedAtRest = await waitFor(
        () => page(`return document.getElementById("home-drop-zone").classList.contains("drag-over");`),
        { timeout: 1500, what: "the drop zone's highlight" },
      ).then(() => true, () => false);
    },
  });

  assert.equal(await waitForQuestion(app), `${TEXT_DUPLICATE}\n"Budget draft"\n\n${TEXT_ADD_AGAIN}`);
  await answerQuestion(app, "confirm");

  assert.equal(await sheetShown(), TEXT_SEVERAL(2));
  assert.equal(await page(`return document.getElementById("home-drop-zone")?.classList.contains("drag-over");`), false);
  await app.driver.findElement(By.css('#schedule-options [data-schedule="tomorrow"]')).click();
  await waitForToast(app, TEXT_SCHEDULED);

  const rows = query(
    app.profile.dbPath,
    `SELECT title, source_path, status, scheduled_at, file_name, file_extension, file_size FROM items
     WHERE title != 'Budget draft' ORDER BY title`,
  );
  assert.deepEqual(
    rows.map(([title, sourcePath, status, , fileName, extension, size]) => [title, sourcePath, status, fileName, extension, size]),
    [
      ["budget 2025.pdf", files[1], "scheduled", "budget 2025.pdf", ".pdf", 3],
      ["meeting notes.txt", files[0], "scheduled", "meeting notes.txt", ".txt", 3],
    ],
  );
  for (const [title, , , scheduledAt] of rows) assert.ok(isTomorrowAtNine(scheduledAt, since), `${title}: ${scheduledAt}`);
  assert.deepEqual(query(app.profile.dbPath, "SELECT status FROM items WHERE title = 'Budget draft'"), [["inbox"]]);

  await navigate(app, "upcoming");
  for (const name of ["meeting notes.txt", "budget 2025.pdf"]) {
    const [, entry] = await waitForTimelineEntry(app, "upcoming-timeline", TEXT_TOMORROW_GROUP, name);
    assert.deepEqual([entry.day, clockOf(entry.clock)], ["Tomorrow", { hour: 9, minute: 0 }], `time label "${entry.label}"`);
  }
  // Checked last, so that the rest of the drop is proven whatever it shows.
  assert.ok(highlightedAtRest, "Home's drop zone showed no highlight while the files rested over it");
});

test("a link added with the quick-add dialog for Someday is in Someday, and Home's someday heading counts it", async () => {
  const link = "https://example.org/articles/slow-mornings";
  await app.driver.findElement(By.id("sidebar-add-btn")).click();
  await waitOnPage(app, `return document.getElementById("quick-add-modal").hidden === false;`, "the quick-add dialog");
  await app.driver.findElement(By.id("qa-link")).click();
  await waitOnPage(app, `return document.activeElement?.id === "qa-input";`, "the focused link field");
  const field = await app.driver.findElement(By.id("qa-input"));
  assert.equal(await field.getAttribute("placeholder"), TEXT_LINK_PLACEHOLDER);
  await field.sendKeys(link);
  await app.driver.findElement(By.id("qa-next")).click();

  assert.equal(await sheetShown(), link);
  assert.equal(await page(`return document.getElementById("quick-add-modal").hidden;`), true);
  await app.driver.findElement(By.css('#schedule-options [data-schedule="someday"]')).click();
  await waitForToast(app, TEXT_ADDED_SOMEDAY);
  assert.deepEqual(
    query(app.profile.dbPath, `SELECT item_type, category, source_path, scheduled_at, status FROM items WHERE title = '${link}'`),
    [["url", "someday", link, null, "inbox"]],
  );

  await navigate(app, "someday");
  await waitFor(async () => (await cardTitles(app, "#someday-content")).includes(link), { what: "the link's card in Someday" });

  await navigate(app, "home");
  const headings = await waitOnPage(
    app,
    `const found = [...document.querySelectorAll("#home-dashboard-content .item-group-header")]
       .map((node) => node.textContent.trim());
     return found.length ? found : null;`,
    "Home's section headings",
  );
  assert.ok(headings.some((text) => text.toUpperCase() === `${TEXT_SOMEDAY_HEADING}1)`), `headings: ${JSON.stringify(headings)}`);
});

test("an item due a minute ago waits in Today under \"WAITING NOW\", labelled with its clock time", async () => {
  const due = new Date(Date.now() - 60_000);
  await addItem(app, { title: "Water the plants", scheduled_at: due.toISOString() });
  await navigate(app, "today");
  const [, entry, groups] = await waitForTimelineEntry(app, "today-timeline", TEXT_WAITING_NOW, "Water the plants");
  assert.deepEqual(clockOf(entry.clock), localClock(due), `time label "${entry.label}"`);
  // Groups without items draw nothing.
  assert.deepEqual(groups.map((group) => group.marker.toUpperCase()), [TEXT_WAITING_NOW]);
  assert.equal(await page(`return document.querySelector("#today-content .page-subtitle")?.textContent;`), TEXT_ONE_THING);
});

test("screenshots of Home, Today, Upcoming and the schedule sheet, light and dark", async () => {
  const drawn = {
    home: `return document.querySelector("#home-dashboard-content .item-group") !== null;`,
    today: `return document.getElementById("today-timeline") !== null;`,
    upcoming: `return document.getElementById("upcoming-timeline") !== null;`,
  };
  for (const theme of ["light", "dark"]) {
    assert.deepEqual(await app.call("save_setting", { key: "theme", value: theme }), { value: null });
    await page(`const { applyTheme } = await import("./app.js"); applyTheme(args[0]); return null;`, theme);
    for (const [view, body] of Object.entries(drawn)) {
      await navigate(app, view);
      await waitOnPage(app, body, `the ${view} view drawn`);
      await shoot(`${view}-${theme}.png`);
    }

    // The sheet for a task typed in the quick-add dialog; closing it saves nothing.
    await app.driver.findElement(By.id("sidebar-add-btn")).click();
    await app.driver.findElement(By.id("qa-task")).click();
    await waitOnPage(app, `return document.activeElement?.id === "qa-input";`, "the focused task field");
    await app.driver.findElement(By.id("qa-input")).sendKeys("Renew the passport", Key.ENTER);
    assert.equal(await sheetShown(), "Renew the passport");
    await shoot(`schedule-sheet-${theme}.png`);
    await app.driver.findElement(By.id("schedule-modal-close")).click();
    await waitOnPage(app, `return document.getElementById("schedule-modal").hidden;`, "the sheet to close");
    assert.deepEqual(query(app.profile.dbPath, "SELECT count(*) FROM items WHERE title = 'Renew the passport'"), [[0]]);
  }
});
