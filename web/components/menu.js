// The program's own menu on a right-click, in place of the web view's, which
// never opens: Cut, Copy and Paste in a text field, what the page asks for
// on the element clicked (the item actions on a card), and nothing anywhere
// else. One menu element lives for the whole document and is refilled on
// each right-click. Both windows' pages set it up.

import { readClipboardText } from "../shell.js";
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

/** Hides the menu. */
export function hideMenu() {
  if (menu) menu.hidden = true;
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

function onContextMenu(event) {
  event.preventDefault();
  const target = event.target;
  const element = typeof target?.closest === "function" ? target : target?.parentElement;
  if (!element || menu.contains(element)) return;
  const field = element.closest(TEXT_FIELDS);
  if (field) {
    if (field.ownerDocument.activeElement !== field) field.focus();
    menu.replaceChildren(...fieldEntries(field));
    place(event, field);
    return;
  }
  const found = entriesFor(element);
  if (!found) {
    hideMenu();
    return;
  }
  menu.replaceChildren(...found.entries);
  place(event, found.element);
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
  doc.addEventListener("keydown", (event) => {
    if (event.key === "Escape") hideMenu();
  });
  doc.defaultView?.addEventListener("blur", hideMenu);
  root.addEventListener("contextmenu", onContextMenu);
}
