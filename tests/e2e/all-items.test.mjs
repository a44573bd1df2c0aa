// The All Items table in the real program: the filter field narrows the rows
// as the user types, and two rows ticked and marked done come back as they
// were through UNDO. Screenshots of the filtered table, light and dark, go to
// build/screenshots/.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";

import { launchWithSettings } from "./support/app.mjs";
import { query } from "./support/helpers.mjs";
import { waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { addItem, navigate, shoot, tomorrowAtNine, waitForToast, waitOnPage } from "./support/views.mjs";

const profile = makeProfile("all-items");
let app;
before(async () => {
  app = await launchWithSettings({ user_name: "Robin", theme: "light" }, { profile });
});
after(async () => {
  await app?.quit();
});

const page = (body, ...args) => app.script(body, ...args);

/** The table's rows as [title, status badge]. */
function rows() {
  return page(
    `return [...document.querySelectorAll("#all-table-body .all-row")].map((row) =>
       [row.querySelector(".all-title").textContent, row.querySelector(".all-status-badge").textContent]);`,
  );
}

function waitForRows(wanted, what) {
  let last;
  return waitFor(async () => {
    last = await rows();
    return JSON.stringify(last) === JSON.stringify(wanted);
  }, { what }).catch((error) => assert.fail(`${error.message}; the table showed ${JSON.stringify(last)}`));
}

function rowCheckBox(title) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll("#all-table-body .all-row")]
       .find((row) => row.querySelector(".all-title").textContent === arguments[0])
       ?.querySelector(".all-check") ?? null;`,
    title,
  );
}

const stored = (titles) =>
  query(
    profile.dbPath,
    `SELECT title, status, scheduled_at, completed_at IS NOT NULL FROM items
     WHERE title IN (${titles.map((title) => `'${title}'`).join(", ")}) ORDER BY title`,
  );

test("the filter narrows the rows; two rows marked done come back as they were through UNDO", async () => {
  const tomorrow = new Date(tomorrowAtNine()).toISOString();
  await addItem(app, { title: "Call grandma", item_type: "task", category: "do" });
  await addItem(app, { title: "Return the library book", item_type: "task", category: "someday" });
  await addItem(app, { title: "Pasta recipe", item_type: "url", category: "read", source_path: "https://example.com/pasta" });
  await addItem(app, { title: "Book flights to Lisbon", item_type: "task", category: "do", scheduled_at: tomorrow });
  await addItem(app, { title: "Book the dentist", item_type: "task", category: "do" });

  await navigate(app, "all");
  await waitForRows(
    [
      ["Book the dentist", "INBOX"],
      ["Book flights to Lisbon", "SCHEDULED"],
      ["Pasta recipe", "INBOX"],
      ["Return the library book", "SOMEDAY"],
      ["Call grandma", "INBOX"],
    ],
    "every item, newest first",
  );

  const filter = await app.driver.findElement(By.css("#all-content .all-filter"));
  await filter.click();
  await filter.sendKeys("BOOK");
  const booked = [
    ["Book the dentist", "INBOX"],
    ["Book flights to Lisbon", "SCHEDULED"],
    ["Return the library book", "SOMEDAY"],
  ];
  await waitForRows(booked, "the rows holding \"book\"");
  assert.equal(await page(`return document.querySelector("#all-content .page-subtitle").textContent;`),
    "5 items in your library.", "the header still counts the whole library");

  const picked = ["Book flights to Lisbon", "Book the dentist"];
  const before = stored(picked);
  for (const title of picked) await (await rowCheckBox(title)).click();
  await waitOnPage(app, `return document.querySelector(".all-selection-count")?.textContent === "2 selected";`, "two rows selected");
  await shoot(app, "all-items-light.png");
  await page(`(await import("./app.js")).applyTheme("dark"); return null;`);
  await shoot(app, "all-items-dark.png");
  await page(`(await import("./app.js")).applyTheme("light"); return null;`);

  await app.driver.findElement(By.css("#all-content .all-bulk-done")).click();
  await waitForToast(app, "Marked 2 items done.");
  // The redraw after the change keeps the filter.
  await waitForRows(
    [["Book the dentist", "DONE"], ["Book flights to Lisbon", "DONE"], ["Return the library book", "SOMEDAY"]],
    "the two rows marked done, the filter kept",
  );
  assert.deepEqual(stored(picked).map(([title, status, , completed]) => [title, status, completed]), [
    ["Book flights to Lisbon", "done", 1],
    ["Book the dentist", "done", 1],
  ]);

  await app.driver.findElement(By.css("#toast-container .btn-undo")).click();
  await waitForRows(booked, "the two rows back as they were");
  assert.deepEqual(stored(picked), before);
  assert.deepEqual(
    await page(`return [document.querySelector("#all-content .all-filter").value,
                        document.querySelector(".all-selection-bar").hidden];`),
    ["BOOK", true],
  );
});
