// The detail drawer on the right, where an item's title and note are edited
// and the moment it comes back is changed.
//
// What the user typed is never lost: a refresh of the view (a fired
// reminder, an item saved in another window) leaves the drawer open with
// its fields as typed and only re-reads the rest, and typed changes are saved
// when the drawer closes, Escape and opening another item included, or at
// once with Save. An item deleted meanwhile is not saved: the drawer says so.
//
// The document loads this module on its own, and the module sets the drawer
// up once, on the document's `inspector-panel`. `initInspector` takes any
// such element, so that a drawer can be set up on a page of its own.

import { getItem, openItem, putBackItem, snoozeItem, updateItem } from "../api.js";
import { announceItemsChanged, appState } from "../state.js";
import { formatClock, formatDateAndTime, getCustomDateTime, suggestedDateAndTime, localDateString } from "../utils/date-utils.js";
import { typeName } from "../utils/file-utils.js";
import { holdFocus } from "../utils/focus.js";
import { initClockField, readClockField } from "./clock-field.js";
import { confirmMoment } from "./moment-choice.js";
import { showToast } from "./toast.js";
import { readBeforeChange, undoAction } from "./undo.js";

const TEXT_DETAILS = "Details";
const TEXT_NO_SOURCE = "None";
const TEXT_SAVED = "Changes saved";
const TEXT_SAVE_FAILED = "Failed to save changes";
const TEXT_SOMEDAY = "Someday";
const TEXT_ADDED = (type, moment) => `${type} · Added ${moment}`;
const TEXT_DELETED_NOTICE = "This item was deleted meanwhile: your changes are not saved.";
const TEXT_DELETED_ON_CLOSE = "The item was deleted meanwhile, so your changes were not saved.";
const TEXT_NO_TIME = "Please select a date and time.";
const TEXT_RESCHEDULED = "Rescheduled!";
const TEXT_PUT_ASIDE = "Added to Someday.";
const TEXT_SCHEDULE_FAILED = "Failed to schedule.";
const UNDO_DURATION_MS = 5000;

// The drawer set up by initInspector: its element, its parts and the bus.
let drawer = null;
// The item the drawer shows, as last read, and whether it has gone.
let current = null;
let gone = false;
// Whether the user has changed the return date or time since they were filled.
let returnTyped = false;
// The drawer's hold on the focus while it is open.
let focusHold = null;

// Unmarks the card the drawer was opened from, when the drawer moves on.
function clearActiveCard() {
  for (const card of document.querySelectorAll(".item-card.inspector-active")) {
    card.classList.remove("inspector-active");
  }
}

function returnMoment(item) {
  return item.snoozed_until || item.scheduled_at || null;
}

// Typed texts, compared as they would be saved.
function typed() {
  return { title: drawer.title.value.trim(), note: drawer.note.value.trim() };
}

function hasEdits() {
  if (!current) return false;
  const { title, note } = typed();
  return title !== (current.title ?? "").trim() || note !== (current.note ?? "").trim();
}

// Everything but the typed fields, from the item as read.
function showFacts(item) {
  drawer.path.value = item.source_path || TEXT_NO_SOURCE;
  const moment = returnMoment(item);
  drawer.returnText.textContent = moment ? formatDateAndTime(moment) : TEXT_SOMEDAY;
  if (!returnTyped) {
    // A moment ahead is offered as it is; otherwise the next half hour at least 30 minutes ahead.
    const start = moment && Date.parse(moment) > Date.now() ? new Date(moment) : null;
    const suggested = suggestedDateAndTime();
    const clock = start ? `${String(start.getHours()).padStart(2, "0")}:${String(start.getMinutes()).padStart(2, "0")}` : suggested.time;
    drawer.returnDate.value = start ? localDateString(start) : suggested.date;
    drawer.returnTime.value = formatClock(clock);
  }
  const added = item.created_at ? formatDateAndTime(item.created_at) : "";
  drawer.facts.textContent = TEXT_ADDED(typeName(String(item.item_type ?? "task")), added);
  drawer.notice.hidden = !gone;
  drawer.notice.textContent = gone ? TEXT_DELETED_NOTICE : "";
  for (const button of [drawer.save, drawer.setTime, drawer.someday]) button.disabled = gone;
}

/**
 * Opens the drawer on an item, filling its fields from that object. Edits
 * typed for the item shown before are saved first. The card it was last
 * opened from is no longer its card; a caller opening it from a card marks
 * that card afterwards.
 */
export function openInspector(item) {
  clearActiveCard();
  if (!drawer || !item) return;
  // Opened again on the item it shows, it keeps what was typed.
  const keepTyped = current?.id === item.id && hasEdits();
  if (current && current.id !== item.id) flushEdits();
  current = item;
  gone = false;
  drawer.root.classList.add("open");
  // Beside the list rather than over it: a click back into the list is the
  // user's own move, and the focus stays there.
  focusHold = holdFocus(drawer.root, { initial: drawer.title, modal: false });
  if (!keepTyped) {
    returnTyped = false;
    drawer.title.value = item.title ?? "";
    drawer.note.value = item.note ?? "";
    drawer.heading.textContent = item.title || TEXT_DETAILS;
  }
  showFacts(item);
}

/** Closes the drawer, saving what was typed, and unmarks the card it was opened from. */
export function closeInspector() {
  if (current) flushEdits();
  current = null;
  gone = false;
  returnTyped = false;
  drawer?.root.classList.remove("open");
  clearActiveCard();
  focusHold?.release();
  focusHold = null;
}

