// The Upcoming view: everything scheduled for a later day, counted in a strip
// and drawn on the timeline by how far ahead it lies. Every call redraws from
// a fresh read (after a change the page made to one item, from the last read
// brought up to date), and the call whose read completes last decides what is
// shown.

import { getDateGroup } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { ICONS } from "../utils/icons.js";
import { sortedByKey } from "../utils/sorting.js";
import { emptyState, loadCategoryItems } from "./category-view.js";
import { renderItemCard } from "./item-list.js";
import { fitTimeLabels, renderTimeline, returnTime } from "./timeline.js";

const VIEW = "upcoming";
const TEXT_SUBTITLE = "Everything Future You is waiting for.";
const TEXT_TOMORROW = "Tomorrow";
const TEXT_THIS_WEEK = "This Week";
const TEXT_NEXT_WEEK = "Next Week";
const TEXT_LATER = "Later";
const TEXT_EMPTY_TITLE = "NOTHING IS WAITING AHEAD.";
const TEXT_EMPTY_SUB = "Schedule something now and Quorvel will bring it back when it matters.";
const TEXT_ADD_SOMETHING = "+ ADD SOMETHING";
const TEXT_READ_FAILED_LOG = "Failed to load upcoming items:";
const TEXT_READ_FAILED = "Failed to load Upcoming items.";

// The date groups an item of a later day can fall in, in display order.
const GROUPS = [TEXT_TOMORROW, TEXT_THIS_WEEK, TEXT_NEXT_WEEK, TEXT_LATER];

/**
 * The items by date group of their return time, as [group, items] pairs in
 * display order, empty groups included. Within a group the items are in the
 * order they come back, earliest first; items coming back at the same moment
 * keep the order they were given in.
 */
export function groupUpcoming(items) {
  const byGroup = new Map(GROUPS.map((group) => [group, []]));
  const sorted = sortedByKey(items, (item) => Date.parse(returnTime(item)));
  for (const item of sorted) byGroup.get(getDateGroup(returnTime(item)))?.push(item);
  return [...byGroup];
}

function summaryStrip(groups) {
  const counters = groups.map(([group, members]) => {
    const counter = el(
      "div",
      "summary-counter",
      el("div", "summary-label", group),
      el("div", "summary-value", String(members.length)),
    );
    counter.dataset.group = group;
    return counter;
  });
  return el("div", "summary-strip", ...counters);
}

function header(groups) {
  return el("div", "view-header", el("p", "page-subtitle", TEXT_SUBTITLE), summaryStrip(groups));
}

// Exactly the sidebar's add button, whatever that does at the time.
function addSomething() {
  document.getElementById("sidebar-add-btn")?.click();
}

// Its icon is drawn thinner than the other views' (main.css).
function emptyUpcoming() {
  const button = el("button", "btn btn-primary", TEXT_ADD_SOMETHING);
  button.type = "button";
  button.addEventListener("click", addSomething);
  return emptyState(ICONS["upcoming-empty"](), TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB, button);
}

/**
 * Draws Upcoming into `upcoming-content`. `change`: the one item the page changed, if any
 * (see loadSourceList).
 */
export async function renderUpcoming(change = null) {
  const container = document.getElementById("upcoming-content");
  if (!container) return;
  const items = await loadCategoryItems(container, VIEW, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED, change);
  if (!items) return;

  if (items.length === 0) {
    container.replaceChildren(emptyUpcoming());
    return;
  }

  const groups = groupUpcoming(items);
  const timeline = renderTimeline(
    "upcoming-timeline",
    groups.map(([group, members]) => ({
      label: group.toUpperCase(),
      items: members,
      look: "plain",
      card: (item) => renderItemCard(item, VIEW),
      // An item only snoozed, never scheduled, has no time of its own to show.
      time: (item) => (item.scheduled_at ? returnTime(item) : null),
    })),
  );
  container.replaceChildren(header(groups), timeline);
  fitTimeLabels(timeline);
}
