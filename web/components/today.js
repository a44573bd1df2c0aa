// The Today view: what has come back or is due today, on a timeline of the day
// — long overdue, waiting now, later today — and, last, what was finished
// today. Every call redraws from a fresh read (after a change the page made to
// one item, from the last read brought up to date), and the call whose read
// completes last decides what is shown.

import { store } from "../store.js";
import { DAY_MS, sameLocalDay } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { ICONS } from "../utils/icons.js";
import { sortedByKey } from "../utils/sorting.js";
import { counted } from "../utils/wording.js";
import { emptyState, loadSourceList } from "./category-view.js";
import { renderItemCard } from "./item-list.js";
import { fitTimeLabels, renderTimeline, returnTime } from "./timeline.js";

const VIEW = "today";
const TEXT_COUNT_LINE = (count) => `${counted(count, "thing needs", "things need")} your attention.`;
const TEXT_OVERDUE = "OVERDUE";
const TEXT_WAITING_NOW = "WAITING NOW";
const TEXT_LATER_TODAY = "LATER TODAY";
const TEXT_DONE_TODAY = "DONE TODAY";
const TEXT_EMPTY_TITLE = "Nothing for today.";
const TEXT_EMPTY_SUB = "Enjoy your free time, or add something for later.";
const TEXT_READ_FAILED_LOG = "Failed to load today items:";
const TEXT_READ_FAILED = "Failed to load Today items.";

const instant = (moment) => Date.parse(moment);

/**
 * Splits today's items into OVERDUE, WAITING NOW and LATER TODAY against one
 * reading of the clock, each part earliest first; items due at the same
 * moment keep the order they were given in.
 */
export function groupToday(items, now) {
  const sorted = sortedByKey(items, (item) => instant(returnTime(item)));
  const overdue = [];
  const waitingNow = [];
  const laterToday = [];
  for (const item of sorted) {
    const due = instant(returnTime(item));
    if (due > now) laterToday.push(item);
    // More than a day in the past, an item is overdue rather than waiting.
    else if (now - due > DAY_MS) overdue.push(item);
    else waitingNow.push(item);
  }
  return { overdue, waitingNow, laterToday };
}

/**
 * The items of a list finished on the local date of `now`, most
 * recently finished first; equal times keep the order they were given in.
 */
export function doneToday(all, now) {
  const today = new Date(now);
  return all
    .filter((item) => item.status === "done" && item.completed_at && sameLocalDay(new Date(item.completed_at), today))
    .sort((a, b) => instant(b.completed_at) - instant(a.completed_at));
}

function header(now, count) {
  const date = new Date(now).toLocaleDateString([], { weekday: "long", month: "long", day: "numeric" });
  return el(
    "div",
    "view-header",
    el("div", "today-date", date),
    el("p", "page-subtitle", TEXT_COUNT_LINE(count)),
  );
}

function emptyToday() {
  // The clock of the cards' Snooze action, drawn finer.
  return emptyState(ICONS.snooze(), TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB);
}

/**
 * Draws Today into `today-content`. `change`: the one item the page changed, if any
 * (see loadSourceList).
 */
export async function renderToday(change = null) {
  const container = document.getElementById("today-content");
  if (!container) return;
  // Both reads are queued together; the native side answers them in turn.
  const [items, finishedToday] = await Promise.all([
    loadSourceList(container, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED, VIEW, change),
    loadSourceList(container, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED, "done_today", change),
  ]);
  if (!items || !finishedToday) return;
  store.set("items", items);

  // One reading of the clock decides every group, so an item cannot fall
  // between two of them while the view is drawn.
  const now = Date.now();
  const { overdue, waitingNow, laterToday } = groupToday(items, now);
  const finished = doneToday(finishedToday, now);
  if (items.length === 0 && finished.length === 0) {
    container.replaceChildren(emptyToday());
    return;
  }

  const ordinary = (item) => renderItemCard(item, VIEW);
  // Deleted as every other card of Today is: as a deletion that can be undone.
  const finishedCard = (item) => renderItemCard(item, "history", { deleteForGood: false });
  const timeline = renderTimeline("today-timeline", [
    { label: TEXT_OVERDUE, items: overdue, look: "rich", danger: true, card: ordinary, time: returnTime },
    { label: TEXT_WAITING_NOW, items: waitingNow, look: "rich", card: ordinary, time: returnTime },
    { label: TEXT_LATER_TODAY, items: laterToday, look: "plain", card: ordinary, time: returnTime },
    // Finished items are drawn as the completed list draws them: ticked,
    // with Restore.
    {
      label: TEXT_DONE_TODAY,
      items: finished,
      look: "plain",
      card: finishedCard,
      time: (item) => item.completed_at,
    },
  ]);
  // With only finished items there is nothing for today, and it says so.
  const top = items.length === 0 ? emptyToday() : header(now, items.length);
  container.replaceChildren(top, timeline);
  fitTimeLabels(timeline);
}
