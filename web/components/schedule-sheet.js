// The schedule sheet `schedule-modal`: adds every one of the store's
// `pendingItems` with one chosen time (or none: Someday) and one optional
// note.
//
// A capture path (a drop, the quick-add dialog, Home's file button) stores
// the pending items and calls `showScheduleSheet`. The close button and a
// click outside the dialog drop them; Escape (app.js) only hides the sheet,
// so the same items come back when it is shown again. The frame hands over
// the overlay with the store and the bus (`initScheduleSheet`).

import { addItem } from "../api.js";
import { announceItemsChanged } from "../state.js";
import { formatClock, getCustomDateTime, resolveSchedule, suggestedDateAndTime } from "../utils/date-utils.js";
import { onBackdropClick } from "../utils/dom.js";
import { holdFocus } from "../utils/focus.js";
import { initClockField, readClockField } from "./clock-field.js";
import { confirmMoment, refreshPresetLabels } from "./moment-choice.js";
import { showToast } from "./toast.js";

const TEXT_DEFAULT_TITLE = "When do you want this back?";
const TEXT_SEVERAL_TITLE = (pendingList) => `Schedule ${pendingList.length} items together?`;
const TEXT_NO_DATE = "Please select a date.";
const TEXT_NO_TIME = "Please enter a time.";
// The time the field holds before the custom section is first shown.
const DEFAULT_TIME = "09:00";
const TEXT_SCHEDULED = "Scheduled!";
const TEXT_ADDED_SOMEDAY = "Added to Someday.";
const TEXT_SAVE_FAILED = "Failed to save item(s).";

// The sheet set up by initScheduleSheet: its overlay, its parts, the store
// and the bus.
let sheet = null;

function pendingList() {
  const pending = sheet.store.get("pendingItems");
  return Array.isArray(pending) ? pending : [];
}

function titleFor(pendingList) {
  if (pendingList.length > 1) return TEXT_SEVERAL_TITLE(pendingList);
  return (pendingList.length === 1 && pendingList[0].title) || TEXT_DEFAULT_TITLE;
}

function setTitle() {
  sheet.title.textContent = titleFor(pendingList());
}

/** Shows the sheet for the current `pendingItems`. */
export function showScheduleSheet() {
  if (!sheet) return;
  setTitle();
  refreshPresetLabels(sheet.overlay);
  sheet.custom.hidden = true;
  sheet.note.value = "";
  sheet.overlay.hidden = false;
  sheet.focus?.release({ restore: false });
  sheet.focus = holdFocus(sheet.box, { initial: sheet.overlay.querySelector("[data-schedule]") });
}

/** Hides the sheet and nothing else: `pendingItems` stays as it is. */
export function hideScheduleSheet() {
  if (!sheet) return;
  sheet.overlay.hidden = true;
  sheet.focus?.release();
  sheet.focus = null;
}

function dismissSheet() {
  hideScheduleSheet();
  sheet.store.set("pendingItems", null);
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
  const { store, bus } = sheet;
  const noteText = sheet.note.value.trim();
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
      announceItemsChanged(bus);
    }
    return;
  } finally {
    saving = false;
  }

  // A capture that finished meanwhile stored a list of its own and showed
  // the sheet for it; that one stays.
  if (store.get("pendingItems") === pending) {
    hideScheduleSheet();
    sheet.note.value = "";
    sheet.custom.hidden = true;
    store.set("pendingItems", null);
  }
  showToast(moment === null ? TEXT_ADDED_SOMEDAY : TEXT_SCHEDULED, "success");
  // The shell redraws the current view and the counts.
  announceItemsChanged(bus);
}

/**
 * Adds the current `pendingItems` at `moment` (null for Someday) without
 * asking when: the time was typed with them. A moment already past asks
 * first; declined, or when the add fails, the sheet shows with the items
 * for another choice.
 */
export async function savePendingAt(moment) {
  if (!sheet) return;
  sheet.note.value = "";
  if (moment === null || (await confirmMoment(moment))) await save(moment);
  if (pendingList().length > 0) showScheduleSheet();
}

/**
 * Makes `pending` the pending items and puts them away at `moment` (null for
 * Someday), or, with no moment given, shows the sheet to ask when.
 */
export async function putAwayPending(pending, moment = undefined) {
  if (!sheet) return;
  sheet.store.set("pendingItems", pending);
  if (moment === undefined) showScheduleSheet();
  else await savePendingAt(moment);
}

// The fields start on today's local date and a time at least half an hour
// ahead, so that a moment picked in a hurry is not already past.
function showCustomSection() {
  const { date, time } = suggestedDateAndTime();
  sheet.custom.hidden = false;
  sheet.date.value = date;
  sheet.time.value = formatClock(time);
  sheet.date.focus();
}

// A time field that holds no time of day says so, as a missing date does.
async function saveAtCustomTime() {
  const date = sheet.date.value;
  if (!date) {
    showToast(TEXT_NO_DATE, "error");
    return;
  }
  const time = readClockField(sheet.time);
  if (!time) {
    showToast(TEXT_NO_TIME, "error");
    return;
  }
  const moment = getCustomDateTime(date, time);
  if (await confirmMoment(moment)) await save(moment);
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
    else {
      // The label may have moved on while the sheet was open.
      refreshPresetLabels(sheet.overlay);
      save(resolveSchedule(key));
    }
    return;
  }
  if (target.closest("#schedule-custom-save")) saveAtCustomTime();
}

/**
 * Sets the sheet up on `overlay` (the sheet's overlay with its title, choices,
 * date, time and note fields and buttons) and wires them and the backdrop.
 * The pending items are read from `store`; `bus` hears of every addition.
 * Only the first call does anything.
 */
export function initScheduleSheet(overlay, { store, bus }) {
  if (sheet || !overlay) return;
  const part = (id) => overlay.querySelector(`#${id}`);
  sheet = {
    overlay,
    store,
    bus,
    box: overlay.querySelector(".modal") ?? overlay,
    focus: null,
    title: part("schedule-modal-title"),
    custom: part("schedule-custom"),
    date: part("schedule-date"),
    time: part("schedule-time"),
    note: part("schedule-note-input"),
  };
  initClockField(sheet.time, DEFAULT_TIME);

  // Letting go over the backdrop after selecting the note's text keeps the items.
  onBackdropClick(overlay, () => dismissSheet());
  overlay.addEventListener("click", (event) => {
    if (event.target !== overlay) onClick(event);
  });
}
