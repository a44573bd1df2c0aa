// The item actions on a right-click in the completed list. Right-clicks
// anywhere else, cards of the other views included, are left to the web
// view. One menu element lives for the whole document and is refilled on
// each right-click.

import { openItem, restoreItem } from "../api.js";
import { appState } from "../state.js";
import { store } from "../store.js";
import { ICONS, markItemDone, removeItem } from "./item-list.js";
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
// The actions of the entries now shown, by their index.
let entryActions = [];

function refreshView() {
  appState.emit("items-changed");
}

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
        restoreItem(item.id).then(refreshView, (reason) => showToast(String(reason), "error")),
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
  if (!menu || typeof target?.closest !== "function") return;
  const card = target.closest(".item-card");
  if (!card || !card.closest("#item-list-container")) return;
  event.preventDefault();
  const items = store.get("items") ?? [];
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

/** Creates the menu at the end of the body and wires it; runs once, when the document is ready. */
export function initContextMenu() {
  if (menu || typeof document === "undefined" || !document.body) return;
  menu = document.createElement("div");
  menu.id = "context-menu";
  menu.className = "context-menu";
  menu.setAttribute("role", "menu");
  menu.hidden = true;
  document.body.append(menu);
  menu.addEventListener("click", onMenuClick);
  document.addEventListener("click", hideMenu);
  document.addEventListener("contextmenu", onContextMenu);
}

if (typeof document !== "undefined") {
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", initContextMenu, { once: true });
  else initContextMenu();
}