/**
 * Reads the shown item again after a change of items, keeping what was
 * typed: the texts left alone follow the stored item, the rest is redrawn,
 * and an item that has gone is said to be.
 */
export async function refreshInspector() {
  const shown = current;
  if (!drawer || !shown) return;
  let fresh = null;
  try {
    fresh = await getItem(shown.id);
  } catch {
    fresh = null;
  }
  if (current !== shown) return;
  if (!fresh || fresh.status === "deleted") {
    gone = true;
    showFacts(shown);
    return;
  }
  const edited = hasEdits();
  current = fresh;
  gone = false;
  if (!edited) {
    drawer.title.value = fresh.title ?? "";
    drawer.note.value = fresh.note ?? "";
    drawer.heading.textContent = fresh.title || TEXT_DETAILS;
  }
  showFacts(fresh);
}

// Unlike a card's Open, a missing file is not offered for relocation here.
function openCurrentSource() {
  const source = current?.source_path;
  if (!source) return;
  openItem(source).catch((reason) => showToast(String(reason), "error"));
}

// Whether the item still exists to be saved; a failed read counts as yes, so
// that the save itself reports what is wrong.
async function stillThere(id) {
  try {
    const fresh = await getItem(id);
    return Boolean(fresh) && fresh.status !== "deleted";
  } catch (error) {
    return !String(error).includes("Item not found");
  }
}

// Saves the typed texts of `item`. Answers true when they were saved.
async function saveTexts(item, { title, note }, { closing }) {
  if (!(await stillThere(item.id))) {
    if (closing) showToast(TEXT_DELETED_ON_CLOSE, "error");
    else if (current === item) {
      gone = true;
      showFacts(item);
    }
    return false;
  }
  // Empty texts are sent as they are: an update's null would keep the
  // stored value instead of clearing it.
  const update = { id: item.id, title, note, priority: item.priority ?? 0, tags: item.tags ?? null };
  try {
    await updateItem(update);
  } catch (error) {
    console.error("Saving the item failed:", error);
    showToast(TEXT_SAVE_FAILED, "error");
    return false;
  }
  if (current === item) current = { ...item, title, note };
  showToast(TEXT_SAVED, "success");
  announceItemsChanged(drawer.bus);
  return true;
}

// The drawer is leaving the item: what was typed is saved on its way.
function flushEdits() {
  if (!hasEdits() || gone) return;
  // Left to run on its own: the drawer may already show another item.
  saveTexts(current, typed(), { closing: true });
}

async function saveCurrent() {
  const item = current;
  if (!item || gone) return;
  await saveTexts(item, typed(), { closing: false });
}

async function changeReturn(apply, message) {
  const item = current;
  if (!item || gone) return;
  const earlier = await readBeforeChange(item);
  try {
    await apply(item);
  } catch (error) {
    console.error("Changing when the item comes back failed:", error);
    showToast(TEXT_SCHEDULE_FAILED, "error");
    return;
  }
  showToast(message, "success", UNDO_DURATION_MS, undoAction(earlier));
  announceItemsChanged(drawer.bus);
}

async function setReturnTime() {
  const date = drawer.returnDate.value;
  const time = readClockField(drawer.returnTime);
  if (!date || !time) {
    showToast(TEXT_NO_TIME, "error");
    return;
  }
  const moment = getCustomDateTime(date, time);
  if (!(await confirmMoment(moment))) return;
  returnTyped = false;
  await changeReturn((item) => snoozeItem(item.id, moment), TEXT_RESCHEDULED);
}

// Someday is no time at all, in the category someday, as the schedule sheet
// puts an item aside.
function putAside() {
  return changeReturn(
    (item) =>
      putBackItem({
        ...item,
        status: "inbox",
        category: "someday",
        scheduled_at: null,
        snoozed_until: null,
        reminder_fired: false,
        updated_at: new Date().toISOString(),
      }),
    TEXT_PUT_ASIDE,
  );
}

function onClick(event) {
  const target = event.target;
  if (typeof target?.closest !== "function") return;
  if (target.closest("#inspector-close")) closeInspector();
  else if (target.closest("#inspector-open-action")) openCurrentSource();
  else if (target.closest("#inspector-save")) saveCurrent();
  else if (target.closest("#inspector-return-set")) setReturnTime();
  else if (target.closest("#inspector-return-someday")) putAside();
}

// Escape closes the drawer wherever the focus is, saving what was typed.
function onKeyDown(event) {
  if (event.key === "Escape" && drawer.root.classList.contains("open")) closeInspector();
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
    returnText: part("inspector-return"),
    returnDate: part("inspector-return-date"),
    returnTime: part("inspector-return-time"),
    setTime: part("inspector-return-set"),
    someday: part("inspector-return-someday"),
    facts: part("inspector-facts"),
    notice: part("inspector-notice"),
    save: part("inspector-save"),
  };
  initClockField(drawer.returnTime);
  for (const field of [drawer.returnDate, drawer.returnTime]) field.addEventListener("input", () => (returnTyped = true));
  root.addEventListener("click", onClick);
  root.ownerDocument.addEventListener("keydown", onKeyDown);
}

if (typeof document !== "undefined") {
  const start = () => initInspector(document.getElementById("inspector-panel"), { bus: appState });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
