// The Inbox: items put away without a time, waiting for a decision. Those
// older than a day need one; the rest were added recently. Every call redraws
// from a fresh read (after a change the page made to one item, from the last
// read brought up to date), and the call whose read completes last decides
// what is shown.

import { DAY_MS } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { ICONS } from "../utils/icons.js";
import { keyedInOrder } from "../utils/sorting.js";
import { emptyState, loadCategoryItems } from "./category-view.js";
import { windowCards } from "./item-list.js";
import { openQuickAdd } from "./quick-add.js";

const VIEW = "inbox";
const TEXT_SUBTITLE = "Things you've put away but haven't scheduled.";
const TEXT_NEEDS_DECISION = "NEEDS A DECISION";
const TEXT_RECENTLY_ADDED = "RECENTLY ADDED";
const TEXT_UNSCHEDULED = "UNSCHEDULED";
const TEXT_EMPTY_TITLE = "Inbox zero.";
const TEXT_EMPTY_SUB = "Everything you've added has a place.";
const TEXT_ADD_SOMETHING = "Add Something";
const TEXT_READ_FAILED_LOG = "Failed to load inbox items:";
const TEXT_READ_FAILED = "Failed to load Inbox items.";

// Each item's creation time as a number, worked out once per item read: a
// redraw after a change splits the same thousands of items again.
const createdKeys = new WeakMap();
function createdKey(item) {
  let key = createdKeys.get(item);
  if (key === undefined) {
    key = Date.parse(item.created_at);
    createdKeys.set(item, key);
  }
  return key;
}

/**
 * Splits inbox items by age, each part newest first: `needsDecision` holds
 * those created more than 24 hours before `now`, `recentlyAdded` the rest
 * (a creation time in the future, or one that does not
 * read as a time, included).
 */
export function splitByAge(items, now = Date.now()) {
  const needsDecision = [];
  const recentlyAdded = [];
  // Older than a day, an item needs a decision; exactly a day old is still recent.
  const entries = keyedInOrder(items, createdKey, { descending: true, missing: -Infinity });
  for (const { item, key } of entries) (now - key > DAY_MS ? needsDecision : recentlyAdded).push(item);
  return { needsDecision, recentlyAdded };
}

// A section and the element its cards go in.
function section(id, title, items) {
  const node = el("section", "inbox-section");
  node.id = id;
  const body = el("div", "inbox-cards");
  if (items.length === 0) {
    node.hidden = true;
    return { node, body, items };
  }
  const heading = el("h2", "view-section-title", title);
  heading.id = `${id}-title`;
  node.append(heading, body);
  node.setAttribute("role", "group");
  node.setAttribute("aria-labelledby", heading.id);
  return { node, body, items };
}

function emptyInbox() {
  const button = el("button", "btn btn-primary", TEXT_ADD_SOMETHING);
  button.type = "button";
  button.addEventListener("click", () => openQuickAdd());
  return emptyState(ICONS["inbox-empty"](), TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB, button);
}

/**
 * Draws the Inbox into `inbox-content`. `change`: the one item the page changed, if any
 * (see loadSourceList).
 */
export async function renderInbox(change = null) {
  const container = document.getElementById("inbox-content");
  if (!container) return;
  const items = await loadCategoryItems(container, VIEW, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED, change);
  if (!items) return;

  if (items.length === 0) {
    container.replaceChildren(emptyInbox());
    return;
  }

  const { needsDecision, recentlyAdded } = splitByAge(items);
  // With only one kind of item there is nothing to tell apart.
  const single = needsDecision.length === 0 || recentlyAdded.length === 0;
  // The top bar names the view; the header only says what it holds.
  const header = el("div", "view-header", el("p", "page-subtitle", TEXT_SUBTITLE));
  const parts = [
    section("inbox-needs-decision", single ? TEXT_UNSCHEDULED : TEXT_NEEDS_DECISION, needsDecision),
    section("inbox-recently-added", single ? TEXT_UNSCHEDULED : TEXT_RECENTLY_ADDED, recentlyAdded),
  ];
  const sections = el("div", "inbox-sections", ...parts.map((part) => part.node));
  // Both sections are one list.
  windowCards(sections, parts, VIEW);
  container.replaceChildren(header, sections);
}
