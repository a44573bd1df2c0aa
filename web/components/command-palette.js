// The command palette: a keyboard-first box over the main window that finds
// items by text and runs every command of the program: each view, a new item
// of each kind, the themes and the data actions. Typed text finds commands
// (by the beginnings of their words) and items (the back end's search) in one
// list; an item found shows where it stands, and can be marked done, snoozed
// or opened from the field without the drawer.
//
// The document loads this module on its own and the module sets itself up
// once, on the document's `command-palette-modal` and the top bar's search
// button; `initCommandPalette` takes any such overlay, so that a palette can
// be set up on a page of its own. The palette owns Ctrl+K / Meta+K and the
// search button; the frame (app.js) opens it for Ctrl+F through
// `openCommandPalette`.
//
// Every opening and every change of the field takes a number. An answer
// (search results or the recent items) that comes back under an older number
// is dropped, so a slow answer for "ab" never replaces the list for "abc".
// Enter pressed while the search for the field's text is on its way waits for
// that answer: it never runs an entry of the list the text has replaced.

import { getItems, openItem, restoreItem, searchItems } from "../api.js";
import { goToView } from "../navigation.js";
import { announceItemsChanged } from "../state.js";
import { formatRelativeDate } from "../utils/date-utils.js";
import { el, onBackdropClick } from "../utils/dom.js";
import { holdFocus } from "../utils/focus.js";
import { typeName } from "../utils/file-utils.js";
import { windowList } from "../utils/windowed-list.js";
import { openInspector } from "./inspector.js";
import { markItemDone } from "./item-list.js";
import { openQuickAdd } from "./quick-add.js";
import { putAwayPending } from "./schedule-sheet.js";
import {
  chooseThemeFromOutside,
  clearDoneFromOutside,
  exportFromOutside,
  importFromOutside,
  openDataFolderFromOutside,
} from "./settings-panel.js";
import { openShortcutOverlay } from "./shortcuts.js";
import { showSnoozeSheet } from "./snooze-sheet.js";
import { attachTimeChip } from "./time-chip.js";
import { showToast } from "./toast.js";

const TEXT_QUICK_ACTIONS = "QUICK ACTIONS";
const TEXT_RECENT = "RECENT";
const TEXT_COMMANDS = "COMMANDS";
const TEXT_ITEMS = "ITEMS";
const TEXT_NO_RESULTS = "No results";
const TEXT_SEARCH_FAILED = "Search failed:";
const TEXT_STATE_DONE = "Done";
const TEXT_STATE_SOMEDAY = "Someday";
const TEXT_STATE_INBOX = "Inbox";
const TEXT_ITEM_KEYS = "Enter open · Ctrl+D done · Ctrl+S snooze · Ctrl+O open file or link";
const TEXT_DONE_ITEM_KEYS = "Enter open · Ctrl+D restore · Ctrl+O open file or link";

const TEXT_ADD = (title) => `Add “${title}”`;
const TEXT_ADD_ASKS = "Choose when...";

const RECENT_COUNT = 3;
// A row's height before it is measured.
const ROW_ESTIMATE_PX = 40;
const FOCUS_DELAY_MS = 50;
const VIEW_PREFIX = "view-";

// Both ways of adding go through the sidebar's button, which opens the
// quick-add dialog.
function openQuickAddDialog() {
  document.getElementById("sidebar-add-btn")?.click();
}

const VIEW_ICON = "→";
const NEW_ICON = "+";
const THEME_ICON = "◐";
const DATA_ICON = "⇅";

/**
 * The commands of the default list, in the order listed. An id beginning
 * with "view-" navigates to the view named by the rest of it; the others
 * carry `run`.
 */
export const QUICK_ACTIONS = Object.freeze([
  { id: "cmd-add", title: "Add something", shortcut: "Ctrl+N", icon: "+", run: openQuickAddDialog },
  { id: "cmd-quick", title: "Quick Capture", shortcut: "Ctrl+Shift+L", icon: "⌘", run: openQuickAddDialog },
  { id: "view-today", title: "Go to Today", shortcut: "G T", icon: VIEW_ICON },
  { id: "view-someday", title: "Open Someday", shortcut: "G S", icon: VIEW_ICON },
]);

