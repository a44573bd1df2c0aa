// The detail drawer on the right, where an item's title and note are edited.
// It remembers the Item object it was opened on and never re-reads it: every
// refresh of the view closes it, so a save never leaves it on stale data.

import { openItem, updateItem } from "../api.js";
import { appState } from "../state.js";
import { showToast } from "./toast.js";

const TEXT_DETAILS = "Details";
const TEXT_NO_SOURCE = "None";
const TEXT_SAVED = "Changes saved";
const TEXT_SAVE_FAILED = "Failed to save changes";

let current = null;

const byId = (id) => document.getElementById(id);

function setValue(id, value) {
  const field = byId(id);
  if (field) field.value = value;
}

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
  const panel = byId("inspector-panel");
  if (!panel || !item) return;
  current = item;
  panel.classList.add("open");
  setValue("inspector-item-title", item.title ?? "");
  setValue("inspector-note", item.note ?? "");
  setValue("inspector-path", item.source_path || TEXT_NO_SOURCE);
  const title = byId("drawer-title");
  if (title) title.textContent = item.title || TEXT_DETAILS;
}

/** Closes the drawer, forgets its item and unmarks the card it was opened from. */
export function closeInspector() {
  current = null;
  byId("inspector-panel")?.classList.remove("open");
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
    title: (byId("inspector-item-title")?.value ?? "").trim(),
    note: (byId("inspector-note")?.value ?? "").trim(),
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
  appState.emit("items-changed");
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

let wired = false;

/** Wires the drawer's buttons and Escape; runs once, when the document is ready. */
export function initInspector() {
  if (wired || typeof document === "undefined") return;
  wired = true;
  document.addEventListener("click", onClick);
  document.addEventListener("keydown", onKeyDown);
}

if (typeof document !== "undefined") {
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", initInspector, { once: true });
  else initInspector();
}
