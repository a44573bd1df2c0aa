// What the main window's views show, read from its page: navigation by the
// sidebar, items put in through the page's bridge, cards, the timelines of
// Today and Upcoming, toasts, screenshots of the page, and the wording of
// clock times.
import { By } from "selenium-webdriver";

import { screenshot, screenshotPath } from "./helpers.mjs";
import { sleep, waitFor } from "./processes.mjs";

/** Waits until `body` (a page script) answers something truthy; answers it. */
export function waitOnPage(app, body, what, ...args) {
  return waitFor(() => app.script(body, ...args), { what });
}

/**
 * Waits until the element with `id` and what it holds have finished their
 * animations (a sheet fading and sliding in). Until then WebDriver reads
 * text under no opacity as empty, and a box is not yet where it comes to rest.
 */
export function waitForStill(app, id, what) {
  return waitOnPage(app, `return document.getElementById(args[0]).getAnimations({ subtree: true }).length === 0;`, what, id);
}

/** Clicks the view's sidebar entry and waits for the fragment to follow. */
export async function navigate(app, view) {
  await app.driver.findElement(By.id(`nav-${view}`)).click();
  await waitOnPage(app, `return location.hash === "#" + args[0];`, `the ${view} view`, view);
}

/** Runs an item command of the page's api.js, then has the frame re-read; answers the command's answer. */
export function itemCommand(app, name, argument) {
  return app.script(
    `const api = await import("./api.js");
     const { appState } = await import("./state.js");
     const answer = await api[args[0]](args[1]);
     appState.emit("items-changed");
     return answer;`,
    name,
    argument,
  );
}

/** Adds an item through the page's bridge and has the frame re-read; answers the item. */
export function addItem(app, fields) {
  return itemCommand(app, "addItem", fields);
}

/** The titles of the cards in `container` (a selector), in order. */
export function cardTitles(app, container) {
  return app.script(
    `return [...document.querySelectorAll(args[0] + " .item-card .item-title")].map((node) => node.textContent);`,
    container,
  );
}

/**
 * Saves the screen as `name` in the screenshot folder without the toasts of
 * earlier steps, once the page has painted. `prepare` (page script) runs
 * first; `pause` milliseconds pass between the painting and the picture.
 */
export async function shoot(app, name, { prepare = "", pause = 0, area = null } = {}) {
  await app.script(`document.getElementById("toast-container").replaceChildren();
                    ${prepare}
                    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                    return null;`);
  if (pause) await sleep(pause);
  screenshot(screenshotPath(name), area);
}

/**
 * The groups of a timeline as [{ marker, entries: [{ title, label, day,
 * clock }] }], or null while it is not drawn. `label` is the time label
 * beside the card ("" when there is none): its day (null when today) and
 * its clock time, joined by a blank.
 */
export function timelineGroups(app, timelineId) {
  return app.script(
    `const timeline = document.getElementById(args[0]);
     if (!timeline) return null;
     return [...timeline.querySelectorAll(".timeline-group")].map((group) => ({
       marker: group.querySelector(".timeline-marker")?.textContent.trim() ?? null,
       entries: [...group.querySelectorAll(".timeline-items .item-card")].map((card) => {
         let wrapper = card;
         while (wrapper.parentElement && !wrapper.parentElement.classList.contains("timeline-items")) {
           wrapper = wrapper.parentElement;
         }
         const time = wrapper === card ? null : wrapper.querySelector(":scope > .timeline-time");
         const day = time?.querySelector(".timeline-day")?.textContent ?? null;
         const clock = time?.querySelector(".timeline-clock")?.textContent ?? null;
         const label = [day, clock].filter(Boolean).join(" ");
         return { title: card.querySelector(".item-title")?.textContent ?? null, label, day, clock };
       }),
     }));`,
    timelineId,
  );
}

/** Waits for the timeline's group named `marker` (in any case) to hold `title`; answers [group, entry]. */
export function waitForTimelineEntry(app, timelineId, marker, title) {
  return waitFor(
    async () => {
      const groups = await timelineGroups(app, timelineId);
      const group = groups?.find((candidate) => candidate.marker?.toUpperCase() === marker.toUpperCase());
      const entry = group?.entries.find((candidate) => candidate.title === title);
      return entry ? [group, entry, groups] : null;
    },
    { what: `"${title}" under "${marker}" in #${timelineId}` },
  );
}

/** The toasts now shown and not leaving, as [message, action text or null]. */
export function toasts(app) {
  return app.script(
    `return [...document.querySelectorAll("#toast-container > .toast:not(.toast-exit)")].map((toast) => [
       toast.querySelector(".toast-message")?.textContent ?? toast.textContent,
       toast.querySelector(".btn-undo")?.textContent ?? null]);`,
  );
}

/** Waits for a toast with this message; answers it as [message, action text or null]. */
export function waitForToast(app, text) {
  return waitFor(async () => (await toasts(app)).find(([message]) => message === text), { what: `the toast "${text}"` });
}

/**
 * A clock time as the views word it ("9:05 AM", "21:05"), as { hour, minute }
 * on the 24-hour clock; null for anything else, a date included.
 */
export function clockOf(label) {
  const match = /^(\d{1,2}):(\d{2})(?:\s*([AaPp])\.?\s*[Mm]\.?)?$/.exec(label);
  if (!match) return null;
  let hour = Number(match[1]);
  if (match[3]) hour = (hour % 12) + (/p/i.test(match[3]) ? 12 : 0);
  return { hour, minute: Number(match[2]) };
}

/** The local clock time of a moment, as clockOf answers it. */
export function localClock(moment) {
  const date = new Date(moment);
  return { hour: date.getHours(), minute: date.getMinutes() };
}

/** The day after `now`'s local date at 09:00 local, in milliseconds. */
export function tomorrowAtNine(now = new Date()) {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0, 0, 0).getTime();
}

/**
 * Whether a stored time is tomorrow at 09:00, for a moment between `since`
 * and now (a run across midnight gives either day).
 */
export function isTomorrowAtNine(text, since) {
  const at = Date.parse(text);
  return at === tomorrowAtNine(since) || at === tomorrowAtNine(new Date());
}

/**
 * Waits for the program's own question box; answers its message, after
 * making sure that the web view's own box is not what asks.
 */
export async function waitForQuestion(app) {
  const message = await waitOnPage(
    app,
    `return document.querySelector("#app-dialog .dialog-message")?.textContent ?? null;`,
    "the program's question box",
  );
  let engineBox = true;
  await app.driver.switchTo().alert().getText().catch(() => (engineBox = false));
  if (engineBox) throw new Error("the web view's own box asked instead of the program's");
  return message;
}

/** Answers the open question box with its asking button ("confirm") or the other ("cancel"), as a user clicks. */
export async function answerQuestion(app, answer) {
  await app.driver.findElement(By.css(`#app-dialog [data-answer="${answer}"]`)).click();
  await waitOnPage(app, `return document.getElementById("app-dialog") === null;`, "the question box to close");
}
