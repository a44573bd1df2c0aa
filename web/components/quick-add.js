// The quick-add dialog `quick-add-modal`: the user picks what kind of thing
// to put away, types it (or picks a file or folder), and the schedule sheet
// takes over with that one pending item.
//
// The frame (app.js) opens it from the sidebar's add button, Ctrl+N and
// Ctrl+Shift+L, and closes it on Escape. The command palette and the Inbox's
// empty state open it too, and Upcoming's empty state through the sidebar's
// button. `initQuickAdd` takes the dialog's overlay and the store, and wires
// only the dialog's own controls. Nothing is kept between openings.

import { detectItemType, getFileMetadata, pickFile, pickFolder } from "../api.js";
import { onBackdropClick } from "../utils/dom.js";
import { holdFocus } from "../utils/focus.js";
import { lastPathSegment } from "../utils/file-utils.js";
import { savePendingAt, showScheduleSheet } from "./schedule-sheet.js";

const TEXT_TASK_PLACEHOLDER = "What do you need to do?";
const TEXT_LINK_PLACEHOLDER = "Paste a URL...";
const TEXT_NOTE_PLACEHOLDER = "Write a quick note...";
const TEXT_STACK_PLACEHOLDER = "Name for your new stack...";
const TEXT_CHIP_FAILED = "Failed to load the time chip:";

// The kinds that are typed in, by button: the item type they store and the
// field's prompt. File and Folder open a picker instead.
const TYPED_KINDS = new Map([
  ["qa-task", { kind: "task", placeholder: TEXT_TASK_PLACEHOLDER }],
  ["qa-link", { kind: "url", placeholder: TEXT_LINK_PLACEHOLDER }],
  ["qa-note", { kind: "note", placeholder: TEXT_NOTE_PLACEHOLDER }],
  ["qa-stack", { kind: "stack", placeholder: TEXT_STACK_PLACEHOLDER }],
]);

// The dialog set up by initQuickAdd: its overlay, its parts and the store.
let dialog = null;

// The kind whose text is being typed, or null while the grid shows.
let chosenKind = null;

// The time chip, with the phrases it reads, loads at the first opening: many
// sessions never open the dialog. What was typed meanwhile is read at once.
// Should it fail to load, the dialog goes on without it.
function loadTimeChip() {
  dialog.chipLoading ??= import("./time-chip.js").then(
    ({ attachTimeChip }) => {
      dialog.timeChip = attachTimeChip(dialog.field, dialog.chip);
      dialog.timeChip.update();
    },
    (error) => {
      console.error(TEXT_CHIP_FAILED, error);
      dialog.chip = null;
    },
  );
  return dialog.chipLoading;
}

function showGrid() {
  chosenKind = null;
  dialog.grid.hidden = false;
  dialog.inputArea.hidden = true;
  dialog.field.value = "";
  dialog.field.placeholder = "";
  dialog.timeChip?.reset();
}

/**
 * Opens the dialog reset to its choice of kind, or, given the button id of a
 * kind (`qa-task`, `qa-file`...), as if that kind had been chosen.
 */
export function openQuickAdd(kindButton = null) {
  if (!dialog) return;
  if (dialog.chip) loadTimeChip();
  showGrid();
  dialog.overlay.hidden = false;
  dialog.focus?.release({ restore: false });
  dialog.focus = holdFocus(dialog.overlay.querySelector(".modal") ?? dialog.overlay, { initial: dialog.part("qa-task") });
  if (kindButton) dialog.part(kindButton)?.click();
}

/** Closes the dialog, discarding what was typed. */
export function closeQuickAdd() {
  if (!dialog) return;
  dialog.overlay.hidden = true;
  showGrid();
  dialog.focus?.release();
  dialog.focus = null;
}

/** Whether the dialog is showing. */
export function isQuickAddOpen() {
  return dialog?.overlay.hidden === false;
}

function chooseTypedKind(buttonId) {
  const { kind, placeholder } = TYPED_KINDS.get(buttonId);
  chosenKind = kind;
  dialog.grid.hidden = true;
  dialog.inputArea.hidden = false;
  const { field } = dialog;
  field.placeholder = placeholder;
  // Named by its kind: the prompt alone goes once text is typed.
  field.setAttribute("aria-label", dialog.part(buttonId)?.textContent.trim() || placeholder);
  field.value = "";
  dialog.timeChip?.reset();
  field.focus();
}

function putAway(pending) {
  dialog.store.set("pendingItems", [pending]);
  showScheduleSheet();
}

// A time typed at the end of the text is the item's time: it is added at
// once, without the schedule sheet, and the title keeps the rest.
function submitTypedText() {
  if (!chosenKind) return;
  const text = dialog.field.value.trim();
  if (!text) return;
  // The chip reads the time; a line sent before it has loaded waits for it.
  if (dialog.chip && !dialog.timeChip) {
    loadTimeChip().then(() => submitTypedText());
    return;
  }
  const phrase = dialog.timeChip?.current() ?? null;
  const title = phrase ? phrase.title : text;
  const kind = chosenKind;
  closeQuickAdd();
  // A typed link is kept as typed: it is not sent for type detection.
  const isLink = kind === "url";
  const pending = { title, item_type: kind, category: isLink ? "read" : "do", source_path: isLink ? title : "" };
  if (!phrase) {
    putAway(pending);
    return;
  }
  dialog.store.set("pendingItems", [pending]);
  savePendingAt(phrase.moment);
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

/**
 * Sets the dialog up on `overlay` (the dialog's overlay with its kind
 * buttons, field and buttons) and wires them and the backdrop; a chosen
 * item is put into `store` for the schedule sheet. Only the first call does
 * anything.
 */
export function initQuickAdd(overlay, { store }) {
  if (dialog || !overlay) return;
  const part = (id) => overlay.querySelector(`#${id}`);
  dialog = { overlay, store, part, grid: part("qa-grid"), inputArea: part("qa-input-area"), field: part("qa-input") };
  dialog.chip = part("qa-time-chip");

  for (const buttonId of TYPED_KINDS.keys()) {
    part(buttonId)?.addEventListener("click", () => chooseTypedKind(buttonId));
  }
  part("qa-file")?.addEventListener("click", () => {
    captureFile();
  });
  part("qa-folder")?.addEventListener("click", () => {
    captureFolder();
  });
  part("qa-back")?.addEventListener("click", () => showGrid());
  part("qa-next")?.addEventListener("click", () => submitTypedText());
  dialog.field.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.isComposing) return;
    event.preventDefault();
    submitTypedText();
  });
  // Letting go over the backdrop after selecting text keeps what was typed.
  onBackdropClick(overlay, () => closeQuickAdd());
}
