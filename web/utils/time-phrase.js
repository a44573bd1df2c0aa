// Finds when a typed line wants its item back: "call the dentist tomorrow
// 6pm" is "call the dentist", tomorrow at 18:00.
//
// The rule that keeps titles safe: only the END of the text is read, and a
// phrase counts only when every word from its first to the end of the text
// belongs to it, and something is left before it for the title. A month, a
// weekday or a number inside a title ("March of Progress essay", "Fix the
// 2pm bug report") is never read, and neither is anything the text ends
// inside quotes ("Read 'Friday Black'"). Forms that could as well be part of
// a name are read only with a word that makes them a time: a short weekday
// needs "on", "this", "next" or a time of day ("mon 9:30"), a bare clock
// time without "am"/"pm" needs "at" or a day ("John 3:16" stays a verse),
// a day of the month alone needs "the" or "on" ("on the 24th"), a number
// pair is a date only in the order the locale writes dates and not after a
// word that counts parts ("part 1/3"), and year-month texts ("Invoice
// 2026-12") are never dates. Nor is a phrase read after a word that makes
// the day what the item is about, or only half says when ("about Tuesday",
// "for friday", "every monday", "last friday").
//
// A day without an hour comes back at the hour the presets use: 09:00 (as
// "Tomorrow" and "Next Week" do), 10:00 on a weekend day (as "This Weekend"
// does); "tonight" and evenings at 20:00 (as "This Evening" does); "today"
// alone follows "Later Today". Calendar arithmetic is done on the local
// clock, so a daylight-saving change moves no day's hour; "in 2 hours" is
// elapsed time.

const PRESET_HOUR = 9;
const WEEKEND_HOUR = 10;
const EVENING_HOUR = 20;
const LATER_TODAY_HOURS = 3;

const PERIOD_HOURS = new Map([
  ["morning", 9],
  ["afternoon", 15],
  ["evening", EVENING_HOUR],
  ["night", EVENING_HOUR],
]);

const WEEKDAY_NAMES = new Map([
  ["sunday", 0],
  ["monday", 1],
  ["tuesday", 2],
  ["wednesday", 3],
  ["thursday", 4],
  ["friday", 5],
  ["saturday", 6],
]);

// Short forms, read only where a word around them makes them a day.
const WEEKDAY_SHORT = new Map([
  ["sun", 0],
  ["mon", 1],
  ["tue", 2],
  ["tues", 2],
  ["wed", 3],
  ["thu", 4],
  ["thur", 4],
  ["thurs", 4],
  ["fri", 5],
  ["sat", 6],
]);

// Named days that are names first: "Watch Black Friday" keeps its Friday.
const NAMED_DAYS = new Set([
  "black friday",
  "good friday",
  "girl friday",
  "man friday",
  "cyber monday",
  "blue monday",
  "easter monday",
  "easter sunday",
  "palm sunday",
  "super tuesday",
  "ash wednesday",
  "maundy thursday",
  "holy saturday",
]);

const MONTHS = new Map([
  ["january", 1],
  ["jan", 1],
  ["february", 2],
  ["feb", 2],
  ["march", 3],
  ["mar", 3],
  ["april", 4],
  ["apr", 4],
  ["may", 5],
  ["june", 6],
  ["jun", 6],
  ["july", 7],
  ["jul", 7],
  ["august", 8],
  ["aug", 8],
  ["september", 9],
  ["sep", 9],
  ["sept", 9],
  ["october", 10],
  ["oct", 10],
  ["november", 11],
  ["nov", 11],
  ["december", 12],
  ["dec", 12],
]);

const TOMORROW_WORDS = new Set(["tomorrow", "tmrw", "tmr", "tomorow", "tommorow", "tommorrow"]);

const NUMBER_WORDS = new Map([
  ["a", 1],
  ["an", 1],
  ["one", 1],
  ["two", 2],
  ["three", 3],
  ["four", 4],
  ["five", 5],
  ["six", 6],
  ["seven", 7],
  ["eight", 8],
  ["nine", 9],
  ["ten", 10],
  ["twelve", 12],
]);

