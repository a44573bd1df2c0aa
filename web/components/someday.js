// Someday: items put aside without a deadline, grouped by what they are for
// (to watch, to read, ...). Every call redraws from a fresh read, and the
// call whose read completes last decides what is shown.

import { el } from "../utils/dom.js";
import { guessCategory } from "../utils/file-utils.js";
import { ICONS } from "../utils/icons.js";
import { counted } from "../utils/wording.js";
import { emptyState, loadCategoryItems } from "./category-view.js";
import { openInspector } from "./inspector.js";
import { windowCards } from "./item-list.js";

const VIEW = "someday";
const TEXT_COUNT_LINE = (count) => `${counted(count, "thing", "things")} saved without a deadline.`;
const TEXT_REDISCOVER = "Rediscover Something →";
const TEXT_EMPTY_TITLE = "Nothing for someday.";
const TEXT_EMPTY_SUB = "Save articles, videos, ideas — things without deadlines.";
const TEXT_READ_FAILED_LOG = "Failed to load someday items:";
const TEXT_READ_FAILED = "Failed to load Someday items.";

// The groups in display order; the last takes every other category.
const GROUPS = ["WATCH", "READ", "LEARN", "TRY", "BUILD", "VISIT", "OTHER"];
const OTHER = GROUPS[GROUPS.length - 1];

/**
 * The group an item is listed under: its category in upper case, or OTHER.
 * An item put away with the Someday choice is stored with the category
 * "someday", which says nothing of what it is: it is listed by the category
 * capture guesses from its source instead (a video under WATCH, a document
 * under READ, a web page under VISIT).
 */
export function groupOf(item) {
  const category = item.category === "someday" ? guessCategory(item.source_path, item.item_type) : item.category;
  const key = typeof category === "string" ? category.toUpperCase() : "";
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

// Compact cards in the plain look, apart rather than merged into one block
// (components.css).
function category(group, members) {
  const cards = el("div", "someday-cards");
  cards.dataset.density = "compact";
  const heading = el("h2", "view-section-title", group);
  heading.id = `someday-group-${group.toLowerCase()}`;
  const cell = el("div", "someday-category", heading, cards);
  cell.dataset.group = group;
  cell.setAttribute("role", "group");
  cell.setAttribute("aria-labelledby", heading.id);
  return { node: cell, body: cards, items: members };
}

// Something saved long ago, picked at random (another one than the last
// pick while there is a choice), brought up in the drawer beside its card.
let lastPick = null;

function rediscover(container, items) {
  const choices = items.length > 1 ? items.filter((item) => item.id !== lastPick) : items;
  const item = choices[Math.floor(Math.random() * choices.length)];
  if (!item) return;
  lastPick = item.id;
  // The card is drawn where the list had not drawn it.
  const list = container.querySelector("#someday-grid")?.windowed;
  const card = list ? list.reveal(list.indexOf(item.id)) : null;
  openInspector(item);
  if (!card) return;
  card.classList.add("inspector-active");
  card.scrollIntoView?.({ block: "center", behavior: "smooth" });
}

function header(container, items) {
  const button = el("button", "btn btn-primary", TEXT_REDISCOVER);
  button.type = "button";
  button.id = "someday-rediscover";
  button.addEventListener("click", () => rediscover(container, items));
  // The top bar names the view; the header only counts.
  const titles = el("div", "", el("p", "page-subtitle", TEXT_COUNT_LINE(items.length)));
  return el("div", "view-header someday-header", titles, button);
}

function emptySomeday() {
  return emptyState(ICONS["someday-empty"](), TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB);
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

  const parts = groupItems(items).map(([group, members]) => category(group, members));
  const grid = el("div", "someday-grid", ...parts.map((part) => part.node));
  grid.id = "someday-grid";
  // Every group is part of the one list.
  windowCards(grid, parts, VIEW);
  container.replaceChildren(header(container, items), grid);
}
