// The program's own menu on a right-click, in place of the web view's, which
// never opens: Cut, Copy and Paste in a text field, what the page asks for
// on the element clicked (the item actions on a card), and nothing anywhere
// else. One menu element lives for the whole document and is refilled on
// each right-click. Both windows' pages set it up.

import { readClipboardText } from "../shell.js";
import { holdFocus } from "../utils/focus.js";
import { ICONS } from "../utils/icons.js";

const TEXT_CUT = "Cut";
const TEXT_COPY = "Copy";
const TEXT_PASTE = "Paste";
const LOG_PASTE = "Could not read the clipboard:";

// How far inside the window's right and bottom edges the menu stays.
const EDGE_GAP_PX = 5;

// Fields whose text the menu can cut, copy and paste.
const TEXT_FIELDS = "input:not([type]), input[type='text'], input[type='search'], input[type='url'], textarea";

let menu = null;
// Answers the entries for a right-clicked element, or null for none.
let entriesFor = () => null;
// What each entry now shown does.
const actions = new WeakMap();
// The menu's hold on the focus while it shows.
let focusHold = null;

/** Hides the menu; the focus goes back to where the menu was opened from. */
export function hideMenu() {
  if (!menu || menu.hidden) return;
  menu.hidden = true;
  focusHold?.release();
  focusHold = null;
}

function entryNodes() {
  return [...menu.querySelectorAll(".context-menu-item:not([disabled])")];
}

// The menu takes the focus on its first entry; opened for a text field by the
// pointer it leaves the focus in the field, whose selection Cut and Copy need.
function takeFocus(opener, { keepFocus = false } = {}) {
  if (keepFocus) return;
  focusHold?.release({ restore: false });
  focusHold = holdFocus(menu, { opener, initial: entryNodes()[0] ?? null, modal: false });
}

// Arrow keys walk the entries (wrapping round), Home and End jump; Enter
// and Space are the entries' own, as buttons.
function onMenuKeyDown(event) {
  const nodes = entryNodes();
  if (nodes.length === 0) return;
  const at = nodes.indexOf(menu.ownerDocument.activeElement);
  let next = null;
  if (event.key === "ArrowDown") next = (at + 1) % nodes.length;
  else if (event.key === "ArrowUp") next = at <= 0 ? nodes.length - 1 : at - 1;
  else if (event.key === "Home") next = 0;
  else if (event.key === "End") next = nodes.length - 1;
  if (next === null) return;
  event.preventDefault();
  nodes[next].focus();
}

/** An entry that runs `action` when chosen; `danger` marks a destructive one. */
export function menuEntry(label, icon, action, { danger = false, enabled = true } = {}) {
  const node = document.createElement("button");
  node.type = "button";
  node.className = danger ? "context-menu-item danger" : "context-menu-item";
  node.setAttribute("role", "menuitem");
  node.disabled = !enabled;
  node.append(icon, label);
  actions.set(node, action);
  return node;
}

/** The thin rule between two groups of entries. */
export function menuDivider() {
  const node = document.createElement("div");
  node.className = "context-menu-divider";
  node.setAttribute("role", "separator");
  return node;
}

// Pastes the clipboard's text (read through the shell, which the page may
// always ask) where the field's selection is, as typing would.
async function pasteInto(field) {
  let text;
  try {
    text = await readClipboardText();
  } catch (error) {
    console.warn(LOG_PASTE, error);
    return;
  }
  if (typeof text !== "string" || text === "") return;
  field.focus();
  if (!runCommand(field, "insertText", text)) {
    field.setRangeText(text, field.selectionStart ?? field.value.length, field.selectionEnd ?? field.value.length, "end");
    field.dispatchEvent(new field.ownerDocument.defaultView.Event("input", { bubbles: true }));
  }
}

// The editing commands of the web view; false where one is refused or
// missing, which leaves the field as it was.
function runCommand(field, command, value) {
  const doc = field.ownerDocument;
  return typeof doc.execCommand === "function" && doc.execCommand(command, false, value);
}

