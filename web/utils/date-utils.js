// Every rule the page applies to time. Calendar questions (today, tomorrow,
// weekdays, hour of day) are answered on the device's local clock; every
// moment handed out is UTC text with milliseconds and a "Z", the form the
// native side stores as received.
//
// Nothing here keeps state: each call reads the clock afresh, so the answers
// roll over at local midnight on their own. The clock style and the week's
// first day come from time-style.js.

import { firstWeekday, hourCycleOption } from "./time-style.js";

/** A day of elapsed time, in milliseconds. */
export const DAY_MS = 86_400_000;

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

const LATEST_LATER_TODAY_HOUR = 20;

function toMoment(date) {
  return date.toISOString();
}

// Missing or empty texts are "no time"; anything else is parsed, and an
// unparsable text becomes an invalid Date whose comparisons are all false.
function parse(text) {
  return text ? new Date(text) : null;
}

/** Whether two Dates fall on the same date of the local calendar. */
export function sameLocalDay(a, b) {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

function localMidnight(date) {
  const midnight = new Date(date.getTime());
  midnight.setHours(0, 0, 0, 0);
  return midnight;
}

// A number of calendar days after `now`, at a fixed local time of day.
function daysAheadAt(now, days, hour) {
  const date = new Date(now.getTime());
  date.setDate(date.getDate() + days);
  date.setHours(hour, 0, 0, 0);
  return date;
}

// ---- Presets --------------------------------------------------------------

/**
 * Three hours from now, but no later than 20:00. Once that is no longer a
 * moment later today (at 20:00 and after, where it would be in the past, and
 * late in the evening, where three hours on is already tomorrow), tomorrow
 * evening at 20:00, which the sheets then say (`laterTodayMovesToTomorrow`).
 */
export function getLaterToday() {
  const now = new Date();
  const date = new Date(now.getTime());
  date.setHours(date.getHours() + 3);
  // In the evening the item comes back at 20:00 rather than in the night.
  if (date.getHours() >= LATEST_LATER_TODAY_HOUR) date.setHours(LATEST_LATER_TODAY_HOUR, 0, 0, 0);
  if (date.getTime() > now.getTime() && sameLocalDay(date, now)) return toMoment(date);
  return toMoment(daysAheadAt(now, 1, LATEST_LATER_TODAY_HOUR));
}

/** Whether "later today" now means tomorrow evening: no moment of it is left today. */
export function laterTodayMovesToTomorrow() {
  return !sameLocalDay(new Date(getLaterToday()), new Date());
}

export function getTomorrow(hour = 9) {
  return toMoment(daysAheadAt(new Date(), 1, hour));
}

export function getThisWeekend() {
  const now = new Date();
  const weekday = now.getDay();
  const ahead = weekday === 0 ? 6 : weekday === 6 ? 7 : 6 - weekday;
  return toMoment(daysAheadAt(now, ahead, 10));
}

export function getNextWeek() {
  const now = new Date();
  const weekday = now.getDay();
  const ahead = weekday === 0 ? 1 : 8 - weekday;
  return toMoment(daysAheadAt(now, ahead, 9));
}

export function getIn30Min() {
  return toMoment(new Date(Date.now() + 30 * 60_000));
}

export function getIn1Hour() {
  const date = new Date();
  date.setHours(date.getHours() + 1);
  return toMoment(date);
}

// A Map rather than an object, so that keys such as "constructor" are not
// found on a prototype.
const PRESETS = new Map([
  ["later_today", getLaterToday],
  ["tomorrow", () => getTomorrow(9)],
  ["this_weekend", getThisWeekend],
  ["next_week", getNextWeek],
  ["30_min", getIn30Min],
  ["1_hour", getIn1Hour],
]);

/** The moment of a preset key, or null for "someday" and any unknown key. */
export function resolveSchedule(key) {
  const preset = PRESETS.get(key);
  return preset ? preset() : null;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year, month) {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
}

const DATE_FIELD = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIME_FIELD = /^(\d{2}):(\d{2})$/;

/**
 * The moment of a local date ("YYYY-MM-DD") and time ("HH:MM"). Throws when
 * the texts do not name a real date and time of day.
 *
 * The fields are read here rather than by the Date parser: engines disagree
 * on loose forms, and the parser rolls a 30th of February over into March
 * instead of refusing it.
 */
export function getCustomDateTime(dateText, timeText) {
  const dateMatch = DATE_FIELD.exec(String(dateText ?? ""));
  const timeMatch = TIME_FIELD.exec(String(timeText ?? ""));
  if (!dateMatch || !timeMatch) {
    throw new RangeError(`Invalid date or time: "${dateText ?? ""}" "${timeText ?? ""}"`);
  }
  const [year, month, day] = dateMatch.slice(1).map(Number);
  const [hour, minute] = timeMatch.slice(1).map(Number);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59) {
    throw new RangeError(`Invalid date or time: "${dateText}" "${timeText}"`);
  }
  const date = new Date(0);
  // setFullYear, because the Date constructor reads years 0 to 99 as 19xx.
  // A local time skipped by a daylight-saving change moves forward, as the
  // clock does.
  date.setFullYear(year, month - 1, day);
  date.setHours(hour, minute, 0, 0);
  return toMoment(date);
}

