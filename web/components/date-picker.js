// The calendar under a date field. The web view's own calendar begins its
// weeks where the locale does and cannot be told otherwise, so a date field
// opens this one instead, whose weeks begin on the page's first weekday
// (time-style.js) and which wears the page's theme. Typing into the field
// stays as the web view offers it.
//
// A pointer press on the field, or Alt+Down in it, opens the calendar; a day
// chosen with a click, Enter or Space fills the field (with "input" and
// "change", as typing does) and closes it. Escape, a press elsewhere, a
// scroll or a resize close it without a choice.

import { localDateString } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { firstWeekday } from "../utils/time-style.js";

const TEXT_DIALOG = "Choose a date";
const TEXT_PREVIOUS = "Previous month";
const TEXT_NEXT = "Next month";
const GAP_PX = 4;
const DATE_VALUE = /^(\d{4})-(\d{2})-(\d{2})$/;

// The calendar now shown, if any: { input, root, month (a Date on the
// 1st), focused (a Date), abort }.
let open = null;

function parseValue(text) {
  const match = DATE_VALUE.exec(text ?? "");
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(year, month - 1, day);
  return date.getMonth() === month - 1 ? date : null;
}

function addDays(date, days) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

// The same day of another month, or that month's last day when it is shorter.
function addMonths(date, months) {
  const target = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const last = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(date.getDate(), last));
}

/** The weekday names, short, in the order the page's weeks run. */
export function weekdayHeadings(first = firstWeekday()) {
  // 9 June 2024 was a Sunday.
  return Array.from({ length: 7 }, (_, i) =>
    new Date(2024, 5, 9 + ((first + i) % 7)).toLocaleDateString([], { weekday: "short" }),
  );
}

