// The detail drawer on the right, where an item's title and note are edited.
// It remembers the Item object it was opened on and never re-reads it: every
// refresh of the view closes it, so a save never leaves it on stale data.
//
// The document loads this module on its own, and the module sets the drawer
// up once, on the document's `inspector-panel`. `initInspector` takes any
// such element, so that a drawer can be set up on a page of its own.

import { openItem, updateItem } from "../api.js";
import { announceItemsChanged, appState } from "../state.js";
import { showToast } from "./toast.js";

const TEXT_DETAILS = "Details";
const TEXT_NO_SOURCE = "None";
const TEXT_SAVED = "Changes saved";
const TEXT_SAVE_FAILED = "Failed to save changes";

// The drawer set up by initInspector: its element, its parts and the bus.
let drawer = null;
let current = null;

// Unmarks the card the drawer was opened from, when the drawer moves on.
function clearActiveCard() {
  for (const card of document.querySelectorAll(".item-card.inspector-active")) {
    card.classList.remove("inspector-active");
  }
}

/**
 * Opens the drawer on an item, filling its fields from that object. The card
 * it was last opened from is no longer its card; a caller opening it from a
 * card marks that card afterwards.
 */
export function openInspector(item) {
  clearActiveCard();
  if (!drawer || !item) return;
  current = item;
  drawer.root.classList.add("open");
  drawer.title.value = item.title ?? "";
  drawer.note.value = item.note ?? "";
  drawer.path.value = item.source_path || TEXT_NO_SOURCE;
  drawer.heading.textContent = item.title || TEXT_DETAILS;
}

/** Closes the drawer, forgets its item and unmarks the card it was opened from. */
export function closeInspector() {
  current = null;
  drawer?.root.classList.remove("open");
  clearActiveCard();
}

// Unlike a card's Open, a missing file is not offered for relocation here.
function openCurrentSource() {
  const source = current?.source_path;
  if (!source) return;
  openItem(source).catch((reason) => showToast(String(reason), "error"));
}

async function saveCurrent() {
  const item = current;
  if (!item) return;
  // Empty texts are sent as they are: an update's null would keep the
  // stored value instead of clearing it.
  const update = {
    id: item.id,
    title: drawer.title.value.trim(),
    note: drawer.note.value.trim(),
    priority: item.priority ?? 0,
    tags: item.tags ?? null,
  };
  try {
    await updateItem(update);
  } catch (error) {
    console.error("Saving the item failed:", error);
    showToast(TEXT_SAVE_FAILED, "error");
    return;
  }
  showToast(TEXT_SAVED, "success");
  // The shell redraws the view, which closes the drawer.
  announceItemsChanged(drawer.bus);
}

function onClick(event) {
  const target = event.target;
  if (typeof target?.closest !== "function") return;
  if (target.closest("#inspector-close")) closeInspector();
  else if (target.closest("#inspector-open-action")) openCurrentSource();
  else if (target.closest("#inspector-save")) saveCurrent();
}

// Escape closes the drawer wherever the focus is, discarding any edits.
function onKeyDown(event) {
  if (event.key === "Escape") closeInspector();
}

/**
 * Sets the drawer up on `root` (an element holding the drawer's heading,
 * fields and buttons) and wires its buttons and Escape; `bus` hears of saved
 * changes. Only the first call does anything.
 */
export function initInspector(root, { bus }) {
  if (drawer || !root) return;
  const part = (id) => root.querySelector(`#${id}`);
  drawer = {
    root,
    bus,
    heading: part("drawer-title"),
    title: part("inspector-item-title"),
    note: part("inspector-note"),
    path: part("inspector-path"),
  };
  root.addEventListener("click", onClick);
  root.ownerDocument.addEventListener("keydown", onKeyDown);
}

if (typeof document !== "undefined") {
  const start = () => initInspector(document.getElementById("inspector-panel"), { bus: appState });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
