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

// A view opened anew is drawn first from the head of its list, read on its
// own in the order the view shows it, and then from the whole list: at a
// hundred thousand items the whole Inbox takes a third of a second to read,
// its head a twentieth. The Inbox shows those waiting over a day first.
export const FIRST_PAGE = 40;
const HEAD_ORDER = new Map([["inbox", "waiting"]]);
// The view being opened, whose next read may be its head; and the views
// drawn from their head only, whose next read is their whole list.
let opening = null;
const drawnFromHead = new Set();

/** Says that `view` is being opened (not redrawn): its first read may be its head. */
export function openingView(view) {
  opening = view;
  drawnFromHead.clear();
}

/** Whether `view` was last drawn from the head of its list only. */
export function drawnFromHeadOnly(view) {
  return drawnFromHead.has(view);
}

async function readList(view) {
  const fromHead = opening === view && HEAD_ORDER.has(view);
  opening = null;
  if (!fromHead) return { items: await getItems(view), whole: true };
  const head = await getItems(view, { limit: FIRST_PAGE, order: HEAD_ORDER.get(view) });
  // A head shorter than asked for is the whole list.
  return { items: head, whole: !Array.isArray(head) || head.length < FIRST_PAGE };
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
    const { items, whole } = await readList(view);
    // An answer that is not a list is as much a failed read as a rejection.
    if (!Array.isArray(items)) throw new TypeError("get_items answered no list");
    // Only a whole list is brought up to date after a change.
    if (whole) {
      keepList(view, items);
      drawnFromHead.delete(view);
    } else {
      lastLists.delete(view);
      drawnFromHead.add(view);
    }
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
