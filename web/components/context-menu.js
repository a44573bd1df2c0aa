// The item actions on a right-click on any item card or library row, in the
// program's own menu (menu.js), which also serves the text fields and keeps
// the web view's menu away everywhere else.
//
// The document loads this module on its own, and the module sets the menu
// up once, for the whole document. `initContextMenu` takes any root with
// the bus told of changes, so that a menu can be set up on a page of its own.

import { openItem, restoreItem } from "../api.js";
import { announceItemsChanged, appState } from "../state.js";
import { ICONS } from "../utils/icons.js";
import { itemShownBy, markItemDone, removeItem } from "./item-list.js";
import { initMenu, menuDivider, menuEntry } from "./menu.js";
import { showSnoozeSheet } from "./snooze-sheet.js";
import { showToast } from "./toast.js";

const TEXT_MARK_AS_DONE = "Mark as Done";
const TEXT_RESCHEDULE = "Reschedule...";
const TEXT_SNOOZE = "Snooze...";
const TEXT_RESTORE = "Restore";
const TEXT_OPEN_SOURCE = "Open Source";
const TEXT_DELETE = "Delete";

// What a right-click on an item acts on: a card of any view, a library row.
const ITEM_ELEMENTS = ".item-card, .all-row";

function entriesFor(item, bus, element) {
  const done = item.status === "done";
  // As the card itself deletes: a finished item of Today can be undone.
  const forGood = done && element.dataset.deleteForGood !== "false";
  const entries = [];
  if (done) {
    // Unlike a card's Restore, no message.
    entries.push(
      menuEntry(TEXT_RESTORE, ICONS.restore(), () =>
        restoreItem(item.id).then(
          () => announceItemsChanged(bus),
          (reason) => showToast(String(reason), "error"),
        ),
      ),
    );
  } else {
    entries.push(menuEntry(TEXT_MARK_AS_DONE, ICONS.done(), () => markItemDone(item)));
    entries.push(
      item.scheduled_at
        ? menuEntry(TEXT_RESCHEDULE, ICONS.reschedule(), () => showSnoozeSheet(item.id, "reschedule"))
        : menuEntry(TEXT_SNOOZE, ICONS.snooze(), () => showSnoozeSheet(item.id, "snooze")),
    );
  }
  entries.push(menuDivider());
  if (item.source_path) {
    entries.push(
      menuEntry(TEXT_OPEN_SOURCE, ICONS.open(), () =>
        openItem(item.source_path).catch((reason) => showToast(String(reason), "error")),
      ),
    );
  }
  entries.push(menuEntry(TEXT_DELETE, ICONS.delete(), () => removeItem(item, { permanently: forGood }), { danger: true }));
  return entries;
}

/**
 * Sets the menu up on `root` (a document or an element): the item actions
 * on each card and row inside it, drawn for the item the element was drawn
 * from; `bus` hears of every change. Only the first call does anything.
 */
export function initContextMenu(root, { bus }) {
  initMenu(root, {
    entries: (element) => {
      const shown = element.closest(ITEM_ELEMENTS);
      const item = shown ? itemShownBy(shown) : null;
      return item ? { element: shown, entries: entriesFor(item, bus, shown) } : null;
    },
  });
}

if (typeof document !== "undefined") {
  const start = () => initContextMenu(document, { bus: appState });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
