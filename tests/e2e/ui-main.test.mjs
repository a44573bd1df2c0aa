// The main window's frame in the real program: the first-run name prompt,
// the Inbox and History lists with their card actions and toasts, the snooze
// sheet and the badges, the drawer, Escape, the theme at start and the
// fragment across a reload. Screenshots of the Inbox (light and dark),
// History and the open drawer go to build/screenshots/.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchApp } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { waitFor } from "./support/processes.mjs";
import { addItem, cardTitles, navigate, shoot, waitForToast, waitOnPage } from "./support/views.mjs";

const HOSTILE = "<img src=x onerror=alert(1)>";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.quit();
});

// ---- Helpers ------------------------------------------------------------------

const page = (body, ...args) => app.script(body, ...args);

async function waitForCards(container, predicate, what) {
  return waitFor(async () => {
    const titles = await cardTitles(app, container);
    return predicate(titles) ? titles : null;
  }, { what });
}

function card(container, title) {
  return waitFor(async () => {
    try {
      const cards = await app.driver.findElements(By.css(`${container} .item-card`));
      for (const candidate of cards) {
        const shown = await app.driver.executeScript("return arguments[0].querySelector('.item-title').textContent", candidate);
        if (shown === title) return candidate;
      }
    } catch (error) {
      // A view drawn again meanwhile replaces its cards: look again.
      if (error?.name !== "StaleElementReferenceError") throw error;
    }
    return null;
  }, { what: `the card "${title}" in ${container}` });
}

/** Clicks one of a card's action buttons, hovering the card first as a user would. */
async function cardAction(container, title, action) {
  const target = await card(container, title);
  await app.driver.actions().move({ origin: target }).perform();
  await target.findElement(By.css(`.action-${action}`)).click();
}

function badges() {
  return page(
    `return Object.fromEntries(["inbox", "today", "upcoming", "someday"].map(
       (name) => [name, document.getElementById("badge-" + name).textContent]));`,
  );
}

// ---- First start --------------------------------------------------------------

test("the first start asks for a name, and blanks save \"Friend\"", async () => {
  const field = await waitFor(() => app.driver.findElements(By.id("onboarding-name")).then((found) => found[0]), {
    what: "the name prompt",
  });
  assert.equal(await page(`return document.querySelector("#onboarding-modal h2").textContent;`), "Welcome to Quorvel");
  await field.sendKeys("   ");
  await app.driver.findElement(By.id("onboarding-save")).click();
  await waitOnPage(app, `return document.getElementById("onboarding-modal") === null;`, "the prompt to close");
  assert.deepEqual(query(app.profile.dbPath, "SELECT value FROM settings WHERE key = 'user_name'"), [["Friend"]]);
});

test("with no fragment the Inbox opens, and an empty one says so", async () => {
  await waitOnPage(app, `return document.querySelector("#inbox-content .empty-title")?.textContent;`, "the Inbox's empty state");
  assert.deepEqual(
    await page(`return [location.hash, document.getElementById("view-title").textContent,
                        document.querySelector("#inbox-content .empty-title").textContent,
                        document.getElementById("inbox-view").hidden];`),
    ["#inbox", "Inbox", "Inbox zero.", false],
  );
});

// ---- Inbox, cards and toasts ----------------------------------------------------

test("an item added through the bridge shows as a card in the Inbox and counts in its badge", async () => {
  await addItem(app, { title: "Read the quarterly report", note: "Before Friday's meeting" });
  await addItem(app, { title: "Call the plumber" });
  await waitForCards("#inbox-content", (titles) => titles.length === 2, "two Inbox cards");
  assert.deepEqual(await cardTitles(app, "#inbox-content"), ["Call the plumber", "Read the quarterly report"]);
  assert.equal(
    await page(`return document.querySelector("#inbox-recently-added .view-section-title").textContent;`),
    "UNSCHEDULED",
  );
  await waitFor(async () => (await badges()).inbox === "2", { what: "the Inbox badge to read 2" });
  await shoot(app, "inbox-light.png");
});

test("Done on a card shows \"Done!\" with UNDO, and UNDO brings the item back", async () => {
  await cardAction("#inbox-content", "Call the plumber", "done");
  const [, action] = await waitForToast(app, "Done!");
  assert.equal(action, "UNDO");
  await waitForCards("#inbox-content", (titles) => !titles.includes("Call the plumber"), "the card to leave the Inbox");
  await waitFor(async () => (await badges()).inbox === "1", { what: "the Inbox badge to read 1" });

  await app.driver.findElement(By.css("#toast-container .btn-undo")).click();
  await waitForCards("#inbox-content", (titles) => titles.includes("Call the plumber"), "the card to come back");
  await waitFor(async () => (await badges()).inbox === "2", { what: "the Inbox badge to read 2 again" });
  const [[status]] = query(app.profile.dbPath, "SELECT status FROM items WHERE title = 'Call the plumber'");
  assert.equal(status, "inbox");
});

