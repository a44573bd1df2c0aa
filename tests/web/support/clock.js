// Local wall-clock times for the date-rule tests. Times are written as
// "YYYY-MM-DD HH:MM[:SS[.sss]]" in the process's TZ, which each test file
// sets before it loads anything that reads the clock.

const LOCAL = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{3}))?)?$/;

/** The instant of a local wall-clock text. */
export function local(text) {
  const match = LOCAL.exec(text);
  if (!match) throw new Error(`bad local time in a test: ${text}`);
  const [year, month, day, hour, minute, second = "0", ms = "0"] = match.slice(1);
  return new Date(Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second), Number(ms));
}

/** The UTC text the page stores for a local wall-clock text. */
export function utc(text) {
  return local(text).toISOString();
}

const pad = (value, width = 2) => String(value).padStart(width, "0");

/** A moment's local wall-clock text, to compare with the tables. */
export function localText(moment) {
  const date = new Date(moment);
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}.${pad(date.getMilliseconds(), 3)}`
  );
}

/** The page's own time form: UTC, three fractional digits, "Z". */
export const PAGE_MOMENT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

/**
 * A mocked clock for one test: `at(time)` moves "now" to a local text or an
 * instant (a Date or milliseconds). `apis` are the timer functions mocked
 * (Node's names); the clock alone by default, add "setTimeout" for fake
 * timeouts that `t.mock.timers.tick` runs.
 */
export function mockClock(t, { apis = ["Date"] } = {}) {
  let enabled = false;
  return function at(time) {
    const now = typeof time === "string" ? local(time).getTime() : new Date(time).getTime();
    if (enabled) {
      t.mock.timers.setTime(now);
    } else {
      t.mock.timers.enable({ apis, now });
      enabled = true;
    }
    return new Date(now);
  };
}

// Wordings that come from the locale are checked only where the locale is
// the one the expectations are written in.
export const EN_US = new Intl.DateTimeFormat().resolvedOptions().locale === "en-US";
export const NEEDS_EN_US = EN_US ? false : "the default locale is not en-US";
