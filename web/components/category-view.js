// What the category views share: the loading step (read the full list, keep
// one category's items and hand them to the store, or show the view's
// failure block when the read fails) and the empty-state block. Today also
// looks at the rest of the list (what was finished today), so the plain read
// is offered on its own.
//
// Whatever a view shows stays until the read has answered; the view then
// replaces it in one step, so a refresh neither flashes nor loses the
// scroll position.
import { getItems } from "../api.js";
import { store } from "../store.js";
import { categorizeItem } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";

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
 * Answers the whole source list, or null after replacing the container's
 * content with the view's failure block. On success the container is left
 * as it was, for the caller to replace.
 */
export async function loadSourceList(container, failedLog, failedText) {
  try {
    const items = await getItems("all");
    // An answer that is not a list is as much a failed read as a rejection.
    if (!Array.isArray(items)) throw new TypeError("get_items answered no list");
    return items;
  } catch (error) {
    console.error(failedLog, error);
    container.replaceChildren(failureBlock(failedText));
    return null;
  }
}

/** Answers the category's items, or null after drawing the failure block. */
export async function loadCategoryItems(container, view, failedLog, failedText) {
  const all = await loadSourceList(container, failedLog, failedText);
  if (!all) return null;
  const items = all.filter((item) => categorizeItem(item) === view);
  store.set("items", items);
  return items;
}
