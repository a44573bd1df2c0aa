// What the category views share: the loading step (read one view's list, or
// show the view's failure block when the read fails; a category's items go
// to the store) and the empty-state block. Today also reads what was
// finished today, so the plain read is offered on its own.
//
// Whatever a view shows stays until the read has answered; the view then
// replaces it in one step, so a refresh neither flashes nor loses the
// scroll position.
import { getItems } from "../api.js";
import { store } from "../store.js";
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
 * Answers the native list of `view` (the whole list unless named), or null
 * after replacing the container's content with the view's failure block. On
 * success the container is left as it was, for the caller to replace.
 */
export async function loadSourceList(container, failedLog, failedText, view = "all") {
  try {
    const items = await getItems(view);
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
  const items = await loadSourceList(container, failedLog, failedText, view);
  if (!items) return null;
  store.set("items", items);
  return items;
}
