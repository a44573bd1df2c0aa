// The single keys that act on the item in focus: a card of any view or a
// row of All Items, focused itself or through one of its controls. Each key
// does what the card's own button does (the same messages, the same UNDO);
// a key whose action the item does not offer (Snooze on a finished item,
// Open on one without a source) does nothing.
//
// The letters are the first letters of what they do, and none of them is a
// key of the window already: `g` starts the pairs that go to a view, `?` and
// `/` are their own, and the rest carry Ctrl. `d` is the checkbox: it marks
// an item done, and restores a finished one.

import { focusedItemElement } from "../utils/list-walk.js";
import { itemActions } from "./item-list.js";

/** The keys, as the overlay lists them: [keys, what they do]. */
export const ITEM_KEY_LIST = Object.freeze([
  ["Enter", "Open the item's details"],
  ["D", "Mark done (a done item: restore it)"],
  ["S", "Snooze"],
  ["R", "Reschedule"],
  ["Delete", "Delete (UNDO offered)"],
  ["O", "Open the file or link"],
  ["C", "Copy the file's path or the link"],
]);

// The key, in lower case, and the actions it tries in turn.
const KEYS = new Map([
  ["d", ["done", "restore"]],
  ["s", ["snooze"]],
  // An item without a time yet is given one: its sheet says Snooze.
  ["r", ["reschedule", "snooze"]],
  ["delete", ["delete"]],
  ["o", ["open"]],
  ["c", ["copy"]],
]);

/**
 * Acts on the item focused in `doc` for a key pressed without Ctrl, Alt or
 * Meta; answers whether the key was taken (and its default prevented). The
 * caller has made sure that nothing is being typed and no sheet is open.
 */
export function actOnFocusedItem(event, doc) {
  const element = focusedItemElement(doc);
  if (!element) return false;
  const key = event.key.toLowerCase();
  if (key === "enter") {
    // Enter on a button in the card is the button's own.
    if (doc.activeElement !== element) return false;
    event.preventDefault();
    // The card's click: the drawer opens on its item, as for the pointer.
    element.click();
    return true;
  }
  const names = KEYS.get(key);
  if (!names || event.shiftKey) return false;
  const actions = itemActions(element);
  const name = names.find((candidate) => actions[candidate]);
  if (!name) return false;
  event.preventDefault();
  if (!event.repeat) actions[name]();
  return true;
}
