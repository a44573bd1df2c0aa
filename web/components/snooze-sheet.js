// The snooze sheet: gives an existing item a new time, from a preset or a
// chosen local date and time. Snooze and reschedule send the same command
// and differ only in their wording.
//
// The sheet acts on the store's `snoozeItemId`; `snoozeMode` ("snooze" or
// "reschedule") picks the success message. It is shown and hidden with the
// `hidden` attribute of `snooze-modal`.

import { snoozeItem } from "../api.js";
import { appState } from "../state.js";
import { store } from "../store.js";
import { getCustomDateTime, resolveSchedule } from "../utils/date-utils.js";
import { showToast } from "./toast.js";

const TEXT_SNOOZE_TITLE = "Snooze until...";
const TEXT_RESCHEDULE_TITLE = "Reschedule until...";
const TEXT_RESCHEDULED = "Rescheduled!";
const TEXT_SNOOZED = "Snoozed!";
const TEXT_SNOOZE_FAILED = "Failed to snooze.";
const TEXT_NO_TIME = "Please select a date and time.";
const TEXT_SCHEDULE_FAILED = "Failed to schedule.";

function sheet() {
  return document.getElementById("snooze-modal");
}

// The shell re-reads the current view whenever items change.
function refreshView() {
  appState.emit("items-changed");
}

/**
 * Opens the sheet on an item: stores its id and the mode, and titles the
 * sheet for that mode.
 */
export function showSnoozeSheet(itemId, mode) {
  store.set("snoozeItemId", itemId);
  store.set("snoozeMode", mode);
  const title = document.getElementById("snooze-modal-title");
  if (title) title.textContent = mode === "reschedule" ? TEXT_RESCHEDULE_TITLE : TEXT_SNOOZE_TITLE;
  const overlay = sheet();
  if (overlay) overlay.hidden = false;
}

/** Hides the sheet and nothing else: the item and the mode stay stored. */
export function hideSnoozeSheet() {
  const overlay = sheet();
  if (overlay) overlay.hidden = true;
}

function dismissSheet() {
  hideSnoozeSheet();
  store.set("snoozeItemId", null);
}

function successMessage() {
  return store.get("snoozeMode") === "reschedule" ? TEXT_RESCHEDULED : TEXT_SNOOZED;
}

async function snoozeWithPreset(key) {
  const id = store.get("snoozeItemId");
  if (!id) return;
  const until = resolveSchedule(key);
  if (!until) return;
  try {
    await snoozeItem(id, until);
  } catch (error) {
    console.error("Snooze failed:", error);
    showToast(TEXT_SNOOZE_FAILED, "error");
    return;
  }
  dismissSheet();
  showToast(successMessage(), "success");
  refreshView();
}

// The field's value is a local "YYYY-MM-DDTHH:MM", with seconds when the
// engine adds them; the minute is the finest step the sheet offers.
function customMoment(value) {
  const [date, time = ""] = value.split("T");
  return getCustomDateTime(date, time.slice(0, 5));
}

async function snoozeAtCustomTime() {
  const id = store.get("snoozeItemId");
  if (!id) return;
  const field = document.getElementById("snooze-custom-time");
  if (!field || !field.value) {
    showToast(TEXT_NO_TIME, "error");
    return;
  }
  try {
    await snoozeItem(id, customMoment(field.value));
  } catch (error) {
    console.error("Snooze at a chosen time failed:", error);
    showToast(TEXT_SCHEDULE_FAILED, "error");
    return;
  }
  dismissSheet();
  field.value = "";
  showToast(successMessage(), "success");
  refreshView();
}

function onClick(event) {
  const overlay = sheet();
  const target = event.target;
  if (!overlay || typeof target?.closest !== "function" || !overlay.contains(target)) return;
  if (target === overlay || target.closest("#snooze-modal-close")) {
    dismissSheet();
    return;
  }
  const preset = target.closest("[data-snooze]");
  if (preset) {
    snoozeWithPreset(preset.dataset.snooze);
    return;
  }
  if (target.closest("#btn-snooze-custom")) snoozeAtCustomTime();
}

function onKeyDown(event) {
  if (event.key === "Escape") hideSnoozeSheet();
}

let wired = false;

/** Wires the sheet's buttons, the click outside it and Escape; once per document. */
export function initSnoozeSheet() {
  if (wired) return;
  wired = true;
  document.addEventListener("click", onClick);
  document.addEventListener("keydown", onKeyDown);
}