// ---- Wording --------------------------------------------------------------

// Every clock time the page shows, and the time fields it offers, follow
// this one style: the hour cycle of the clock style (the locale's unless the
// user chose one), the hour without a leading zero, the minutes in two
// digits ("9:00 AM" in en-US, "09:00" where the locale writes its hours that
// way).
const CLOCK_STYLE = { hour: "numeric", minute: "2-digit" };

function clockOptions() {
  return { ...CLOCK_STYLE, ...hourCycleOption() };
}

/** The local time of day in the page's clock style ("9:00 AM" in en-US). */
export function formatTime(moment) {
  return new Date(moment).toLocaleTimeString([], clockOptions());
}

/** A moment's local short date and time of day ("Dec 14, 9:05 AM" in en-US), in the clock style. */
export function formatDateAndTime(moment) {
  return new Date(moment).toLocaleString([], { month: "short", day: "numeric", ...clockOptions() });
}

/**
 * A moment as a preset says when it falls: the clock time alone today, the
 * short weekday and the time within the coming six days ("Wed 9:00"), and
 * the short date before them further ahead ("Jun 22 9:00").
 */
export function formatWhen(moment) {
  const date = new Date(moment);
  if (Number.isNaN(date.getTime())) return "";
  const days = daysFromToday(date);
  const time = formatTime(date);
  if (days === 0) return time;
  if (days > 0 && days <= 6) return `${date.toLocaleDateString([], { weekday: "short" })} ${time}`;
  return `${date.toLocaleDateString([], { month: "short", day: "numeric" })} ${time}`;
}

/** A time of day ("HH:MM", 24-hour) worded in the page's clock style. */
export function formatClock(text) {
  const match = TIME_FIELD.exec(String(text ?? ""));
  if (!match) return "";
  const date = new Date(2000, 0, 1, Number(match[1]), Number(match[2]));
  return formatTime(date);
}

// The locale's words for the two halves of the day, as the clock style
// writes them ("AM" and "PM" in en-US), lower-cased.
function dayPeriods() {
  const word = (hour) =>
    new Intl.DateTimeFormat([], { ...CLOCK_STYLE, hour12: true })
      .formatToParts(new Date(2000, 0, 1, hour))
      .find((part) => part.type === "dayPeriod")
      ?.value.toLowerCase()
      .replace(/\./g, "") ?? "";
  return { am: word(9), pm: word(21) };
}

const CLOCK_TEXT = /^(\d{1,2})(?:[:.h]?(\d{2}))?\s*([^\d\s].*)?$/;

/**
 * Reads a time of day as a person types it ("9", "9:30", "9:30 pm", "21:30",
 * "0930", the locale's own "9:30 AM") and answers it as "HH:MM" on the
 * 24-hour clock, or null when the text is no time of day.
 */
export function parseClock(text) {
  const match = CLOCK_TEXT.exec(String(text ?? "").trim());
  if (!match) return null;
  let hour = Number(match[1]);
  const minute = match[2] === undefined ? 0 : Number(match[2]);
  const period = (match[3] ?? "").toLowerCase().replace(/[.\s]/g, "");
  if (minute > 59) return null;
  if (period) {
    const { am, pm } = dayPeriods();
    const isAm = period === am || period === "am" || period === "a";
    const isPm = period === pm || period === "pm" || period === "p";
    if ((!isAm && !isPm) || hour < 1 || hour > 12) return null;
    hour = (hour % 12) + (isPm ? 12 : 0);
  } else if (hour > 23) {
    return null;
  }
  return `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}`;
}

// Calendar days from today's local date to the moment's, rounded so that a
// 23- or 25-hour day of a daylight-saving change still counts as one day.
function daysFromToday(date) {
  return Math.round((localMidnight(date) - localMidnight(new Date())) / DAY_MS);
}

/**
 * The day a moment falls on, worded to stand beside its clock time: null on
 * today's date (and for a text that is no time), "Yesterday", "3 days ago",
 * "Tomorrow", a weekday name within the coming week, and the short date
 * ("Dec 14") further ahead.
 */
