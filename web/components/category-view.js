// What the category views share: the loading step (read one view's list, or
// show the view's failure block when the read fails; a category's items go
// to the store) and the empty-state block. Today also reads what was
// finished today, so the plain read is offered on its own.
//
// Whatever a view shows stays until the read has answered; the view then
// replaces it in one step, so a refresh neither flashes nor loses the
// scroll position.
//
// After a change the page made itself to one item, whose answer it holds,
// the view's last list is brought up to date instead of read again: with a
// long list the read costs far more than the change.
import { getItems } from "../api.js";
import { store } from "../store.js";
import { categorizeItem, sameLocalDay } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";

// The native lists a change is applied to, each with what belongs in it.
// A changed item is the one changed last, so it comes first in each of
// them (by last change; what was finished today, by finishing time).
const CATEGORIES = new Set(["inbox", "today", "upcoming", "someday"]);
function belongs(view, item) {
  if (view === "done_today") {
    return item.status === "done" && Boolean(item.completed_at) && sameLocalDay(new Date(item.completed_at), new Date());
  }
  return item.status !== "deleted" && categorizeItem(item) === view;
}
const kept = (view) => view === "done_today" || CATEGORIES.has(view);

// The lists of the view on screen as last read (Today's two), by native name.
const lastLists = new Map();
const screenOf = (view) => (view === "done_today" ? "today" : view);

function keepList(view, items) {
  for (const other of [...lastLists.keys()]) if (screenOf(other) !== screenOf(view)) lastLists.delete(other);
  if (kept(view)) lastLists.set(view, items);
}

/** The last list of `view` with `item` (as it now is) taken out and, where it still belongs, put first. */
function withChange(view, item) {
  const last = lastLists.get(view);
  if (!last || !item?.id) return null;
  const rest = last.filter((other) => other.id !== item.id);
  const next = belongs(view, item) ? [item, ...rest] : rest;
  lastLists.set(view, next);
  return next;
}

function failureBlock(text) {
  return el("div", "empty-state", el("div", "empty-title", text));
}

/** A view's empty state: an icon, a title, a line below it and, when given, a button. */
export function emptyState(icon, title, sub, button = null) {
  const block = el("div", "empty-state", icon, el("div", "empty-title", title), el("div", "empty-sub", sub));
  if (button) block.append(button);
  return block;
}

/**
 * Answers the native list of `view` (the whole list unless named), or null
 * after replacing the container's content with the view's failure block. On
 * success the container is left as it was, for the caller to replace.
 * `change`, when given, is the one item the page just changed ({ item }, as
 * the command answered it): the list read last is brought up to date with it
 * when there is one.
 */
export async function loadSourceList(container, failedLog, failedText, view = "all", change = null) {
  const changed = change ? withChange(view, change.item) : null;
  if (changed) return changed;
  try {
    const items = await getItems(view);
    // An answer that is not a list is as much a failed read as a rejection.
    if (!Array.isArray(items)) throw new TypeError("get_items answered no list");
    keepList(view, items);
    return items;
  } catch (error) {
    lastLists.delete(view);
    console.error(failedLog, error);
    container.replaceChildren(failureBlock(failedText));
    return null;
  }
}

/** Answers the category's items, or null after drawing the failure block. */
export async function loadCategoryItems(container, view, failedLog, failedText, change = null) {
  const items = await loadSourceList(container, failedLog, failedText, view, change);
  if (!items) return null;
  store.set("items", items);
  return items;
}