const UNITS = new Map([
  ["min", "minute"],
  ["mins", "minute"],
  ["minute", "minute"],
  ["minutes", "minute"],
  ["h", "hour"],
  ["hr", "hour"],
  ["hrs", "hour"],
  ["hour", "hour"],
  ["hours", "hour"],
  ["day", "day"],
  ["days", "day"],
  ["week", "week"],
  ["weeks", "week"],
  ["month", "month"],
  ["months", "month"],
]);

// Words after which a number pair counts parts, not days: "part 1/3".
const COUNTING_WORDS = new Set([
  "part",
  "page",
  "pages",
  "chapter",
  "chapters",
  "ch",
  "episode",
  "ep",
  "step",
  "steps",
  "season",
  "vol",
  "volume",
  "no",
  "number",
  "issue",
  "question",
  "round",
  "game",
  "lesson",
  "unit",
  "section",
  "level",
  "book",
  "track",
  "disc",
  "task",
  "item",
  "items",
  "of",
]);

const LONGEST_PHRASE = 10;
const CONNECTORS = new Set(["on", "by"]);
// A phrase right after one of these is half a phrase ("last friday", the
// title "next"): it is not read.
// "about", "for" and "every" make the day part of what the item is about:
// "Call the dentist about Tuesday", "Book a table for friday".
const LEADING_WORDS = new Set([
  "next",
  "this",
  "last",
  "on",
  "by",
  "at",
  "in",
  "the",
  "until",
  "till",
  "from",
  "before",
  "after",
  "since",
  "about",
  "for",
  "every",
  "each",
  "of",
]);
const QUOTES = /["'“”‘’«»]$/;
const PATH_START = /^(?:\/|~\/|[A-Za-z]:[\\/]|\\\\)/;
const DOUBLE_QUOTES = /["“”«»]/g;

// ---- Locale ------------------------------------------------------------------

/**
 * The order the locale writes a numeric date in: "mdy" where the month comes
 * before the day (en-US, and year-first locales such as ja-JP), "dmy" elsewhere.
 */
export function localeDateOrder(locale = undefined) {
  const parts = new Intl.DateTimeFormat(locale, { year: "numeric", month: "numeric", day: "numeric" }).formatToParts(
    new Date(2000, 11, 24),
  );
  const order = parts.filter((part) => part.type === "day" || part.type === "month").map((part) => part.type[0]);
  return order[0] === "m" ? "mdy" : "dmy";
}

// ---- Words -------------------------------------------------------------------

// Words with where they stand in the text; punctuation that ends a clause
// (a comma, a full stop after a word) goes with the word before it.
function wordsOf(text) {
  const words = [];
  const pattern = /\S+/g;
  let match;
  while ((match = pattern.exec(text)) !== null) {
    const raw = match[0];
    let word = raw.replace(/[,;!?]+$/, "").toLowerCase();
    // A full stop after a word ends the sentence; "p.m." and "24.12." keep theirs.
    if (/[a-z]\.$/.test(word) && !/(^|\d)[ap]\.m\.$/.test(word)) word = word.slice(0, -1);
    words.push({ raw, word, start: match.index, end: match.index + raw.length });
  }
  return words;
}

const ORDINAL = /^(\d{1,2})(?:st|nd|rd|th)?$/;
const ORDINAL_ONLY = /^(\d{1,2})(st|nd|rd|th)$/;
const YEAR = /^(\d{4})$/;
const CLOCK = /^(\d{1,2})(?:[:.](\d{2}))?(am|pm|a\.m\.|p\.m\.|a|p)?$/;
const NUMERIC_DATE = /^(\d{1,2})([/.])(\d{1,2})(?:\2(\d{2}|\d{4}))?(\.)?$/;

function clockOf(word, { needsPeriod }) {
  const match = CLOCK.exec(word);
  if (!match) return null;
  let hour = Number(match[1]);
  const minute = match[2] === undefined ? 0 : Number(match[2]);
  const period = match[3]?.[0];
  if (minute > 59) return null;
  if (period) {
    if (hour < 1 || hour > 12) return null;
    hour = (hour % 12) + (period === "p" ? 12 : 0);
    return { hour, minute };
  }
  // "9" alone is no time: too many titles end in a number.
  if (needsPeriod || match[2] === undefined || match[1].length > 2 || hour > 23) return null;
  // "9.30" is a time only with its period; without one it reads as a number.
  if (word.includes(".")) return null;
  // "3:15" on a 12-hour clock may be either half of the day; "03:15" may not.
  const halfDay = hour >= 1 && hour <= 12 && !match[1].startsWith("0");
  return { hour, minute, halfDay };
}

// Where the clock has 12 hours, an hour written without "am" or "pm" is
// taken as people mean it on a day named: 7 to 11 in the morning, 12 to 6
// in the afternoon and evening ("tomorrow at 3:30" is 15:30).
function daytimeHour(time, ctx) {
  if (!time.halfDay || ctx.clock !== "12") return time.hour;
  return time.hour >= 7 && time.hour <= 11 ? time.hour : (time.hour % 12) + 12;
}

// A time of day over words[i..]: "6pm", "6 pm", "at 18:00", "noon"; with
// `bare` false a clock time needs "am"/"pm" or "at".
function readTime(words, i, { bare }) {
  let at = i;
  let withAt = false;
  if (words[at]?.word === "at" || words[at]?.word === "@") {
    at += 1;
    withAt = true;
  }
  const word = words[at]?.word;
  if (word === undefined) return null;
  if (word === "noon" || word === "midday") return { hour: 12, minute: 0, next: at + 1 };
  const followed = words[at + 1]?.word;
  if (followed && /^(am|pm|a\.m\.|p\.m\.)$/.test(followed)) {
    const time = clockOf(word + followed, { needsPeriod: true });
    return time ? { ...time, next: at + 2 } : null;
  }
  const time = clockOf(word, { needsPeriod: !bare && !withAt });
  return time ? { ...time, next: at + 1 } : null;
}

// "morning", "in the evening", "at night".
function readPeriod(words, i) {
  let at = i;
  if (words[at]?.word === "in" && words[at + 1]?.word === "the") at += 2;
  else if (words[at]?.word === "at" && words[at + 1]?.word === "night") at += 1;
  const hour = PERIOD_HOURS.get(words[at]?.word);
  return hour === undefined ? null : { hour, minute: 0, next: at + 1 };
}

function numberOf(word) {
  if (/^\d{1,3}$/.test(word)) return Number(word);
  return NUMBER_WORDS.get(word) ?? null;
}

// ---- Calendar ----------------------------------------------------------------

function atLocal(year, month, day, hour, minute) {
  const date = new Date(0);
  date.setFullYear(year, month - 1, day);
  // A time skipped by a daylight-saving change moves forward, as the clock does.
  date.setHours(hour, minute, 0, 0);
  return date;
}

function dayAfter(now, days) {
  const date = new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, 12);
  return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate() };
}