function fieldEntries(field) {
  const writable = !field.readOnly && !field.disabled;
  const selected = (field.selectionEnd ?? 0) > (field.selectionStart ?? 0);
  const run = (command) => () => {
    field.focus();
    runCommand(field, command);
  };
  return [
    menuEntry(TEXT_CUT, ICONS.cut(), run("cut"), { enabled: writable && selected }),
    menuEntry(TEXT_COPY, ICONS.copy(), run("copy"), { enabled: selected }),
    menuEntry(TEXT_PASTE, ICONS.paste(), () => pasteInto(field), { enabled: writable }),
  ];
}

// The top-left corner at the pointer, moved left and up where the menu
// would pass the window's right or bottom edge. A menu asked for from the
// keyboard has no pointer: it opens at the element's lower left corner.
function place(event, element) {
  let [x, y] = [event.clientX, event.clientY];
  if (x === 0 && y === 0) {
    const box = element.getBoundingClientRect();
    [x, y] = [box.left, box.bottom];
  }
  menu.hidden = false;
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  const { width, height } = menu.getBoundingClientRect();
  if (x + width > window.innerWidth) menu.style.left = `${window.innerWidth - width - EDGE_GAP_PX}px`;
  if (y + height > window.innerHeight) menu.style.top = `${window.innerHeight - height - EDGE_GAP_PX}px`;
}

// Opened from the keyboard: the menu key or Shift+F10, on the focused element.
function fromKeyboard(event) {
  return (event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) && !event.ctrlKey && !event.altKey && !event.metaKey;
}

function onContextMenu(event, { keyboard = false } = {}) {
  event.preventDefault();
  const target = event.target;
  const element = typeof target?.closest === "function" ? target : target?.parentElement;
  if (!element || menu.contains(element)) return;
  const field = element.closest(TEXT_FIELDS);
  if (field) {
    if (field.ownerDocument.activeElement !== field) field.focus();
    menu.replaceChildren(...fieldEntries(field));
    place(keyboard ? { clientX: 0, clientY: 0 } : event, field);
    takeFocus(field, { keepFocus: !keyboard });
    return;
  }
  const found = entriesFor(element);
  if (!found) {
    hideMenu();
    return;
  }
  menu.replaceChildren(...found.entries);
  place(keyboard ? { clientX: 0, clientY: 0 } : event, found.element);
  takeFocus(element);
}

function onMenuClick(event) {
  const chosen = typeof event.target?.closest === "function" ? event.target.closest(".context-menu-item") : null;
  if (!chosen || chosen.disabled) return;
  hideMenu();
  actions.get(chosen)?.();
}

/**
 * Creates the menu at the end of the document's body and takes over every
 * right-click inside `root` (a document or an element). `entries(element)`
 * answers, for a right-clicked element that is not a text field, { element,
 * entries } (the element the menu belongs to and its entries) or null for
 * no menu. Only the first call does anything.
 */
export function initMenu(root, { entries = () => null } = {}) {
  if (menu || !root) return;
  const doc = root.ownerDocument ?? root;
  entriesFor = entries;
  menu = doc.createElement("div");
  menu.id = "context-menu";
  menu.className = "context-menu";
  menu.setAttribute("role", "menu");
  menu.hidden = true;
  doc.body.append(menu);
  // A press on the menu keeps the focus, and a field its selection, where
  // they were: Cut, Copy and Paste act on them.
  menu.addEventListener("mousedown", (event) => event.preventDefault());
  menu.addEventListener("click", onMenuClick);
  doc.addEventListener("click", hideMenu);
  menu.addEventListener("keydown", onMenuKeyDown);
  doc.addEventListener("keydown", (event) => {
    if (event.key === "Escape") hideMenu();
    else if (fromKeyboard(event) && !event.repeat) {
      const focused = doc.activeElement;
      if (!focused || focused === doc.body || menu.contains(focused) || !root.contains(focused)) return;
      onContextMenu({ target: focused, preventDefault: () => event.preventDefault() }, { keyboard: true });
    }
  });
  doc.defaultView?.addEventListener("blur", hideMenu);
  root.addEventListener("contextmenu", onContextMenu);
}
