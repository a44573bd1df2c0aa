// The loading step the category views share: read the full list, keep one
// category's items and hand them to the store, or show the view's failure
// block when the read fails. Today also looks at the rest of the list (what
// was finished today), so the plain read is offered on its own.
import { getItems } from "../api.js";
import { store } from "../store.js";
import { categorizeItem } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";

/**
 * Answers the whole source list, or null after drawing the view's failure
 * block. The container is emptied first.
 */
export async function loadSourceList(container, failedLog, failedText) {
  container.replaceChildren();
  try {
    const items = await getItems("all");
    // An answer that is not a list is as much a failed read as a rejection.
    if (!Array.isArray(items)) throw new TypeError("get_items answered no list");
    return items;
  } catch (error) {
    console.error(failedLog, error);
    container.replaceChildren(el("div", "empty-state", el("div", "empty-title", failedText)));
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