export function formatDayOf(text) {
  if (!text) return null;
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return null;
  const days = daysFromToday(date);
  if (days === 0) return null;
  if (days === -1) return "Yesterday";
  if (days < 0) return `${Math.abs(days)} days ago`;
  if (days === 1) return "Tomorrow";
  if (days <= 6) return WEEKDAYS[date.getDay()];
  return date.toLocaleDateString([], { month: "short", day: "numeric" });
}

/** A short wording of a moment relative to today, for cards and lists. */
export function formatRelativeDate(text) {
  if (!text) return "Someday";
  const date = new Date(text);
  const days = daysFromToday(date);
  if (days === -1) return "Yesterday";
  if (days < 0) return `${Math.abs(days)} days ago`;
  if (days === 0) return formatTime(date);
  if (days === 1) return `Tomorrow ${formatTime(date)}`;
  if (days >= 2 && days <= 6) return `${WEEKDAYS[date.getDay()]} ${formatTime(date)}`;
  if (days >= 7 && days <= 13) return "Next week";
  // Two weeks or more, and an unparsable text, which words itself as the
  // locale's invalid date.
  return date.toLocaleDateString([], { month: "short", day: "numeric" });
}

// ---- Tests ----------------------------------------------------------------

export function isOverdue(text) {
  const date = parse(text);
  return date !== null && date.getTime() < Date.now();
}

export function isToday(text) {
  const date = parse(text);
  return date !== null && sameLocalDay(date, new Date());
}

export function isTomorrow(text) {
  const date = parse(text);
  if (date === null) return false;
  const tomorrow = new Date();
  tomorrow.setDate(tomorrow.getDate() + 1);
  return sameLocalDay(date, tomorrow);
}

/**
 * Local midnight on the first day of the week `weeks` after the one `now`
 * falls in (1: next week), the week beginning on the page's first weekday.
 */
export function weekStartAfter(now, weeks) {
  const intoWeek = (now.getDay() - firstWeekday() + 7) % 7;
  const start = localMidnight(now);
  start.setDate(start.getDate() - intoWeek + 7 * weeks);
  return start;
}

/** From now up to the end of the current week, which begins on the page's first weekday. */
export function isThisWeek(text) {
  const date = parse(text);
  if (date === null) return false;
  const now = new Date();
  return date.getTime() >= now.getTime() && date.getTime() < weekStartAfter(now, 1).getTime();
}

/** The date group a moment falls in, for the Upcoming view. */
export function getDateGroup(text) {
  if (!text) return "Someday";
  if (isOverdue(text)) return "Overdue";
  if (isToday(text)) return "Today";
  if (isTomorrow(text)) return "Tomorrow";
  if (isThisWeek(text)) return "This Week";
  // The calendar's next week, on the same first weekday as this one.
  if (new Date(text).getTime() < weekStartAfter(new Date(), 2).getTime()) return "Next Week";
  return "Later";
}

/** The local date of a Date as "YYYY-MM-DD". */
export function localDateString(date) {
  const pad = (number) => String(number).padStart(2, "0");
  return `${String(date.getFullYear()).padStart(4, "0")}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const SUGGESTION_LEAD_MS = 30 * 60_000;
const SUGGESTION_STEP_MS = 30 * 60_000;

/**
 * The local date ("YYYY-MM-DD") and time ("HH:MM") a chosen-time field starts
 * at: the first half hour of the local clock at least 30 minutes from now.
 */
export function suggestedDateAndTime() {
  const date = new Date(Date.now() + SUGGESTION_LEAD_MS);
  const into = (date.getMinutes() * 60_000 + date.getSeconds() * 1000 + date.getMilliseconds()) % SUGGESTION_STEP_MS;
  if (into > 0) date.setTime(date.getTime() + SUGGESTION_STEP_MS - into);
  const pad = (number) => String(number).padStart(2, "0");
  return { date: localDateString(date), time: `${pad(date.getHours())}:${pad(date.getMinutes())}` };
}

/** The current date in UTC ("YYYY-MM-DD"), which near local midnight is not the local date. */
export function todayDateString() {
  return new Date().toISOString().slice(0, 10);
}

/** The view category an item is counted and shown in. */
export function categorizeItem(item) {
  if (item.status === "done" || item.status === "deleted") return "history";
  if (item.status === "someday") return "someday";
  const target = item.snoozed_until || item.scheduled_at;
  if (!target) return item.category === "someday" ? "someday" : "inbox";
  // Overdue items of any earlier day are due now, so they count as today.
  if (isOverdue(target) || isToday(target)) return "today";
  if (new Date(target).getTime() > Date.now()) return "upcoming";
  return "inbox";
}
