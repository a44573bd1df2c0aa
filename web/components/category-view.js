// The loading step the category views share: read the full list, keep one
// category's items and hand them to the store, or show the view's failure
// block when the read fails.
import { getItems } from "../api.js";
import { store } from "../store.js";
import { categorizeItem } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";

/** Answers the category's items, or null after drawing the failure block. */
export async function loadCategoryItems(container, view, failedLog, failedText) {
  container.replaceChildren();
  let items;
  try {
    items = (await getItems("all")).filter((item) => categorizeItem(item) === view);
  } catch (error) {
    console.error(failedLog, error);
    container.replaceChildren(el("div", "empty-state", el("div", "empty-title", failedText)));
    return null;
  }
  store.set("items", items);
  return items;
}
