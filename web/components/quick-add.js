// The quick-add dialog `quick-add-modal`: the user picks what kind of thing
// to put away, types it (or picks a file or folder), and the schedule sheet
// takes over with that one pending item.
//
// The frame (app.js) opens it from the sidebar's add button, Ctrl+N and
// Ctrl+Shift+L, and closes it on Escape. The command palette and the Inbox's
// empty state open it too, and Upcoming's empty state through the sidebar's
// button. `initQuickAdd` wires only the dialog's own controls. Nothing is
// kept between openings.

import { detectItemType, getFileMetadata, pickFile, pickFolder } from "../api.js";
import { store } from "../store.js";
import { onBackdropClick } from "../utils/dom.js";
import { lastPathSegment } from "../utils/file-utils.js";
import { showScheduleSheet } from "./schedule-sheet.js";

const TEXT_TASK_PLACEHOLDER = "What do you need to do?";
const TEXT_LINK_PLACEHOLDER = "Paste a URL...";
const TEXT_NOTE_PLACEHOLDER = "Write a quick note...";
const TEXT_STACK_PLACEHOLDER = "Name for your new stack...";

// The kinds that are typed in, by button: the item type they store and the
// field's prompt. File and Folder open a picker instead.
const TYPED_KINDS = new Map([
  ["qa-task", { kind: "task", placeholder: TEXT_TASK_PLACEHOLDER }],
  ["qa-link", { kind: "url", placeholder: TEXT_LINK_PLACEHOLDER }],
  ["qa-note", { kind: "note", placeholder: TEXT_NOTE_PLACEHOLDER }],
  ["qa-stack", { kind: "stack", placeholder: TEXT_STACK_PLACEHOLDER }],
]);

const byId = (id) => document.getElementById(id);

// The kind whose text is being typed, or null while the grid shows.
let chosenKind = null;

function showGrid() {
  chosenKind = null;
  const grid = byId("qa-grid");
  if (grid) grid.hidden = false;
  const area = byId("qa-input-area");
  if (area) area.hidden = true;
  const field = byId("qa-input");
  if (field) {
    field.value = "";
    field.placeholder = "";
  }
}

/** Opens the dialog reset to its choice of kind. */
export function openQuickAdd() {
  const overlay = byId("quick-add-modal");
  if (!overlay) return;
  showGrid();
  overlay.hidden = false;
  byId("qa-task")?.focus();
}

/** Closes the dialog, discarding what was typed. */
export function closeQuickAdd() {
  const overlay = byId("quick-add-modal");
  if (overlay) overlay.hidden = true;
  showGrid();
}

function chooseTypedKind(buttonId) {
  const { kind, placeholder } = TYPED_KINDS.get(buttonId);
  chosenKind = kind;
  byId("qa-grid").hidden = true;
  byId("qa-input-area").hidden = false;
  const field = byId("qa-input");
  field.placeholder = placeholder;
  field.value = "";
  field.focus();
}

function putAway(pending) {
  store.set("pendingItems", [pending]);
  showScheduleSheet();
}

function submitTypedText() {
  if (!chosenKind) return;
  const text = byId("qa-input").value.trim();
  if (!text) return;
  const kind = chosenKind;
  closeQuickAdd();
  // A typed link is kept as typed: it is not sent for type detection.
  const isLink = kind === "url";
  putAway({ title: text, item_type: kind, category: isLink ? "read" : "do", source_path: isLink ? text : "" });
}

/**
 * Asks for a file and answers the pending item for it, or null when the
 * picker is cancelled; rejects when the picker, the measuring or the typing
 * fails. A picked file is typed by the native side like a dropped one, but
 * it carries no file facts and is not checked for duplicates.
 */
export async function pendingFromPickedFile() {
  const path = await pickFile();
  if (!path) return null;
  const facts = await getFileMetadata(path);
  const guess = await detectItemType(path);
  return {
    title: facts?.file_name || lastPathSegment(path),
    item_type: guess?.item_type,
    category: guess?.category,
    source_path: path,
  };
}

async function captureFile() {
  closeQuickAdd();
  let pending;
  try {
    pending = await pendingFromPickedFile();
  } catch (error) {
    console.error("Quick add: could not take the picked file:", error);
    return;
  }
  if (pending) putAway(pending);
}

async function captureFolder() {
  closeQuickAdd();
  let path;
  try {
    path = await pickFolder();
  } catch (error) {
    // Not shown to the user: the picker itself is the feedback.
    console.error("Quick add: the folder picker failed:", error);
    return;
  }
  if (!path) return;
  putAway({ title: lastPathSegment(path) || path, item_type: "folder", category: "files", source_path: path });
}

let wired = false;

/** Wires the dialog's kind buttons, field and overlay; once, at start-up. */
export function initQuickAdd() {
  const overlay = byId("quick-add-modal");
  if (wired || !overlay) return;
  wired = true;

  for (const buttonId of TYPED_KINDS.keys()) {
    byId(buttonId)?.addEventListener("click", () => chooseTypedKind(buttonId));
  }
  byId("qa-file")?.addEventListener("click", () => {
    captureFile();
  });
  byId("qa-folder")?.addEventListener("click", () => {
    captureFolder();
  });
  byId("qa-back")?.addEventListener("click", () => showGrid());
  byId("qa-next")?.addEventListener("click", () => submitTypedText());
  byId("qa-input")?.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.isComposing) return;
    event.preventDefault();
    submitTypedText();
  });
  // Letting go over the backdrop after selecting text keeps what was typed.
  onBackdropClick(overlay, () => closeQuickAdd());
}
