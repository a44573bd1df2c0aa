// The snooze sheet: gives an existing item a new time, from a preset or a
// chosen local date and time. Snooze and reschedule send the same command
// and differ only in their wording.
//
// The sheet acts on the store's `snoozeItemId`; `snoozeMode` ("snooze" or
// "reschedule") picks the success message. It is shown and hidden with the
// `hidden` attribute of its overlay, `snooze-modal` in the main document,
// which the frame hands over with the store and the bus (`initSnoozeSheet`).

import { snoozeItem } from "../api.js";
import { announceItemsChanged } from "../state.js";
import { formatClock, formatWhen, getCustomDateTime, resolveSchedule, suggestedDateAndTime } from "../utils/date-utils.js";
import { holdFocus } from "../utils/focus.js";
import { initClockField, readClockField } from "./clock-field.js";
import { confirmMoment, refreshPresetLabels } from "./moment-choice.js";
import { showToast } from "./toast.js";
import { readBeforeChange, undoAction } from "./undo.js";

const TEXT_SNOOZE_TITLE = "Snooze until...";
const TEXT_RESCHEDULE_TITLE = "Reschedule until...";
const TEXT_RESCHEDULED = "Rescheduled!";
export const TEXT_SNOOZED = "Snoozed!";
const TEXT_SNOOZE_FAILED = "Failed to snooze.";
const TEXT_NO_TIME = "Please select a date and time.";
const TEXT_SCHEDULE_FAILED = "Failed to schedule.";
const UNDO_DURATION_MS = 5000;
// Between a preset's name and the moment it stands for ("Tomorrow · Wed 9:00").
const WHEN_SEPARATOR = " · ";

/** The preset a snooze without a choice uses when the settings name none, or none the sheet knows. */
export const FALLBACK_SNOOZE = "1_hour";

/** The preset key the user's `snooze_default` setting names, as a snooze without a choice uses it. */
export function defaultSnoozeKey(settings) {
  const key = settings?.snooze_default;
  return typeof key === "string" && resolveSchedule(key) ? key : FALLBACK_SNOOZE;
}

/** The moment a snooze without a choice gives, as of now: the user's `snooze_default`. */
export function defaultSnoozeMoment(settings) {
  return resolveSchedule(defaultSnoozeKey(settings));
}

// The sheet set up by initSnoozeSheet: its overlay, its parts, the store
// and the bus.
let sheet = null;

/**
 * Opens the sheet on an item: stores its id and the mode, and titles the
 * sheet for that mode.
 */
export function showSnoozeSheet(itemId, mode) {
  if (!sheet) return;
  const { store, overlay, title } = sheet;
  store.set("snoozeItemId", itemId);
  store.set("snoozeMode", mode);
  title.textContent = mode === "reschedule" ? TEXT_RESCHEDULE_TITLE : TEXT_SNOOZE_TITLE;
  refreshPresetLabels(overlay);
  describePresets(overlay);
  // An empty chosen time starts at today's local date, half an hour ahead at least.
  const { customDate, customTime } = sheet;
  if (!customDate.value && !customTime.value) {
    const suggested = suggestedDateAndTime();
    customDate.value = suggested.date;
    customTime.value = formatClock(suggested.time);
  }
  overlay.hidden = false;
  sheet.focus?.release({ restore: false });
  // A snooze starts on the user's default, so that Enter (after the item's
  // snooze key, say) snoozes by it; a reschedule starts on the first preset.
  const initial =
    (mode === "snooze" && overlay.querySelector(`[data-snooze="${defaultSnoozeKey(store.get("settings"))}"]`)) ||
    overlay.querySelector("[data-snooze]");
  sheet.focus = holdFocus(sheet.box, { initial });
}

/**
 * Says after each preset's name what it means as of now, in the page's
 * clock style: "Tomorrow · Wed 9:00".
 */
function describePresets(overlay) {
  for (const button of overlay.querySelectorAll("[data-snooze]")) {
    const moment = resolveSchedule(button.dataset.snooze);
    let when = button.querySelector(".preset-when");
    if (!moment) {
      when?.remove();
      continue;
    }
    if (!when) {
      when = overlay.ownerDocument.createElement("span");
      when.className = "preset-when";
      const label = button.querySelector("span");
      if (label) label.after(when);
      else button.append(when);
    }
    when.textContent = `${WHEN_SEPARATOR}${formatWhen(moment)}`;
  }
}

/** Hides the sheet and nothing else: the item and the mode stay stored. */
export function hideSnoozeSheet() {
  if (!sheet) return;
  sheet.overlay.hidden = true;
  sheet.focus?.release();
  sheet.focus = null;
}

