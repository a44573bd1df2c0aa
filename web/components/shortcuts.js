// The window-wide single keys and the overlay that lists every key.
//
// `?` shows the overlay, `/` opens the search, `g` then a letter (or Ctrl+1
// to Ctrl+7) goes to a view, and Ctrl+Z takes back the last action whose
// message still offers UNDO. None of them fire while the user types in a
// field, nor under a sheet or dialog. The letters after `g` are read as a
// pair, so they never stand for anything on their own: single letters are
// left free for the keys that act on the item in focus (item-keys.js).

import { goToView } from "../navigation.js";
import { el, isTypingIn, onBackdropClick } from "../utils/dom.js";
import { hasModalLayer, holdFocus } from "../utils/focus.js";
import { actOnFocusedItem, ITEM_KEY_LIST } from "./item-keys.js";

const TEXT_TITLE = "Keyboard Shortcuts";
const TEXT_CLOSE = "Close";

// How long `g` waits for its letter.
const SEQUENCE_MS = 1500;

/** The views `g` reaches, by the letter after it; the first seven also by Ctrl+1…7. */
export const VIEW_KEYS = Object.freeze([
  ["h", "home", "Home"],
  ["i", "inbox", "Inbox"],
  ["t", "today", "Today"],
  ["u", "upcoming", "Upcoming"],
  ["s", "someday", "Someday"],
  ["a", "all", "All Items"],
  ["y", "history", "History"],
  ["p", "settings", "Settings"],
]);

/** What the overlay lists: groups of [keys, what they do]. */
export const SHORTCUT_GROUPS = Object.freeze([
  [
    "Everywhere",
    [
      ["Ctrl+K", "Search or run a command"],
      ["/ or Ctrl+F", "Search"],
      ["Ctrl+N", "Add something"],
      ["Ctrl+Shift+L", "Quick Capture"],
      ["Ctrl+Z", "Undo the last action that offered UNDO"],
      ["?", "Show these shortcuts"],
      ["Esc", "Close the sheet, dialog, menu or drawer"],
    ],
  ],
  ["Going to a view", VIEW_KEYS.map(([letter, , title], index) => [index < 7 ? `G ${letter.toUpperCase()} or Ctrl+${index + 1}` : `G ${letter.toUpperCase()}`, title])],
  [
    "In a list",
    [
      ["↑ ↓ or J K", "Move to the item before or after"],
      ["Home End", "Move to the first or last item"],
      ["Space", "Select the row (All Items)"],
    ],
  ],
  [
    "On an item",
    [
      ...ITEM_KEY_LIST,
      ["Menu or Shift+F10", "Open the item's menu"],
      ["↑ ↓ Home End", "Move through the menu"],
    ],
  ],
  [
    "In the snooze sheet",
    [
      ["1 to 6", "Pick the time with that number"],
      ["Enter", "Snooze by the default (where the sheet starts)"],
    ],
  ],
  [
    "In the search",
    [
      ["↑ ↓", "Choose a result"],
      ["Enter", "Run the command, or open the item"],
      ["Ctrl+D", "Mark the item done (or restore it)"],
      ["Ctrl+S", "Snooze the item"],
      ["Ctrl+O", "Open the item's file or link"],
    ],
  ],
]);

let overlay = null;
let focusHold = null;
let pendingG = null;
let handlers = { openSearch: () => {} };

// ---- The overlay -----------------------------------------------------------------

function build(doc) {
  const heading = el("h3", "modal-title", TEXT_TITLE);
  heading.id = "shortcuts-title";
  const close = el("button", "btn-icon", "×");
  close.type = "button";
  close.id = "shortcuts-close";
  close.setAttribute("aria-label", TEXT_CLOSE);
  close.title = TEXT_CLOSE;
  close.addEventListener("click", () => closeShortcutOverlay());
  const groups = SHORTCUT_GROUPS.map(([title, rows]) => {
    const table = el(
      "dl",
      "shortcut-list",
      ...rows.flatMap(([keys, does]) => [el("dt", "shortcut-keys", keys), el("dd", "shortcut-does", does)]),
    );
    return el("section", "shortcut-group", el("h4", "shortcut-group-title", title), table);
  });
  const box = el("div", "modal shortcuts-modal", el("div", "modal-header", heading, close), el("div", "shortcut-groups", ...groups));
  box.setAttribute("role", "dialog");
  box.setAttribute("aria-modal", "true");
  box.setAttribute("aria-labelledby", heading.id);
  const node = el("div", "modal-overlay", box);
  node.id = "shortcuts-modal";
  node.hidden = true;
  onBackdropClick(node, () => closeShortcutOverlay());
  doc.body.append(node);
  return node;
}

/** Shows the list of every key. */
export function openShortcutOverlay() {
  if (typeof document === "undefined") return;
  overlay ??= build(document);
  overlay.hidden = false;
  focusHold?.release({ restore: false });
  focusHold = holdFocus(overlay.querySelector(".modal"), { initial: overlay.querySelector("#shortcuts-close") });
}

/** Hides the list; the focus goes back to where it was. */
export function closeShortcutOverlay() {
  if (!overlay || overlay.hidden) return;
  overlay.hidden = true;
  focusHold?.release();
  focusHold = null;
}

// ---- The keys --------------------------------------------------------------------

// The newest message still offering UNDO.
function lastUndoButton(doc) {
  const buttons = [...doc.querySelectorAll("#toast-container .toast:not(.toast-exit) .toast-action")];
  return buttons.at(-1) ?? null;
}

function plain(event) {
  return !event.ctrlKey && !event.altKey && !event.metaKey;
}

function onKeyDown(event) {
  if (event.defaultPrevented || event.isComposing) return;
  const doc = event.currentTarget;
  const { key } = event;
  if (key === "Escape" && overlay && !overlay.hidden) {
    event.preventDefault();
    closeShortcutOverlay();
    return;
  }
  const menuOpen = doc.getElementById?.("context-menu")?.hidden === false;
  if (isTypingIn(event.target) || hasModalLayer() || menuOpen) {
    pendingG = null;
    return;
  }
  if (event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey) {
    if (key === "z" || key === "Z") {
      const undo = lastUndoButton(doc);
      if (undo) {
        event.preventDefault();
        if (!event.repeat) undo.click();
      }
      return;
    }
    const number = Number(key);
    if (Number.isInteger(number) && number >= 1 && number <= 7) {
      event.preventDefault();
      goToView(VIEW_KEYS[number - 1][1]);
    }
    return;
  }
  if (!plain(event)) return;
  if (pendingG !== null) {
    clearTimeout(pendingG);
    pendingG = null;
    const found = VIEW_KEYS.find(([letter]) => letter === key.toLowerCase());
    if (found) {
      event.preventDefault();
      goToView(found[1]);
      return;
    }
  }
  if (key === "?") {
    event.preventDefault();
    openShortcutOverlay();
  } else if (key === "/") {
    event.preventDefault();
    handlers.openSearch();
  } else if (key === "g" && !event.repeat) {
    event.preventDefault();
    pendingG = setTimeout(() => (pendingG = null), SEQUENCE_MS);
  } else {
    actOnFocusedItem(event, doc);
  }
}

/**
 * Wires the window-wide keys on `doc`; `openSearch` opens the search (the
 * command palette). Only the first call does anything.
 */
export function initShortcuts(doc, { openSearch }) {
  if (handlers.ready) return;
  handlers = { ready: true, openSearch };
  doc.addEventListener("keydown", onKeyDown);
}