/**
 * Every other command: the rest of the views, a new item of each kind, the
 * themes and the data actions. They follow the recent items in the default
 * list, and typed text finds them with the items.
 */
export const MORE_COMMANDS = Object.freeze([
  { id: "view-home", title: "Go to Home", shortcut: "G H", icon: VIEW_ICON },
  { id: "view-inbox", title: "Go to Inbox", shortcut: "G I", icon: VIEW_ICON },
  { id: "view-upcoming", title: "Go to Upcoming", shortcut: "G U", icon: VIEW_ICON },
  { id: "view-all", title: "Go to All Items", shortcut: "G A", icon: VIEW_ICON },
  { id: "view-history", title: "Go to History", shortcut: "G Y", icon: VIEW_ICON },
  { id: "view-settings", title: "Open Settings", shortcut: "G P", icon: VIEW_ICON },
  { id: "new-task", title: "New Task", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-task") },
  { id: "new-file", title: "New File...", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-file") },
  { id: "new-folder", title: "New Folder...", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-folder") },
  { id: "new-link", title: "New Link", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-link") },
  { id: "new-note", title: "New Note", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-note") },
  { id: "new-stack", title: "New Stack", shortcut: null, icon: NEW_ICON, run: () => openQuickAdd("qa-stack") },
  { id: "theme-light", title: "Light Theme", shortcut: null, icon: THEME_ICON, run: () => chooseThemeFromOutside("light") },
  { id: "theme-dark", title: "Dark Theme", shortcut: null, icon: THEME_ICON, run: () => chooseThemeFromOutside("dark") },
  { id: "theme-system", title: "System Theme", shortcut: null, icon: THEME_ICON, run: () => chooseThemeFromOutside("system") },
  { id: "data-export", title: "Export Backup...", shortcut: null, icon: DATA_ICON, run: exportFromOutside },
  { id: "data-import", title: "Import Backup...", shortcut: null, icon: DATA_ICON, run: importFromOutside },
  { id: "data-folder", title: "Open Data Location", shortcut: null, icon: DATA_ICON, run: openDataFolderFromOutside },
  { id: "data-clear", title: "Clear Completed Items...", shortcut: null, icon: DATA_ICON, run: clearDoneFromOutside },
  { id: "show-shortcuts", title: "Keyboard Shortcuts", shortcut: "?", icon: "?", run: openShortcutOverlay },
]);

const ALL_COMMANDS = [...QUICK_ACTIONS, ...MORE_COMMANDS];

// A command matches when every typed word begins one of the words of its
// title, as item search matches the last word: "go up", "dark", "new li".
function wordsOf(text) {
  return text.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(Boolean);
}

/** The commands whose title the typed `query` (already lower case) matches, in their order. */
export function matchingCommands(query) {
  const typed = wordsOf(query);
  if (typed.length === 0) return [];
  return ALL_COMMANDS.filter((action) => {
    const words = wordsOf(action.title);
    return typed.every((part) => words.some((word) => word.startsWith(part)));
  });
}

// ---- State ---------------------------------------------------------------------

// The list shown: headings ({ heading }), commands ({ action }) and items
// ({ item }). The selection counts commands and items only.
let entries = [];
let selection = 0;
let ticket = 0;
// The ticket whose search has not been answered yet, and the ticket under
// which Enter was pressed meanwhile; null for none.
let searching = null;
let enterWaiting = null;
let focusTimer = null;
// Where the pointer last moved over the list: a move reported without the
// pointer moving (the list scrolled or redrawn under it) selects nothing.
let lastPointer = null;

// The palette set up by initCommandPalette: its overlay, field and list.
let palette = null;

function isOpen() {
  return Boolean(palette) && !palette.overlay.hidden;
}

function selectableEntries() {
  return entries.filter((entry) => !entry.heading);
}

// The default list without its recent items: what shows while they are read,
// and all that shows when they cannot be. The other commands follow them.
function commandEntries(recent = []) {
  return [
    { heading: TEXT_QUICK_ACTIONS },
    ...QUICK_ACTIONS.map((action) => ({ action })),
    { heading: TEXT_RECENT },
    ...recent,
    { heading: TEXT_COMMANDS },
    ...MORE_COMMANDS.map((action) => ({ action })),
  ];
}

function itemEntries(items) {
  return (Array.isArray(items) ? items : []).map((item) => ({ item }));
}

// "add" and a line puts that line away from the field: the line after the
// word, and where it begins in the field's text; null for other texts.
function addedText(value) {
  const match = /^\s*add\s+/i.exec(value);
  if (!match || value.slice(match[0].length).trim() === "") return null;
  return { text: value.slice(match[0].length), offset: match[0].length };
}

// The search list: the commands the text names, the line to add when the
// text asks for it, then the items found. A command named in full ("add
// some" for "Add something") stays first.
function searchEntries(query, items) {
  const adding = palette && addedText(palette.input.value) ? [{ add: true }] : [];
  const commands = matchingCommands(query).map((action) => ({ action }));
  const found = itemEntries(items);
  if (commands.length === 0) return [...adding, ...found];
  return [{ heading: TEXT_COMMANDS }, ...commands, ...adding, ...(found.length > 0 ? [{ heading: TEXT_ITEMS }, ...found] : [])];
}

// ---- Drawing -------------------------------------------------------------------

// What Enter would add and when it comes back, as the field's chip reads it.
function addRow() {
  const phrase = palette.timeChip?.current() ?? null;
  const { text } = addedText(palette.input.value);
  const title = phrase ? phrase.title : text.trim();
  const when = phrase ? palette.timeChip.wording() : TEXT_ADD_ASKS;
  return el("div", "cp-row cp-command cp-add", el("span", "cp-icon", NEW_ICON), el("span", "cp-title", TEXT_ADD(title)), el("span", "cp-hint", when));
}

function commandRow(action) {
  const row = el("div", "cp-row cp-command", el("span", "cp-icon", action.icon), el("span", "cp-title", action.title));
  if (action.shortcut) row.append(el("span", "cp-hint", action.shortcut));
  return row;
}

// Where an item stands: done, when it comes back, Someday, or waiting in the Inbox.
export function itemState(item) {
  if (item.status === "done") return TEXT_STATE_DONE;
  const comesBack = item.snoozed_until || item.scheduled_at;
  if (comesBack) return formatRelativeDate(comesBack);
  if (item.status === "someday" || item.category === "someday") return TEXT_STATE_SOMEDAY;
  return TEXT_STATE_INBOX;
}

function itemRow(item) {
  const title = el("span", "cp-title", item.title ?? "");
  // Each title runs in its own direction, as on the cards.
  title.dir = "auto";
  const row = el("div", "cp-row cp-item", title);
  row.append(el("span", "cp-when", itemState(item)));
  if (item.item_type) row.append(el("span", "cp-type", typeName(String(item.item_type)).toUpperCase()));
  if (item.status === "done") row.classList.add("cp-done");
  // Read as one phrase rather than the three texts run together.
  row.setAttribute("aria-label", [item.title ?? "", typeName(String(item.item_type ?? "")), itemState(item)].filter(Boolean).join(", "));
  return row;
}

// The entries the list was last drawn for, and where each selectable entry
// lies among them.
let drawnFor = null;
let positions = [];

// What tells entries apart, for the heights the list keeps.
function entryKey(entry) {
  if (entry.heading) return `heading:${entry.heading}`;
  if (entry.add) return "add";
  return entry.action ? `command:${entry.action.id}` : `item:${entry.item.id}`;
}

// One row of the list; `index` counts the selectable entries, of `size`.
function drawEntry(entry, index, size) {
  if (entry.heading) return el("div", "cp-heading", entry.heading);
  const row = entry.add ? addRow() : entry.action ? commandRow(entry.action) : itemRow(entry.item);
  row.id = `cp-entry-${index}`;
  row.dataset.index = String(index);
  row.setAttribute("role", "option");
  // Headings lie between the options; each is told its place among them all.
  row.setAttribute("aria-setsize", String(size));
  row.setAttribute("aria-posinset", String(index + 1));
  markSelected(row, index === selection);
  return row;
}

function markSelected(row, selected) {
  row.setAttribute("aria-selected", String(selected));
  row.classList.toggle("selected", selected);
}

// The list draws only the rows on screen and near it: a search may find
// thousands of items.
function draw() {
  if (!palette) return;
  const { list, input } = palette;
  if (entries.length === 0) {
    list.windowed?.stop();
    drawnFor = null;
    list.replaceChildren(el("div", "cp-empty", TEXT_NO_RESULTS));
    input.removeAttribute("aria-activedescendant");
    showItemKeys(null);
    return;
  }
  if (drawnFor !== entries) {
    drawnFor = entries;
    positions = [];
    entries.forEach((entry, at) => {
      if (!entry.heading) positions.push(at);
    });
    const indexAt = new Map(positions.map((at, index) => [at, index]));
    const size = positions.length;
    list.replaceChildren();
    windowList(list, {
      sections: [{ body: list, items: entries }],
      draw: (entry, at) => drawEntry(entry, indexAt.get(at), size),
      keyOf: entryKey,
      name: "palette",
      walk: false,
      scroller: list,
      estimate: ROW_ESTIMATE_PX,
    });
  }
  for (const row of list.querySelectorAll(".cp-row[data-index]")) markSelected(row, Number(row.dataset.index) === selection);
  const at = positions[selection];
  if (at === undefined) {
    input.removeAttribute("aria-activedescendant");
  } else {
    list.windowed.reveal(at);
    input.setAttribute("aria-activedescendant", `cp-entry-${selection}`);
  }
  showItemKeys(selectableEntries()[selection]?.item ?? null);
}

// Under the list, the keys that act on the item selected.
function showItemKeys(item) {
  const { keys } = palette;
  if (!keys) return;
  keys.hidden = item === null;
  keys.textContent = item?.status === "done" ? TEXT_DONE_ITEM_KEYS : item ? TEXT_ITEM_KEYS : "";
}

function showEntries(next) {
  entries = next;
  // A shorter list keeps the selection on an entry that exists.
  const selectable = entries.filter((entry) => !entry.heading).length;
  selection = Math.max(0, Math.min(selection, selectable - 1));
  draw();
}

// ---- Reading -------------------------------------------------------------------

// The default list with the most recently updated items (done ones too). A
// failed read rejects, for the page's global handler to report; the list then
// keeps the headings and the commands.
async function showRecentItems(asked) {
  let items;
  try {
    items = await getItems("all", { limit: RECENT_COUNT });
  } catch (error) {
    if (asked !== ticket) return;
    throw error;
  }
  if (asked !== ticket) return;
  showEntries(commandEntries(itemEntries(items).slice(0, RECENT_COUNT)));
}

// A failed search is only logged, and shows as no results: the list never
// keeps entries of an older text, and an Enter that waited for it runs nothing.
async function showSearchResults(query, asked) {
  searching = asked;
  let items;
  try {
    items = await searchItems(query);
  } catch (error) {
    console.error(TEXT_SEARCH_FAILED, error);
    if (asked !== ticket) return;
    searching = null;
    if (enterWaiting === asked) enterWaiting = null;
    showEntries(searchEntries(query, []));
    return;
  }
  if (asked !== ticket) return;
  searching = null;
  showEntries(searchEntries(query, items));
  if (enterWaiting === asked) {
    enterWaiting = null;
    runEntry(selectableEntries()[0]);
  }
}

// ---- Opening and closing ---------------------------------------------------------

/**
 * Shows the palette with an empty field and the default list; opening it
 * again while it is open starts afresh. Rejects when the recent items cannot
 * be read, which callers leave to the page's global handler.
 */
export async function openCommandPalette() {
  if (!palette) return;
  const { overlay: box, input } = palette;
  ticket += 1;
  const asked = ticket;
  box.hidden = false;
  palette.focus?.release({ restore: false });
  palette.focus = holdFocus(box.querySelector(".modal") ?? box, { initial: input });
  input.setAttribute("aria-expanded", "true");
  input.value = "";
  palette.timeChip?.reset();
  selection = 0;
  // The commands need no read: they show at once, the recent items follow.
  showEntries(commandEntries());
  clearTimeout(focusTimer);
  focusTimer = setTimeout(() => {
    focusTimer = null;
    if (isOpen()) input.focus();
  }, FOCUS_DELAY_MS);
  await showRecentItems(asked);
}

function closePalette() {
  // Answers still on their way belong to a palette no longer shown.
  ticket += 1;
  clearTimeout(focusTimer);
  focusTimer = null;
  if (!palette) return;
  palette.overlay.hidden = true;
  palette.input.setAttribute("aria-expanded", "false");
  palette.focus?.release();
  palette.focus = null;
  palette.input.blur();
}

// ---- Running an entry ------------------------------------------------------------

// The line after "add" becomes a task (a link when it is a web address) at
// the time typed at its end, or the sheet asks when.
function addFromField() {
  const phrase = palette.timeChip?.current() ?? null;
  const title = phrase ? phrase.title : addedText(palette.input.value).text.trim();
  const isLink = /^https?:\/\//i.test(title);
  const pending = { title, item_type: isLink ? "url" : "task", category: isLink ? "read" : "do", source_path: isLink ? title : "" };
  closePalette();
  putAwayPending([pending], phrase ? phrase.moment : undefined);
}

function runEntry(entry) {
  if (!entry) return;
  if (entry.add) {
    addFromField();
    return;
  }
  closePalette();
  if (entry.item) {
    openInspector(entry.item);
    return;
  }
  const { action } = entry;
  if (action.id.startsWith(VIEW_PREFIX)) goToView(action.id.slice(VIEW_PREFIX.length));
  else action.run();
}

// The item selected is acted on where it is: done (or restored) with the
// palette left open on its changed state, snoozed through the sheet (which
// takes the palette's place), or its file or address opened.
async function actOnItem(item, action) {
  if (action === "open") {
    if (!item.source_path) return;
    closePalette();
    openItem(item.source_path).catch((reason) => showToast(String(reason), "error"));
    return;
  }
  if (action === "snooze") {
    if (item.status === "done") return;
    closePalette();
    showSnoozeSheet(item.id, item.scheduled_at ? "reschedule" : "snooze");
    return;
  }
  if (item.status === "done") {
    try {
      await restoreItem(item.id);
    } catch (reason) {
      showToast(String(reason), "error");
      return;
    }
    announceItemsChanged();
  } else {
    await markItemDone(item);
  }
  // The list read again shows the item's new state, the selection kept.
  if (isOpen()) rereadList();
}

function rereadList() {
  const kept = selection;
  ticket += 1;
  const asked = ticket;
  const query = palette.input.value.trim().toLowerCase();
  selection = kept;
  if (query) showSearchResults(query, asked);
  else showRecentItems(asked).catch((error) => console.error(error));
}

const ITEM_KEYS = new Map([
  ["d", "done"],
  ["s", "snooze"],
  ["o", "open"],
]);

// ---- Events ----------------------------------------------------------------------

function moveSelection(step) {
  const last = selectableEntries().length - 1;
  selection = Math.max(0, Math.min(selection + step, last));
  draw();
  palette?.list.querySelector(".cp-row.selected")?.scrollIntoView?.({ block: "nearest" });
}

function onInput() {
  ticket += 1;
  const asked = ticket;
  selection = 0;
  const query = palette.input.value.trim().toLowerCase();
  if (query) {
    // Until the answer comes the list stays, its first entry selected.
    draw();
    showSearchResults(query, asked);
    return;
  }
  showEntries(commandEntries());
  // Left unhandled on purpose: the page's global handler reports a failed read.
  showRecentItems(asked);
}

function onFieldKeyDown(event) {
  if (event.isComposing) return;
  if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    moveSelection(event.key === "ArrowDown" ? 1 : -1);
  } else if (event.key === "Enter") {
    event.preventDefault();
    if (searching === ticket) enterWaiting = ticket;
    else runEntry(selectableEntries()[selection]);
  } else if (event.ctrlKey && !event.shiftKey && !event.altKey && ITEM_KEYS.has(event.key)) {
    const item = selectableEntries()[selection]?.item;
    if (!item) return;
    event.preventDefault();
    if (!event.repeat && searching !== ticket) actOnItem(item, ITEM_KEYS.get(event.key));
  }
}

function onDocumentKeyDown(event) {
  const key = typeof event.key === "string" ? event.key : "";
  if ((event.ctrlKey || event.metaKey) && key.toLowerCase() === "k") {
    event.preventDefault();
    // A held key is one press. A failed read is left to the page's global handler.
    if (!event.repeat) openCommandPalette();
    return;
  }
  if (key === "Escape" && isOpen()) closePalette();
}

function rowOf(event) {
  const target = event.target;
  return typeof target?.closest === "function" ? target.closest("[data-index]") : null;
}

function onPointerMove(event) {
  const position = `${event.clientX},${event.clientY}`;
  if (position === lastPointer) return;
  lastPointer = position;
  const row = rowOf(event);
  if (!row) return;
  const index = Number(row.dataset.index);
  if (index === selection) return;
  selection = index;
  draw();
}

// A row of the list an older text gave is not run while the field's own
// answer is on its way.
function onListClick(event) {
  const row = rowOf(event);
  if (row && searching !== ticket) runEntry(selectableEntries()[Number(row.dataset.index)]);
}

/**
 * Sets the palette up on `overlay` (holding the field `cp-input` and the list
 * `cp-results`) and wires the key combination, `searchButton` (when given),
 * the field and the overlay. Only the first call does anything.
 */
export function initCommandPalette(overlay, { searchButton = null } = {}) {
  const input = overlay?.querySelector("#cp-input");
  const list = overlay?.querySelector("#cp-results");
  if (palette || !input || !list) return;
  // The keys for the item selected show under the list.
  let keys = overlay.querySelector(".cp-keys");
  if (!keys) {
    keys = el("div", "cp-keys");
    keys.hidden = true;
    keys.setAttribute("aria-live", "polite");
    list.after(keys);
  }
  palette = { overlay, input, list, keys, focus: null, timeChip: null };
  const chip = overlay.querySelector("#cp-time-chip");
  if (chip) {
    palette.timeChip = attachTimeChip(input, chip, {
      active: () => addedText(input.value) !== null,
      textOf: (value) => addedText(value) ?? { text: "", offset: 0 },
    });
  }
  const doc = overlay.ownerDocument;

  doc.addEventListener("keydown", onDocumentKeyDown);
  searchButton?.addEventListener("click", () => {
    // Left unhandled on purpose, as for the key.
    openCommandPalette();
  });
  input.addEventListener("input", onInput);
  input.addEventListener("keydown", onFieldKeyDown);
  list.addEventListener("mousemove", onPointerMove);
  list.addEventListener("click", onListClick);

  // The palette lies above the other dialogs; one opened while it shows
  // (Ctrl+N from its field, files dropped on the window) would lie under it,
  // so the palette gives way.
  new window.MutationObserver((changes) => {
    const opened = changes.some(({ target }) => target !== overlay && target.classList.contains("modal-overlay") && !target.hidden);
    if (opened && isOpen()) closePalette();
  }).observe(doc.body, { subtree: true, attributes: true, attributeFilter: ["hidden"] });

  onBackdropClick(overlay, () => closePalette());
}

if (typeof document !== "undefined") {
  const start = () =>
    initCommandPalette(document.getElementById("command-palette-modal"), {
      searchButton: document.getElementById("btn-global-search"),
    });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