function dismissSheet() {
  hideSnoozeSheet();
  sheet.store.set("snoozeItemId", null);
}

function successMessage() {
  return sheet.store.get("snoozeMode") === "reschedule" ? TEXT_RESCHEDULED : TEXT_SNOOZED;
}

// The message, with an UNDO that brings the earlier moment back.
function showSnoozed(earlier) {
  showToast(successMessage(), "success", UNDO_DURATION_MS, undoAction(earlier));
}

async function snoozeWithPreset(key) {
  const id = sheet.store.get("snoozeItemId");
  if (!id) return;
  const until = resolveSchedule(key);
  if (!until) return;
  const earlier = await readBeforeChange({ id });
  try {
    await snoozeItem(id, until);
  } catch (error) {
    console.error("Snooze failed:", error);
    showToast(TEXT_SNOOZE_FAILED, "error");
    return;
  }
  dismissSheet();
  showSnoozed(earlier);
  announceItemsChanged(sheet.bus);
}

// A local date ("YYYY-MM-DD") and a time of day in the page's clock style;
// both are needed.
async function snoozeAtCustomTime() {
  const id = sheet.store.get("snoozeItemId");
  if (!id) return;
  const { customDate, customTime } = sheet;
  const time = readClockField(customTime);
  if (!customDate.value || !time) {
    showToast(TEXT_NO_TIME, "error");
    return;
  }
  const until = getCustomDateTime(customDate.value, time);
  if (!(await confirmMoment(until))) return;
  const earlier = await readBeforeChange({ id });
  try {
    await snoozeItem(id, until);
  } catch (error) {
    console.error("Snooze at a chosen time failed:", error);
    showToast(TEXT_SCHEDULE_FAILED, "error");
    return;
  }
  dismissSheet();
  customDate.value = "";
  customTime.value = "";
  showSnoozed(earlier);
  announceItemsChanged(sheet.bus);
}

function onClick(event) {
  const { overlay } = sheet;
  const target = event.target;
  if (typeof target?.closest !== "function") return;
  if (target === overlay || target.closest("#snooze-modal-close")) {
    dismissSheet();
    return;
  }
  const preset = target.closest("[data-snooze]");
  if (preset) {
    refreshPresetLabels(overlay);
    snoozeWithPreset(preset.dataset.snooze);
    return;
  }
  if (target.closest("#btn-snooze-custom")) snoozeAtCustomTime();
}

// The presets' numbers: 1 to 6 pick them, as a click does, while the focus
// is in the sheet and not in its date or time field.
function presetForKey(event) {
  if (sheet.overlay.hidden || event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented) return null;
  const target = event.target;
  if (!sheet.box.contains(target) || target.closest?.("input, textarea, select")) return null;
  return sheet.presets[Number(event.key) - 1] ?? null;
}

function onKeyDown(event) {
  if (event.key === "Escape") {
    hideSnoozeSheet();
    return;
  }
  const preset = /^[1-9]$/.test(event.key) ? presetForKey(event) : null;
  if (!preset) return;
  event.preventDefault();
  if (!event.repeat) preset.click();
}

// Each preset shows its number, which is also its key for assistive technology.
function numberPresets(presets) {
  presets.forEach((preset, index) => {
    const number = String(index + 1);
    const key = preset.ownerDocument.createElement("kbd");
    key.className = "schedule-btn-key";
    key.textContent = number;
    key.setAttribute("aria-hidden", "true");
    preset.append(key);
    preset.setAttribute("aria-keyshortcuts", number);
  });
}

/**
 * Sets the sheet up on `overlay` (the sheet's overlay with its title, presets,
 * chosen-time field and buttons) and wires them, the click outside the
 * dialog and Escape. The sheet keeps its item and mode in `store` and tells
 * `bus` of every change. Only the first call does anything.
 */
export function initSnoozeSheet(overlay, { store, bus }) {
  if (sheet || !overlay) return;
  const part = (id) => overlay.querySelector(`#${id}`);
  sheet = {
    overlay,
    store,
    bus,
    box: overlay.querySelector(".modal") ?? overlay,
    focus: null,
    title: part("snooze-modal-title"),
    customDate: part("snooze-custom-date"),
    customTime: part("snooze-custom-time"),
    presets: [...overlay.querySelectorAll("[data-snooze]")],
  };
  numberPresets(sheet.presets);
  initClockField(sheet.customTime);
  overlay.addEventListener("click", onClick);
  overlay.ownerDocument.addEventListener("keydown", onKeyDown);
}
