// The chip beside a capture field that shows, as the user types, when the
// item will come back: a time phrase at the end of the text ("call the
// dentist tomorrow 6pm") is read at once and the chip says "Tomorrow
// 6:00 PM". Saving takes the moment and the title without the phrase.
//
// The words can stay in the title: Backspace with the caret right after the
// phrase (or on the chip), or a click on the chip, sets the chip aside; it
// stays aside while that phrase stands as it is, and comes back when the
// user types a different one. Quoting the text keeps it literal as well.

import { DAY_MS, formatDateAndTime, formatDayOf, formatTime } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { findTimePhrase, localeDateOrder } from "../utils/time-phrase.js";
import { clockStyle, firstWeekday } from "../utils/time-style.js";

const TEXT_SOMEDAY = "Someday";
const TEXT_TODAY = "Today";
const TEXT_KEEP_WORDS = "Backspace keeps the words in the title";
const TEXT_COMES_BACK = (when) => `Comes back ${when}`;

/**
 * How the chip words a moment: the day as the cards word it with the clock
 * time ("Tomorrow 6:00 PM", "Friday 9:00 AM"), the short date further off
 * ("Dec 24, 9:00 AM"), with the year when it is not this year's.
 */
export function wordMoment(moment, now = new Date()) {
  if (moment === null) return TEXT_SOMEDAY;
  const date = new Date(moment);
  if (date.getFullYear() !== now.getFullYear()) {
    return `${date.toLocaleDateString([], { year: "numeric", month: "short", day: "numeric" })}, ${formatTime(moment)}`;
  }
  if (Math.abs(date.getTime() - now.getTime()) > 7 * DAY_MS) return formatDateAndTime(moment);
  return `${formatDayOf(moment) ?? TEXT_TODAY} ${formatTime(moment)}`;
}

/** The time phrase at the end of `text` as of now, in the locale's ways. */
export function readTimePhrase(text, now = new Date()) {
  return findTimePhrase(text, { now, dateOrder: localeDateOrder(), weekStart: firstWeekday(), clock: clockStyle() });
}

/**
 * A chip for `field`, drawn into `chip` (an empty button, hidden). `active`
 * says whether the field's text is read at all (the palette reads it only
 * after "add"); `textOf` gives the part of the field's value that is read
 * and where it begins in the value. Answers `{ current, update, reset }`:
 * `current()` the phrase read now (null when there is none or it was set
 * aside), `update()` to read the field again, `reset()` to forget a phrase
 * set aside.
 */
export function attachTimeChip(field, chip, { active = () => true, textOf = (value) => ({ text: value, offset: 0 }) } = {}) {
  // The words of the phrase the user set aside; kept aside until another
  // phrase is typed, wherever the title is edited meanwhile.
  let kept = null;
  let shown = null;

  const when = el("span", "time-chip-when");
  const undo = el("span", "time-chip-keep", "×");
  undo.setAttribute("aria-hidden", "true");
  chip.replaceChildren(when, undo);
  chip.hidden = true;
  chip.title = TEXT_KEEP_WORDS;
  // The field's description is the chip's: when the item will come back.
  if (chip.id && !field.hasAttribute("aria-describedby")) field.setAttribute("aria-describedby", chip.id);

  function read() {
    if (!active()) return null;
    const { text, offset } = textOf(field.value);
    const found = readTimePhrase(text);
    if (!found) return null;
    const phrase = { ...found, start: found.start + offset, end: found.end + offset };
    const words = field.value.slice(phrase.start, phrase.end);
    if (kept !== null && kept === words) return null;
    kept = null;
    return { ...phrase, words };
  }

  function update() {
    shown = read();
    chip.hidden = shown === null;
    if (shown === null) return;
    const wording = wordMoment(shown.moment);
    when.textContent = wording;
    chip.classList.toggle("time-chip-past", shown.moment !== null && Date.parse(shown.moment) <= Date.now());
    chip.setAttribute("aria-label", `${TEXT_COMES_BACK(wording)}. ${TEXT_KEEP_WORDS}`);
  }

  function setAside() {
    if (!shown) return;
    kept = shown.words;
    update();
  }

  field.addEventListener("input", update);
  field.addEventListener("keydown", (event) => {
    if (event.key !== "Backspace" || event.isComposing || !shown) return;
    const { selectionStart, selectionEnd, value } = field;
    if (selectionStart !== selectionEnd) return;
    // Right after the phrase, blanks after it included.
    if (selectionStart < shown.end || value.slice(shown.end, selectionStart).trim() !== "") return;
    event.preventDefault();
    setAside();
  });
  chip.addEventListener("click", () => {
    setAside();
    field.focus();
  });
  chip.addEventListener("keydown", (event) => {
    if (event.key !== "Backspace" && event.key !== "Delete") return;
    event.preventDefault();
    setAside();
    field.focus();
  });

  return {
    current: () => {
      // Read again: the clock has moved on since the last key.
      update();
      return shown;
    },
    update,
    // The chip's wording of the phrase shown.
    wording: () => (shown ? when.textContent : null),
    reset() {
      kept = null;
      update();
    },
  };
}
