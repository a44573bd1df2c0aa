// How this page writes clock times and where its weeks begin. Both follow
// the locale the page runs in unless the user chose otherwise in Settings;
// this module is the one place that decides, so that every time label, time
// field and week boundary agrees.
//
// The choices arrive with the settings (`followSettings`), which each
// document hands over whenever it reads or saves them.

/** The settings keys, with the value that means "as the locale does it". */
export const CLOCK_STYLE_KEY = "clock_style";
export const WEEK_START_KEY = "week_start";
export const FOLLOW_LOCALE = "locale";

/** The stored values of the clock style other than FOLLOW_LOCALE. */
export const CLOCK_STYLES = ["12", "24"];

/** The stored values of the week's first day other than FOLLOW_LOCALE, with their weekday numbers. */
export const WEEK_STARTS = new Map([
  ["sunday", 0],
  ["monday", 1],
  ["saturday", 6],
]);

// Regions whose weeks do not begin on Monday, as the common locale data has
// them; for engines without week information on their locales.
const SUNDAY_REGIONS = new Set(
  (
    "AG AS BD BR BS BT BW BZ CA CN CO DM DO ET GT GU HK HN ID IL IN JM JP KE KH KR LA MH MM MO MT MX MZ " +
    "NI NP PA PE PH PK PR PT PY SA SG SV TH TT TW UM US VE VI WS YE ZA ZW"
  ).split(" "),
);
const SATURDAY_REGIONS = new Set("AE AF BH DJ DZ EG IQ IR JO KW LY OM QA SD SY".split(" "));
const FRIDAY_REGIONS = new Set(["MV"]);

let chosen = { clock: FOLLOW_LOCALE, weekStart: FOLLOW_LOCALE };

// A page's locale does not change while it runs, and every clock time on it
// asks: the answers are kept, by locale.
let ownLocale = null;
const clockByLocale = new Map();
const weekdayByLocale = new Map();

function remembered(cache, locale, work) {
  if (!cache.has(locale)) cache.set(locale, work(locale));
  return cache.get(locale);
}

/** The locale this page formats in: the one its date and time formats resolve to. */
export function pageLocale() {
  ownLocale ??= new Intl.DateTimeFormat().resolvedOptions().locale;
  return ownLocale;
}

/** "12" or "24": how `locale` writes the hours of a clock time. */
export function localeClockStyle(locale = pageLocale()) {
  return remembered(clockByLocale, locale, () => {
    const { hourCycle, hour12 } = new Intl.DateTimeFormat(locale, { hour: "numeric" }).resolvedOptions();
    if (hourCycle) return hourCycle === "h11" || hourCycle === "h12" ? "12" : "24";
    return hour12 ? "12" : "24";
  });
}

// The region a locale's week is taken from: its own, or the likeliest one
// for its language ("en" is written most in the United States).
function regionOf(locale) {
  try {
    const parsed = new Intl.Locale(locale);
    return parsed.region ?? parsed.maximize().region ?? null;
  } catch {
    return null;
  }
}

/** The first day of `locale`'s week, 0 for Sunday to 6 for Saturday. */
export function localeFirstWeekday(locale = pageLocale()) {
  return remembered(weekdayByLocale, locale, weekStartOf);
}

/** The same, read afresh from the engine's locale data (or the table by region). */
export function weekStartOf(locale) {
  let parsed = null;
  try {
    parsed = new Intl.Locale(locale);
  } catch {
    parsed = null;
  }
  // Newer engines have a method, older ones a property; both count Monday 1
  // to Sunday 7.
  const info = typeof parsed?.getWeekInfo === "function" ? parsed.getWeekInfo() : parsed?.weekInfo;
  if (Number.isInteger(info?.firstDay) && info.firstDay >= 1 && info.firstDay <= 7) return info.firstDay % 7;
  const region = regionOf(locale);
  if (SUNDAY_REGIONS.has(region)) return 0;
  if (SATURDAY_REGIONS.has(region)) return 6;
  if (FRIDAY_REGIONS.has(region)) return 5;
  return 1;
}

/**
 * Takes the user's choices from a settings map. Unknown or missing values
 * follow the locale, so a backup from elsewhere cannot leave the page without
 * a clock.
 */
export function followSettings(settings) {
  const clock = settings?.[CLOCK_STYLE_KEY];
  const weekStart = settings?.[WEEK_START_KEY];
  chosen = {
    clock: CLOCK_STYLES.includes(clock) ? clock : FOLLOW_LOCALE,
    weekStart: WEEK_STARTS.has(weekStart) ? weekStart : FOLLOW_LOCALE,
  };
}

/** "12" or "24": the clock style every time on the page is written in. */
export function clockStyle() {
  return chosen.clock === FOLLOW_LOCALE ? localeClockStyle() : chosen.clock;
}

/** The weekday the page's weeks begin on, 0 for Sunday to 6 for Saturday. */
export function firstWeekday() {
  return chosen.weekStart === FOLLOW_LOCALE ? localeFirstWeekday() : WEEK_STARTS.get(chosen.weekStart);
}

/** Both at once, for code that reads times as people write them. */
export function timeStyle() {
  return { clock: clockStyle(), firstWeekday: firstWeekday() };
}

/**
 * The `Intl.DateTimeFormat` options that write hours in the clock style:
 * none while it is the locale's own, so that the locale's exact pattern
 * stays (its h11 or h24 included).
 */
export function hourCycleOption() {
  const style = clockStyle();
  if (style === localeClockStyle()) return {};
  return { hourCycle: style === "12" ? "h12" : "h23" };
}