test("Snooze → \"Tomorrow\" moves the item out of the Inbox, and the badges follow", async () => {
  await cardAction("#inbox-content", "Read the quarterly report", "snooze");
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
  await app.driver.findElement(By.css('#snooze-options [data-snooze="tomorrow"]')).click();
  await waitForToast(app, "Snoozed!");
  await waitForCards("#inbox-content", (titles) => titles.length === 1, "one card left in the Inbox");
  assert.deepEqual(await cardTitles(app, "#inbox-content"), ["Call the plumber"]);
  await waitFor(async () => {
    const now = await badges();
    return now.inbox === "1" && now.upcoming === "1" ? now : null;
  }, { what: "the Inbox and Upcoming badges to read 1 each" });
  const [[status, snoozedUntil]] = query(
    app.profile.dbPath,
    "SELECT status, snoozed_until FROM items WHERE title = 'Read the quarterly report'",
  );
  assert.equal(status, "scheduled");
  assert.ok(snoozedUntil, "the item has a time");
});

// ---- History ----------------------------------------------------------------------

test("Delete in History offers UNDO, and removes the item for good once its toast has gone", async () => {
  await addItem(app, { title: "Old receipt" });
  await cardAction("#inbox-content", "Old receipt", "done");
  await waitForToast(app, "Done!");
  await navigate(app, "history");
  await waitForCards("#item-list-container", (titles) => titles.includes("Old receipt"), "History's card");
  assert.equal(await page(`return document.getElementById("item-list-container").hidden;`), false);
  await shoot(app, "history.png");

  await cardAction("#item-list-container", "Old receipt", "delete");
  const [, action] = await waitForToast(app, "Permanently deleted.");
  assert.equal(action, "UNDO");
  await waitOnPage(app, `return !document.getElementById("empty-state").hidden;`, "History's empty state");
  assert.deepEqual(
    await page(`return [document.getElementById("empty-title").textContent, document.getElementById("empty-sub").textContent];`),
    ["Nothing completed yet.", "Completed items will appear here."],
  );
  await waitFor(() => query(app.profile.dbPath, "SELECT count(*) FROM items WHERE title = 'Old receipt'")[0][0] === 0, {
    timeout: 8000,
    what: "the deletion for good",
  });
  await navigate(app, "inbox");
});

// ---- Hostile text -------------------------------------------------------------------

test("a title holding markup is shown as the text itself on the card, in the drawer and in History", async () => {
  await addItem(app, { title: HOSTILE, note: HOSTILE });
  const hostileCard = await card("#inbox-content", HOSTILE);
  assert.equal(await hostileCard.findElement(By.css(".item-subtitle")).getAttribute("textContent"), HOSTILE);

  await hostileCard.click();
  await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open");`, "the drawer");
  assert.deepEqual(
    await page(`return [document.getElementById("drawer-title").textContent,
                        document.getElementById("inspector-item-title").value,
                        document.getElementById("inspector-note").value];`),
    [HOSTILE, HOSTILE, HOSTILE],
  );
  await page(`document.getElementById("inspector-close").click(); return null;`);

  await cardAction("#inbox-content", HOSTILE, "done");
  await waitForToast(app, "Done!");
  await navigate(app, "history");
  await waitForCards("#item-list-container", (titles) => titles.includes(HOSTILE), "the item in History");

  // Nowhere did the text become an element, and no script of it ran.
  assert.equal(await page(`return document.querySelectorAll('img[src="x"], img[onerror]').length;`), 0);
  await assert.rejects(app.driver.switchTo().alert().getText(), "no alert is open");
  await navigate(app, "inbox");
});

// ---- Drawer, sheets, Escape ------------------------------------------------------------

test("one Escape closes the drawer and the snooze sheet together", async () => {
  const target = await card("#inbox-content", "Call the plumber");
  await target.click();
  await waitOnPage(app, `return document.getElementById("inspector-panel").classList.contains("open")
                          && getComputedStyle(document.getElementById("inspector-panel")).transform === "none";`,
  "the drawer to slide in");
  await shoot(app, "drawer-open.png");

  // The open drawer covers the card's buttons; the keyboard still reaches them.
  await app.driver.executeScript("arguments[0].querySelector('.action-snooze').focus();", target);
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await waitOnPage(app, `return !document.getElementById("snooze-modal").hidden;`, "the snooze sheet");
  assert.equal(await page(`return document.getElementById("inspector-panel").classList.contains("open");`), true);

  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitOnPage(
    app,
    `return document.getElementById("snooze-modal").hidden
            && !document.getElementById("inspector-panel").classList.contains("open");`,
    "the drawer and the sheet to close",
  );
});

// ---- Start of the page: theme and fragment --------------------------------------------

test("a reload keeps the view the fragment names", async () => {
  await navigate(app, "someday");
  await app.driver.navigate().refresh();
  await app.waitReady();
  await waitOnPage(app, `return document.getElementById("view-title").textContent === "Someday";`, "Someday after the reload");
  assert.deepEqual(
    await page(`return [location.hash, document.getElementById("someday-view").hidden,
                        document.querySelector(".nav-item.active")?.id];`),
    ["#someday", false, "nav-someday"],
  );
  await navigate(app, "inbox");
});

test("the theme \"dark\" at start gives the dark colours", async () => {
  assert.equal(await page(`return document.documentElement.dataset.theme;`), "system", "the stored default");
  assert.deepEqual(await app.call("save_setting", { key: "theme", value: "dark" }), { value: null });
  await app.driver.navigate().refresh();
  await app.waitReady();
  await waitOnPage(app, `return document.documentElement.dataset.theme === "dark";`, "the dark theme");
  assert.equal(await page(`return getComputedStyle(document.body).backgroundColor;`), "rgb(21, 21, 19)");
  await waitForCards("#inbox-content", (titles) => titles.length > 0, "the Inbox's cards");
  await shoot(app, "inbox-dark.png");
});
