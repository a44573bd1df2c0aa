// Undo of a change to one item: the item is read just before the change,
// and UNDO writes that state back (its status, times and reminder mark), so
// that taking a change back never announces a reminder a second time.

import { getItem, putBackItem } from "../api.js";
import { announceItemsChanged } from "../state.js";

/** The action of every toast that offers to undo a change. */
export const TEXT_UNDO = "UNDO";

/** The item as stored now, or the item as drawn when it cannot be read. */
export async function readBeforeChange(item) {
  try {
    return (await getItem(item.id)) ?? item;
  } catch {
    return item;
  }
}

/** The UNDO action of a toast: puts `earlier` back as it was read. */
export function undoAction(earlier) {
  // A failed undo is left to the page's global rejection handler.
  return { text: TEXT_UNDO, callback: () => putBackItem(earlier).then(() => announceItemsChanged()) };
}
