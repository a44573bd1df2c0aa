// The item actions on a right-click in the completed list. Right-clicks
// anywhere else, cards of the other views included, are left to the web
// view. One menu element lives for the whole document and is refilled on
// each right-click.
//
// The document loads this module on its own, and the module sets the menu
// up once, for the document's `item-list-container`. `initContextMenu` takes
// any list element with the store and the bus, so that a menu can be set up
// on a page of its own.

import { openItem, restoreItem } from "../api.js";
import { announceItemsChanged, appState } from "../state.js";
import { store as pageStore } from "../store.js";
import { ICONS } from "../utils/icons.js";
import { markItemDone, removeItem } from "./item-list.js";
import { showSnoozeSheet } from "./snooze-sheet.js";
import { showToast } from "./toast.js";

const TEXT_MARK_AS_DONE = "Mark as Done";
const TEXT_RESCHEDULE = "Reschedule...";
const TEXT_SNOOZE = "Snooze...";
const TEXT_RESTORE = "Restore";
const TEXT_OPEN_SOURCE = "Open Source";
const TEXT_DELETE = "Delete";

// How far inside the window's right and bottom edges the menu stays.
const EDGE_GAP_PX = 5;

let menu = null;
// The store the drawn list's items are read from, and the bus told of changes.
let collaborators = null;
// The actions of the entries now shown, by their index.
let entryActions = [];

function hideMenu() {
  if (menu) menu.hidden = true;
}

function entry(label, icon, action, { danger = false } = {}) {
  const node = document.createElement("button");
  node.type = "button";
  node.className = danger ? "context-menu-item danger" : "context-menu-item";
  node.setAttribute("role", "menuitem");
  node.dataset.index = String(entryActions.length);
  node.append(icon, label);
  entryActions.push(action);
  return node;
}

function divider() {
  const node = document.createElement("div");
  node.className = "context-menu-divider";
  node.setAttribute("role", "separator");
  return node;
}

function entriesFor(item) {
  const done = item.status === "done";
  const entries = [];
  if (done) {
    // Unlike a card's Restore, no message.
    entries.push(
      entry(TEXT_RESTORE, ICONS.restore(), () =>
        restoreItem(item.id).then(
          () => announceItemsChanged(collaborators.bus),
          (reason) => showToast(String(reason), "error"),
        ),
      ),
    );
  } else {
    entries.push(entry(TEXT_MARK_AS_DONE, ICONS.done(), () => markItemDone(item)));
    entries.push(
      item.scheduled_at
        ? entry(TEXT_RESCHEDULE, ICONS.reschedule(), () => showSnoozeSheet(item.id, "reschedule"))
        : entry(TEXT_SNOOZE, ICONS.snooze(), () => showSnoozeSheet(item.id, "snooze")),
    );
  }
  entries.push(divider());
  if (item.source_path) {
    entries.push(
      entry(TEXT_OPEN_SOURCE, ICONS.open(), () =>
        openItem(item.source_path).catch((reason) => showToast(String(reason), "error")),
      ),
    );
  }
  entries.push(entry(TEXT_DELETE, ICONS.delete(), () => removeItem(item, { permanently: done }), { danger: true }));
  return entries;
}

// The top-left corner at the pointer, moved left and up where the menu
// would pass the window's right or bottom edge.
function place(x, y) {
  menu.hidden = false;
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  const { width, height } = menu.getBoundingClientRect();
  if (x + width > window.innerWidth) menu.style.left = `${window.innerWidth - width - EDGE_GAP_PX}px`;
  if (y + height > window.innerHeight) menu.style.top = `${window.innerHeight - height - EDGE_GAP_PX}px`;
}

function onContextMenu(event) {
  const target = event.target;
  if (typeof target?.closest !== "function") return;
  const card = target.closest(".item-card");
  if (!card) return;
  event.preventDefault();
  const items = collaborators.store.get("items") ?? [];
  const item = items.find((candidate) => candidate.id === card.dataset.id);
  if (!item) {
    hideMenu();
    return;
  }
  entryActions = [];
  menu.replaceChildren(...entriesFor(item));
  place(event.clientX, event.clientY);
}

function onMenuClick(event) {
  const chosen = typeof event.target?.closest === "function" ? event.target.closest(".context-menu-item") : null;
  if (!chosen) return;
  hideMenu();
  entryActions[Number(chosen.dataset.index)]?.();
}

/**
 * Creates the menu at the end of the document's body and wires it to the
 * cards inside `list`, whose items are those `store` holds under "items";
 * `bus` hears of every change. Only the first call does anything.
 */
export function initContextMenu(list, { store, bus }) {
  if (menu || !list) return;
  const doc = list.ownerDocument;
  collaborators = { store, bus };
  menu = doc.createElement("div");
  menu.id = "context-menu";
  menu.className = "context-menu";
  menu.setAttribute("role", "menu");
  menu.hidden = true;
  doc.body.append(menu);
  menu.addEventListener("click", onMenuClick);
  doc.addEventListener("click", hideMenu);
  list.addEventListener("contextmenu", onContextMenu);
}

if (typeof document !== "undefined") {
  const start = () =>
    initContextMenu(document.getElementById("item-list-container"), { store: pageStore, bus: appState });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
