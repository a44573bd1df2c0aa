// The schedule sheet `schedule-modal`: adds every one of the store's
// `pendingItems` with one chosen time (or none: Someday) and one optional
// note.
//
// A capture path (a drop, the quick-add dialog, Home's file button) stores
// the pending items and calls `showScheduleSheet`. The close button and a
// click outside the dialog drop them; Escape (app.js) only hides the sheet,
// so the same items come back when it is shown again.

import { addItem } from "../api.js";
import { appState } from "../state.js";
import { store } from "../store.js";
import { getCustomDateTime, resolveSchedule, todayDateString } from "../utils/date-utils.js";
import { onBackdropClick } from "../utils/dom.js";
import { showToast } from "./toast.js";

const TEXT_DEFAULT_TITLE = "When do you want this back?";
const TEXT_SEVERAL_TITLE = (pendingList) => `Schedule ${pendingList.length} items together?`;
const TEXT_NO_DATE = "Please select a date.";
const TEXT_SCHEDULED = "Scheduled!";
const TEXT_ADDED_SOMEDAY = "Added to Someday.";
const TEXT_SAVE_FAILED = "Failed to save item(s).";

const byId = (id) => document.getElementById(id);

function pendingList() {
  const pending = store.get("pendingItems");
  return Array.isArray(pending) ? pending : [];
}

function titleFor(pendingList) {
  if (pendingList.length > 1) return TEXT_SEVERAL_TITLE(pendingList);
  return (pendingList.length === 1 && pendingList[0].title) || TEXT_DEFAULT_TITLE;
}

function setTitle() {
  const title = byId("schedule-modal-title");
  if (title) title.textContent = titleFor(pendingList());
}

/** Shows the sheet for the current `pendingItems`; the date and time keep their last values. */
export function showScheduleSheet() {
  const overlay = byId("schedule-modal");
  if (!overlay) return;
  setTitle();
  const custom = byId("schedule-custom");
  if (custom) custom.hidden = true;
  const note = byId("schedule-note-input");
  if (note) note.value = "";
  overlay.hidden = false;
}

/** Hides the sheet and nothing else: `pendingItems` stays as it is. */
export function hideScheduleSheet() {
  const overlay = byId("schedule-modal");
  if (overlay) overlay.hidden = true;
}

function dismissSheet() {
  hideScheduleSheet();
  store.set("pendingItems", null);
}

// Missing, empty and zero file facts are all sent as "none".
function factOrNull(value) {
  return value === undefined || value === null || value === "" || value === 0 ? null : value;
}

/** The NewItem sent for one pending item; `moment` is null for Someday. */
function newItemFor(pending, moment, note) {
  return {
    title: pending.title,
    item_type: pending.item_type || "task",
    source_path: pending.source_path || null,
    note,
    category: moment === null ? "someday" : pending.category || "do",
    scheduled_at: moment,
    file_name: factOrNull(pending.file_name),
    file_extension: factOrNull(pending.file_extension),
    file_size: factOrNull(pending.file_size),
  };
}

// A second choice while one save still runs would add every item twice.
let saving = false;

async function save(moment) {
  const pending = pendingList();
  if (pending.length === 0 || saving) return;
  saving = true;
  const noteText = byId("schedule-note-input")?.value.trim() ?? "";
  const note = noteText || null;
  let added = 0;
  try {
    for (const item of pending) {
      await addItem(newItemFor(item, moment, note));
      added += 1;
    }
  } catch (error) {
    console.error("Failed to save pending items:", error);
    showToast(TEXT_SAVE_FAILED, "error");
    // What was added stays added: keep only the rest for another try, so
    // that nothing is stored twice, and show what did arrive.
    if (added > 0) {
      if (store.get("pendingItems") === pending) {
        store.set("pendingItems", pending.slice(added));
        setTitle();
      }
      appState.emit("items-changed");
    }
    return;
  } finally {
    saving = false;
  }

  // A capture that finished meanwhile stored a list of its own and showed
  // the sheet for it; that one stays.
  if (store.get("pendingItems") === pending) {
    hideScheduleSheet();
    const noteField = byId("schedule-note-input");
    if (noteField) noteField.value = "";
    const custom = byId("schedule-custom");
    if (custom) custom.hidden = true;
    store.set("pendingItems", null);
  }
  showToast(moment === null ? TEXT_ADDED_SOMEDAY : TEXT_SCHEDULED, "success");
  // The shell redraws the current view and the counts.
  appState.emit("items-changed");
}

function showCustomSection() {
  const custom = byId("schedule-custom");
  if (custom) custom.hidden = false;
  const date = byId("schedule-date");
  if (!date) return;
  date.value = todayDateString();
  date.focus();
}

// An emptied time field makes getCustomDateTime throw; the rejection is left
// to the page's global handler, which reports it, and nothing is saved.
async function saveAtCustomTime() {
  const date = byId("schedule-date")?.value ?? "";
  if (!date) {
    showToast(TEXT_NO_DATE, "error");
    return;
  }
  await save(getCustomDateTime(date, byId("schedule-time")?.value ?? ""));
}

function onClick(event) {
  const target = event.target;
  if (target.closest("#schedule-modal-close")) {
    dismissSheet();
    return;
  }
  const choice = target.closest("[data-schedule]");
  if (choice) {
    const key = choice.dataset.schedule;
    if (key === "custom") showCustomSection();
    else save(resolveSchedule(key));
    return;
  }
  if (target.closest("#schedule-custom-save")) saveAtCustomTime();
}

let wired = false;

/** Wires the sheet's choices, custom time, close button and backdrop; once, at start-up. */
export function initScheduleSheet() {
  const overlay = byId("schedule-modal");
  if (wired || !overlay) return;
  wired = true;

  // Letting go over the backdrop after selecting the note's text keeps the items.
  onBackdropClick(overlay, () => dismissSheet());
  overlay.addEventListener("click", (event) => {
    if (event.target !== overlay) onClick(event);
  });
}