function today(now) {
  return dayAfter(now, 0);
}

function daysInMonth(year, month) {
  return new Date(year, month, 0, 12).getDate();
}

function validDay(year, month, day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

function compareDays(a, b) {
  return a.year - b.year || a.month - b.month || a.day - b.day;
}

// The coming weekday of that number, never today.
function comingWeekday(now, weekday) {
  const ahead = (weekday - now.getDay() + 7) % 7 || 7;
  return dayAfter(now, ahead);
}

// A month and day without a year: this year's unless it is past, then next year's.
function nextDate(now, month, day) {
  let year = now.getFullYear();
  if (!validDay(year, month, day) && !(month === 2 && day === 29)) return null;
  for (let tries = 0; tries < 8; tries += 1, year += 1) {
    if (validDay(year, month, day) && compareDays({ year, month, day }, today(now)) >= 0) return { year, month, day };
  }
  return null;
}

// A day of the month alone: this month's unless it is past, else the next
// month that has such a day.
function nextDayOfMonth(now, day) {
  if (day < 1 || day > 31) return null;
  let year = now.getFullYear();
  let month = now.getMonth() + 1;
  for (let tries = 0; tries < 13; tries += 1) {
    if (validDay(year, month, day) && compareDays({ year, month, day }, today(now)) >= 0) return { year, month, day };
    month += 1;
    if (month > 12) {
      month = 1;
      year += 1;
    }
  }
  return null;
}

function addMonths(now, count) {
  const month0 = now.getMonth() + count;
  const year = now.getFullYear() + Math.floor(month0 / 12);
  const month = (((month0 % 12) + 12) % 12) + 1;
  return { year, month, day: Math.min(now.getDate(), daysInMonth(year, month)) };
}

// The Monday of the locale's next week: the week after the one today is
// in, as the locale starts its weeks.
function nextWeekMonday(now, weekStart) {
  const intoWeek = (now.getDay() - weekStart + 7) % 7;
  const startOfNext = 7 - intoWeek;
  const toMonday = (1 - ((now.getDay() + startOfNext) % 7) + 7) % 7;
  return dayAfter(now, startOfNext + toMonday);
}

// The weekend's next 10:00 still ahead: Saturday's, or on a Saturday
// after ten Sunday's, or on a Sunday after ten the coming Saturday's.
function weekendDay(now) {
  const weekday = now.getDay();
  const todayDay = today(now);
  const beforeTen = now.getTime() < atLocal(todayDay.year, todayDay.month, todayDay.day, WEEKEND_HOUR, 0).getTime();
  if (weekday === 6) return beforeTen ? todayDay : dayAfter(now, 1);
  if (weekday === 0) return beforeTen ? todayDay : dayAfter(now, 6);
  return dayAfter(now, 6 - weekday);
}

// ---- Day phrases -------------------------------------------------------------

// A day over words[i..]: { day, hour (the default hour), next, needsTime }.
// `needsTime` marks a day that is read only with a time beside it.
function readDay(words, i, ctx) {
  const { now } = ctx;
  const word = words[i]?.word;
  const following = words[i + 1]?.word;
  if (word === undefined) return null;

  if (word === "today") return { day: today(now), laterToday: true, next: i + 1 };
  if (word === "later" && following === "today") return { day: today(now), laterToday: true, next: i + 2 };
  if (word === "tonight") return { day: today(now), hour: EVENING_HOUR, next: i + 1, period: true };
  if (TOMORROW_WORDS.has(word)) return { day: dayAfter(now, 1), hour: PRESET_HOUR, next: i + 1 };
  if (word === "this" && PERIOD_HOURS.has(following)) {
    return { day: today(now), hour: PERIOD_HOURS.get(following), next: i + 2, period: true };
  }
  // "This weekend", "on the weekend", "at the weekend", "over the weekend";
  // "the weekend" alone is what "Plan the weekend" is about.
  if (word === "this" && following === "weekend") return { day: weekendDay(now), hour: WEEKEND_HOUR, next: i + 2 };
  if (word === "the" && following === "weekend" && ctx.afterOn) return { day: weekendDay(now), hour: WEEKEND_HOUR, next: i + 2 };
  if ((word === "at" || word === "over") && following === "the" && words[i + 2]?.word === "weekend") {
    return { day: weekendDay(now), hour: WEEKEND_HOUR, next: i + 3 };
  }
  if (word === "next" && following === "week") return { day: nextWeekMonday(now, ctx.weekStart), hour: PRESET_HOUR, next: i + 2 };
  if (word === "next" && following === "month") {
    const base = addMonths(now, 1);
    return { day: { ...base, day: 1 }, hour: PRESET_HOUR, next: i + 2 };
  }

  // Weekdays: "friday", "this friday", "next friday", "fri 9:30".
  let at = i;
  let named = false;
  if (word === "this" || word === "next") {
    at += 1;
    named = true;
  }
  const dayWord = words[at]?.word;
  if (WEEKDAY_NAMES.has(dayWord) || WEEKDAY_SHORT.has(dayWord)) {
    const weekday = WEEKDAY_NAMES.get(dayWord) ?? WEEKDAY_SHORT.get(dayWord);
    const short = !WEEKDAY_NAMES.has(dayWord);
    const hour = weekday === 0 || weekday === 6 ? WEEKEND_HOUR : PRESET_HOUR;
    return { day: comingWeekday(now, weekday), hour, next: at + 1, needsTime: short && !named && !ctx.afterOn };
  }

  return readDate(words, i, ctx);
}

function withYear(words, at, month, day, ctx) {
  const yearWord = words[at]?.word;
  const year = yearWord && YEAR.exec(yearWord);
  if (year) {
    const value = Number(year[1]);
    return validDay(value, month, day) ? { day: { year: value, month, day }, hour: PRESET_HOUR, next: at + 1 } : null;
  }
  const date = nextDate(ctx.now, month, day);
  return date ? { day: date, hour: PRESET_HOUR, next: at } : null;
}

// Dates: "dec 24", "december 24th", "24 dec", "24th of december", "the
// 24th", "24/12" or "12/24" as the locale writes them, with a year or not.
function readDate(words, i, ctx) {
  const word = words[i].word;
  const following = words[i + 1]?.word;

  // Month first: "dec 24", "dec 24th, 2027".
  if (MONTHS.has(word) && following !== undefined) {
    const dayMatch = ORDINAL.exec(following.replace(/,$/, ""));
    if (dayMatch) return withYear(words, i + 2, MONTHS.get(word), Number(dayMatch[1]), ctx);
    return null;
  }

  // Day first: "24 dec", "24th of december", "the 24th", "the 24th of dec".
  let at = i;
  let withThe = false;
  if (word === "the") {
    at += 1;
    withThe = true;
  }
  const dayText = words[at]?.word;
  if (dayText === undefined) return null;
  const ordinal = ORDINAL.exec(dayText);
  if (ordinal) {
    const day = Number(ordinal[1]);
    let monthAt = at + 1;
    if (words[monthAt]?.word === "of") monthAt += 1;
    const month = MONTHS.get(words[monthAt]?.word);
    if (month !== undefined) return withYear(words, monthAt + 1, month, day, ctx);
    // The day of the month alone needs its ordinal and "the" or "on": "on the 24th".
    if ((withThe || ctx.afterOn) && ORDINAL_ONLY.test(dayText)) {
      const date = nextDayOfMonth(ctx.now, day);
      return date ? { day: date, hour: PRESET_HOUR, next: at + 1 } : null;
    }
    return null;
  }

  if (withThe) return null;
  return readNumericDate(words, i, ctx);
}

function readNumericDate(words, i, ctx) {
  const match = NUMERIC_DATE.exec(words[i].word);
  if (!match) return null;
  const [, first, separator, second, yearText, trailingDot] = match;
  // "2.5" is a version, "24.12." a date: with dots the date needs its last dot or a year.
  if (separator === "." && !trailingDot && !yearText) return null;
  if (separator === "/" && trailingDot) return null;
  if (i > 0 && COUNTING_WORDS.has(words[i - 1].word.replace(/^#/, "")) && !ctx.afterOn) return null;
  const [day, month] = ctx.dateOrder === "mdy" ? [Number(second), Number(first)] : [Number(first), Number(second)];
  if (yearText) {
    const year = yearText.length === 2 ? 2000 + Number(yearText) : Number(yearText);
    return validDay(year, month, day) ? { day: { year, month, day }, hour: PRESET_HOUR, next: i + 1 } : null;
  }
  if (month < 1 || month > 12) return null;
  const date = nextDate(ctx.now, month, day);
  return date ? { day: date, hour: PRESET_HOUR, next: i + 1 } : null;
}

// ---- Whole phrases -------------------------------------------------------------

// "in 2 hours", "in 3 days", "in half an hour", "in a week at 6pm".
function readRelative(words, i, ctx) {
  if (words[i]?.word !== "in") return null;
  const { now } = ctx;
  if (words[i + 1]?.word === "half" && words[i + 2]?.word === "an" && words[i + 3]?.word === "hour" && i + 4 === words.length) {
    return { moment: new Date(now.getTime() + 30 * 60_000) };
  }
  let count = numberOf(words[i + 1]?.word ?? "");
  let unitAt = i + 2;
  // "in 2h", "in 30min".
  const joined = /^(\d{1,3})(min|mins|h|hr|hrs|d|days?|w|weeks?)$/.exec(words[i + 1]?.word ?? "");
  let unit;
  if (joined) {
    count = Number(joined[1]);
    unitAt = i + 1;
    unit = { d: "day", w: "week" }[joined[2]] ?? UNITS.get(joined[2]);
  } else {
    unit = UNITS.get(words[unitAt]?.word);
  }
  if (count === null || count < 1 || !unit) return null;
  const next = unitAt + 1;
  if (unit === "minute" || unit === "hour") {
    if (next !== words.length) return null;
    const ms = count * (unit === "minute" ? 60_000 : 3_600_000);
    return { moment: new Date(now.getTime() + ms) };
  }
  const day = unit === "month" ? addMonths(now, count) : dayAfter(now, count * (unit === "week" ? 7 : 1));
  return finishDay({ day, hour: PRESET_HOUR, next }, words, ctx);
}

// A day followed by the end, a time ("at 6pm", "9:30") or a period ("morning").
function finishDay(dayPart, words, ctx) {
  const { next } = dayPart;
  if (next === words.length) {
    if (dayPart.needsTime) return null;
    return { day: dayPart.day, hour: dayPart.hour, minute: 0, laterToday: dayPart.laterToday };
  }
  const time = readTime(words, next, { bare: true });
  if (time && time.next === words.length) return { day: dayPart.day, hour: daytimeHour(time, ctx), minute: time.minute };
  if (!dayPart.period) {
    const period = readPeriod(words, next);
    if (period && period.next === words.length && !dayPart.laterToday) return { day: dayPart.day, hour: period.hour, minute: 0 };
  }
  return null;
}

// Everything from words[i] to the end as one phrase, or null.
function readPhrase(words, i, ctx) {
  let at = i;
  let afterOn = false;
  if (CONNECTORS.has(words[at]?.word)) {
    afterOn = true;
    at += 1;
  }
  if (at >= words.length) return null;
  const word = words[at].word;
  const local = { ...ctx, afterOn };

  if ((word === "someday" || word === "sometime") && at + 1 === words.length && !afterOn) return { someday: true };
  if (word === "some" && words[at + 1]?.word === "day" && at + 2 === words.length && !afterOn) return { someday: true };

  const relative = afterOn ? null : readRelative(words, at, local);
  if (relative) return relative;

  const dayPart = readDay(words, at, local);
  if (dayPart) {
    const named = words
      .slice(Math.max(0, at - 1), dayPart.next)
      .map((w) => w.word)
      .join(" ");
    if (NAMED_DAYS.has(named)) return null;
    const done = finishDay(dayPart, words, local);
    if (done) return done;
  }

  // A time first, then perhaps a day: "6pm", "at 18:00", "by 6pm friday".
  const time = readTime(words, at, { bare: false });
  if (!time) return null;
  if (time.next === words.length) {
    return { timeOnly: true, hour: time.hour, minute: time.minute, eitherHalf: time.halfDay && ctx.clock === "12" };
  }
  const dayAt = words[time.next]?.word === "on" ? time.next + 1 : time.next;
  const laterDay = readDay(words, dayAt, { ...ctx, afterOn: dayAt !== time.next });
  if (laterDay && laterDay.next === words.length && !laterDay.laterToday) {
    return { day: laterDay.day, hour: daytimeHour(time, ctx), minute: time.minute };
  }
  return null;
}

function momentOf(found, now) {
  if (found.moment) return found.moment;
  if (found.timeOnly) {
    // The next time the clock shows it: today, or tomorrow once it has
    // passed; on a 12-hour clock "at 3:15" is whichever 3:15 comes first.
    const hours = found.eitherHalf ? [found.hour % 12, (found.hour % 12) + 12] : [found.hour];
    const candidates = [0, 1].flatMap((days) => {
      const day = dayAfter(now, days);
      return hours.map((hour) => atLocal(day.year, day.month, day.day, hour, found.minute));
    });
    return candidates.filter((date) => date.getTime() > now.getTime()).sort((a, b) => a - b)[0];
  }
  if (found.laterToday) {
    // As "Later Today": three hours on, no later than the evening hour.
    const later = new Date(now.getTime());
    later.setHours(later.getHours() + LATER_TODAY_HOURS);
    if (later.getHours() >= EVENING_HOUR) later.setHours(EVENING_HOUR, 0, 0, 0);
    if (later.getTime() > now.getTime() && later.getDate() === now.getDate()) return later;
    const next = dayAfter(now, 1);
    return atLocal(next.year, next.month, next.day, EVENING_HOUR, 0);
  }
  const { year, month, day } = found.day;
  return atLocal(year, month, day, found.hour, found.minute);
}

/**
 * Reads a time phrase at the end of `text`, resolved against `now` (a Date),
 * with the locale's `dateOrder` ("dmy" or "mdy"), the first day of its week
 * `weekStart` (0 Sunday to 6 Saturday) and its `clock` ("12" or "24" hours).
 * Answers null when the text ends
 * in no phrase, or
 * `{ title, moment, someday, start, end }`: the text before the phrase
 * (trimmed), the moment as the page's UTC text (null for Someday), whether
 * it is Someday, and where the phrase stands in `text`.
 */
export function findTimePhrase(text, { now = new Date(), dateOrder = localeDateOrder(), weekStart = 1, clock = "24" } = {}) {
  const source = String(text ?? "");
  // A path is kept whole: a folder's name may hold blanks and end in a date.
  if (PATH_START.test(source.trimStart())) return null;
  const trimmedEnd = source.replace(/\s+$/, "");
  // Quoted text is kept as typed: nothing the text ends inside quotes is read.
  if (QUOTES.test(trimmedEnd)) return null;
  const words = wordsOf(trimmedEnd);
  if (words.length < 2) return null;
  const ctx = { now, dateOrder, weekStart, clock };
  // No phrase is longer than this many words ("on the 24th of december 2027
  // at 6:30 pm"): a long pasted text is not read from its start at each key.
  const first = Math.max(1, words.length - LONGEST_PHRASE);
  // A word that ends a clause with punctuation ("Paris, tomorrow") is fine
  // before the phrase but not inside it.
  for (let i = first; i < words.length; i += 1) {
    const inside = words.slice(i, -1).some((w) => /[,;!?]$/.test(w.raw) && !/^\d/.test(w.word));
    if (inside) continue;
    const found = readPhrase(words, i, ctx);
    if (!found) continue;
    if (LEADING_WORDS.has(words[i - 1].word)) return null;
    const before = trimmedEnd.slice(0, words[i].start);
    // An open double quote before the phrase holds it: it is quoted text.
    if ((before.match(DOUBLE_QUOTES) ?? []).length % 2 === 1) return null;
    const title = before.replace(/[\s,;:–—-]+$/, "").trim();
    if (!title) return null;
    const start = words[i].start;
    if (found.someday) return { title, moment: null, someday: true, start, end: trimmedEnd.length };
    const moment = momentOf(found, now);
    if (Number.isNaN(moment.getTime())) return null;
    return { title, moment: moment.toISOString(), someday: false, start, end: trimmedEnd.length };
  }
  return null;
}
