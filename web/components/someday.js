// Someday: items put aside without a deadline, grouped by what they are for
// (to watch, to read, ...). Every call redraws from a fresh read, and the
// call whose read completes last decides what is shown.

import { el, styled } from "../utils/dom.js";
import { lineIcon } from "../utils/file-utils.js";
import { emptyState, loadCategoryItems } from "./category-view.js";
import { renderItemCard } from "./item-list.js";

const VIEW = "someday";
const TEXT_TITLE = "Someday";
const TEXT_COUNT_LINE = (count) => `${count} things saved without a deadline.`;
const TEXT_REDISCOVER = "Rediscover Something →";
const TEXT_REDISCOVER_MESSAGE = "Rediscover feature coming soon!";
const TEXT_EMPTY_TITLE = "Nothing for someday.";
const TEXT_EMPTY_SUB = "Save articles, videos, ideas — things without deadlines.";
const TEXT_READ_FAILED_LOG = "Failed to load someday items:";
const TEXT_READ_FAILED = "Failed to load Someday items.";

// The groups in display order; the last takes every other category.
const GROUPS = ["WATCH", "READ", "LEARN", "TRY", "BUILD", "VISIT", "OTHER"];
const OTHER = GROUPS[GROUPS.length - 1];

/** The group an item is listed under: its category in upper case, or OTHER. */
export function groupOf(item) {
  const key = typeof item.category === "string" ? item.category.toUpperCase() : "";
  return GROUPS.includes(key) ? key : OTHER;
}

/**
 * The items by group, as [group, items] pairs in display order, groups
 * without items left out. Items keep the order they were given in.
 */
export function groupItems(items) {
  const byGroup = new Map(GROUPS.map((group) => [group, []]));
  for (const item of items) byGroup.get(groupOf(item)).push(item);
  return [...byGroup].filter(([, members]) => members.length > 0);
}

function sectionHeading(text) {
  return styled(el("h2", "view-section-title", text), { color: "var(--text-tertiary)" });
}

// Compact cards in the plain look, apart rather than merged into one block.
function plainCard(item) {
  return styled(renderItemCard(item, VIEW), {
    margin: "0",
    "border-radius": "var(--radius-md)",
    background: "var(--bg-surface)",
    border: "1px solid var(--border-default)",
    "box-shadow": "none",
  });
}

function category(group, members) {
  const cards = styled(el("div", "", ...members.map(plainCard)), {
    display: "flex",
    "flex-direction": "column",
    gap: "12px",
  });
  cards.dataset.density = "compact";
  const cell = el("div", "someday-category", sectionHeading(group), cards);
  cell.dataset.group = group;
  return cell;
}

function header(count) {
  const rediscover = el("button", "btn btn-primary", TEXT_REDISCOVER);
  rediscover.type = "button";
  rediscover.addEventListener("click", () => window.alert(TEXT_REDISCOVER_MESSAGE));
  const titles = el("div", "", el("h1", "page-title", TEXT_TITLE), el("p", "page-subtitle", TEXT_COUNT_LINE(count)));
  return styled(el("div", "view-header", titles, rediscover), {
    display: "flex",
    "justify-content": "space-between",
    "align-items": "flex-start",
    gap: "16px",
  });
}

function emptySomeday() {
  const icon = lineIcon("someday-empty", [["path", { d: "M12 2v20M17 5H9.5a3.5 3.5 0 0 0 0 7h5a3.5 3.5 0 0 1 0 7H6" }]]);
  return emptyState(icon, TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB);
}

/** Draws Someday into `someday-content`. */
export async function renderSomeday() {
  const container = document.getElementById("someday-content");
  if (!container) return;
  const items = await loadCategoryItems(container, VIEW, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED);
  if (!items) return;

  if (items.length === 0) {
    container.replaceChildren(emptySomeday());
    return;
  }

  const grid = styled(el("div", "", ...groupItems(items).map(([group, members]) => category(group, members))), {
    display: "grid",
    "grid-template-columns": "repeat(auto-fill, minmax(300px, 1fr))",
    gap: "32px",
  });
  grid.id = "someday-grid";
  container.replaceChildren(header(items.length), grid);
}