/** The 42 days a month's page shows: from the start of the week of its 1st. */
export function monthGrid(month, first = firstWeekday()) {
  const start = addDays(month, -((month.getDay() - first + 7) % 7));
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

function close({ restoreFocus = false } = {}) {
  if (!open) return;
  const { input, root, abort } = open;
  open = null;
  abort.abort();
  root.remove();
  input.setAttribute("aria-expanded", "false");
  if (restoreFocus) input.focus({ preventScroll: true });
}

function choose(date) {
  const { input } = open;
  input.value = localDateString(date);
  close({ restoreFocus: true });
  const { Event } = input.ownerDocument.defaultView;
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

function dayButton(date, { month, selected, today, focused }) {
  const node = el("button", "date-picker-day", String(date.getDate()));
  node.type = "button";
  node.dataset.date = localDateString(date);
  node.setAttribute(
    "aria-label",
    date.toLocaleDateString([], { weekday: "long", year: "numeric", month: "long", day: "numeric" }),
  );
  node.classList.toggle("outside", date.getMonth() !== month.getMonth());
  node.classList.toggle("today", localDateString(date) === today);
  const isSelected = localDateString(date) === selected;
  node.classList.toggle("selected", isSelected);
  node.setAttribute("aria-pressed", String(isSelected));
  // One day of the page takes Tab; the arrows move between them.
  node.tabIndex = localDateString(date) === localDateString(focused) ? 0 : -1;
  return node;
}

function draw({ focus = false } = {}) {
  const { root, input, month, focused } = open;
  const selected = input.value;
  const today = localDateString(new Date());
  const title = new Date(month).toLocaleDateString([], { month: "long", year: "numeric" });
  const previous = el("button", "btn-icon date-picker-previous", "‹");
  previous.type = "button";
  previous.setAttribute("aria-label", TEXT_PREVIOUS);
  const next = el("button", "btn-icon date-picker-next", "›");
  next.type = "button";
  next.setAttribute("aria-label", TEXT_NEXT);
  const heading = el("div", "date-picker-title", title);
  heading.setAttribute("aria-live", "polite");
  const names = weekdayHeadings().map((name) => el("div", "date-picker-weekday", name));
  const days = monthGrid(month).map((date) => dayButton(date, { month, selected, today, focused }));
  root.replaceChildren(
    el("div", "date-picker-header", previous, heading, next),
    el("div", "date-picker-grid", ...names, ...days),
  );
  if (focus) root.querySelector('.date-picker-day[tabindex="0"]')?.focus({ preventScroll: true });
}

function moveTo(date, { focus = true } = {}) {
  open.focused = date;
  open.month = new Date(date.getFullYear(), date.getMonth(), 1);
  draw({ focus });
}

const KEY_MOVES = {
  ArrowLeft: (date) => addDays(date, -1),
  ArrowRight: (date) => addDays(date, 1),
  ArrowUp: (date) => addDays(date, -7),
  ArrowDown: (date) => addDays(date, 7),
  PageUp: (date) => addMonths(date, -1),
  PageDown: (date) => addMonths(date, 1),
  Home: (date) => addDays(date, -((date.getDay() - firstWeekday() + 7) % 7)),
  End: (date) => addDays(date, 6 - ((date.getDay() - firstWeekday() + 7) % 7)),
};

function onKeyDown(event) {
  if (event.key === "Escape") {
    // Only the calendar closes, not the sheet around it.
    event.preventDefault();
    event.stopPropagation();
    close({ restoreFocus: true });
    return;
  }
  const day = event.target.closest?.(".date-picker-day");
  if (!day) return;
  const move = KEY_MOVES[event.key];
  if (move) {
    event.preventDefault();
    moveTo(move(open.focused));
  } else if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    choose(parseValue(day.dataset.date));
  }
}

function onClick(event) {
  const target = event.target;
  if (target.closest(".date-picker-previous")) moveTo(addMonths(open.focused, -1), { focus: false });
  else if (target.closest(".date-picker-next")) moveTo(addMonths(open.focused, 1), { focus: false });
  else if (target.closest(".date-picker-day")) choose(parseValue(target.closest(".date-picker-day").dataset.date));
}

// Inside the dialog or drawer that holds the field, so that the focus kept
// there reaches it; above the field when there is no room below.
function place(root, input, host) {
  const field = input.getBoundingClientRect();
  const box = host.getBoundingClientRect();
  const height = root.offsetHeight;
  let top = field.bottom - box.top + host.scrollTop + GAP_PX;
  if (field.bottom + GAP_PX + height > box.bottom && field.top - GAP_PX - height >= box.top) {
    top = field.top - box.top + host.scrollTop - GAP_PX - height;
  }
  const left = Math.max(0, Math.min(field.left - box.left, host.clientWidth - root.offsetWidth - GAP_PX));
  root.style.top = `${Math.round(top)}px`;
  root.style.left = `${Math.round(left)}px`;
}

/** Opens the calendar under `input`, on the month of its date (or today's). */
export function openDatePicker(input, { focus = false } = {}) {
  close();
  const doc = input.ownerDocument;
  const host = input.closest(".modal, .detail-drawer") ?? input.parentElement;
  const root = el("div", "date-picker");
  root.setAttribute("role", "dialog");
  root.setAttribute("aria-label", TEXT_DIALOG);
  const focused = parseValue(input.value) ?? new Date();
  const abort = new doc.defaultView.AbortController();
  open = { input, root, focused, month: new Date(focused.getFullYear(), focused.getMonth(), 1), abort };
  host.append(root);
  draw();
  place(root, input, host);
  input.setAttribute("aria-expanded", "true");
  root.addEventListener("keydown", onKeyDown, { signal: abort.signal });
  root.addEventListener("click", onClick, { signal: abort.signal });
  // A click on a day keeps the focus where it is, so the field is not left.
  root.addEventListener("mousedown", (event) => event.preventDefault(), { signal: abort.signal });
  // A press anywhere else, a scroll or a resize: the calendar has nothing to say there.
  const closeOutside = (event) => {
    if (!root.contains(event.target) && event.target !== input) close();
  };
  doc.addEventListener("mousedown", closeOutside, { capture: true, signal: abort.signal });
  doc.addEventListener("scroll", (event) => !root.contains(event.target) && close(), { capture: true, signal: abort.signal });
  doc.defaultView?.addEventListener("resize", () => close(), { signal: abort.signal });
  if (focus) draw({ focus: true });
}

/** Whether a calendar is shown. */
export function isDatePickerOpen() {
  return open !== null;
}

/** Makes the date field `input` open the page's calendar instead of the web view's. */
export function initDatePicker(input) {
  if (!input || input.dataset.datePicker) return;
  input.dataset.datePicker = "page";
  input.setAttribute("aria-haspopup", "dialog");
  input.setAttribute("aria-expanded", "false");
  input.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    // Keeps the web view's own calendar shut; the field still takes the focus.
    event.preventDefault();
    input.focus();
    if (open?.input === input) close();
    else openDatePicker(input);
  });
  // The web view opens its own calendar on the release and the click as well.
  for (const type of ["mouseup", "click"]) {
    input.addEventListener(type, (event) => {
      if (event.button === 0) event.preventDefault();
    });
  }
  input.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown" && event.altKey) {
      event.preventDefault();
      openDatePicker(input, { focus: true });
    } else if (event.key === "Escape" && open?.input === input) {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  });
  input.addEventListener("blur", (event) => {
    // Leaving for anywhere but the calendar closes it.
    if (open?.input === input && !open.root.contains(event.relatedTarget)) close();
  });
}
