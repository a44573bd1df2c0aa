// The clock style and the week's first day: what each locale has, what the
// user's settings change, and the week bounds and time labels that follow.
process.env.TZ = "Europe/Berlin";

const assert = (await import("node:assert/strict")).default;
const { afterEach, describe, test } = await import("node:test");
const { mockClock, utc } = await import("./support/clock.js");
const { formatClock, formatTime, getDateGroup, weekStartAfter, localDateString } = await import(
  "../../web/utils/date-utils.js"
);
const { clockStyle, firstWeekday, followSettings, localeClockStyle, localeFirstWeekday, timeStyle, weekStartOf } = await import(
  "../../web/utils/time-style.js"
);

afterEach(() => followSettings({}));

describe("what the locale has", () => {
  // locale, clock style, first weekday (0 Sunday to 6 Saturday)
  const ROWS = [
    ["en-US", "12", 0],
    ["en-GB", "24", 1],
    ["de-DE", "24", 1],
    ["en", "12", 0],
    ["fr-CA", "24", 0],
    ["ar-EG", "12", 6],
    ["en-US-u-fw-mon", "12", 1],
    ["en-US-u-hc-h23", "24", 0],
  ];
  for (const [locale, clock, weekday] of ROWS) {
    test(locale, () => {
      assert.equal(localeClockStyle(locale), clock);
      assert.equal(localeFirstWeekday(locale), weekday);
    });
  }

  test("without week information on locales, the region decides", (t) => {
    // As in engines that have neither the method nor the property.
    const proto = Intl.Locale.prototype;
    for (const name of ["getWeekInfo", "weekInfo"]) {
      const own = Object.getOwnPropertyDescriptor(proto, name);
      if (!own) continue;
      delete proto[name];
      t.after(() => Object.defineProperty(proto, name, own));
    }
    assert.equal(new Intl.Locale("de-DE").weekInfo, undefined);
    const rows = [
      ["en-US", 0],
      ["en", 0],
      ["pt-BR", 0],
      ["de-DE", 1],
      ["en-GB", 1],
      ["de", 1],
      ["fa-IR", 6],
      ["ar-AE", 6],
      ["dv-MV", 5],
      ["not a locale", 1],
    ];
    for (const [locale, weekday] of rows) assert.equal(weekStartOf(locale), weekday, locale);
  });
});

describe("the user's choices", () => {
  test("follow the locale until chosen, and again for values not known", () => {
    const own = { clock: localeClockStyle(), firstWeekday: localeFirstWeekday() };
    for (const settings of [{}, null, { clock_style: "locale", week_start: "locale" }, { clock_style: "13", week_start: "friday" }]) {
      followSettings(settings);
      assert.deepEqual(timeStyle(), own, JSON.stringify(settings));
    }
    followSettings({ clock_style: "24", week_start: "saturday" });
    assert.deepEqual([clockStyle(), firstWeekday()], ["24", 6]);
    followSettings({ clock_style: "12", week_start: "sunday" });
    assert.deepEqual([clockStyle(), firstWeekday()], ["12", 0]);
  });

  test("every clock time is written in the chosen style", () => {
    const evening = new Date(2024, 5, 12, 21, 5);
    followSettings({ clock_style: "24" });
    assert.match(formatTime(evening), /^21.05$/);
    assert.match(formatClock("07:30"), /^0?7.30$/);
    followSettings({ clock_style: "12" });
    assert.match(formatTime(evening), /^9.05\s?\S+$/);
    assert.notEqual(formatTime(evening), formatTime(new Date(2024, 5, 12, 9, 5)));
  });
});

describe("week bounds", () => {
  // first day, now, the local dates on which next week and the week after begin
  const ROWS = [
    ["monday", "2024-06-12 12:00", "2024-06-17", "2024-06-24"],
    ["sunday", "2024-06-12 12:00", "2024-06-16", "2024-06-23"],
    ["saturday", "2024-06-12 12:00", "2024-06-15", "2024-06-22"],
    // On the first day itself, and on the last.
    ["monday", "2024-06-17 00:00", "2024-06-24", "2024-07-01"],
    ["sunday", "2024-06-15 23:59", "2024-06-16", "2024-06-23"],
    ["saturday", "2024-06-15 08:00", "2024-06-22", "2024-06-29"],
    // Across a month, a year and the spring change of the clocks (31 March).
    ["monday", "2024-12-31 10:00", "2025-01-06", "2025-01-13"],
    ["sunday", "2024-03-27 10:00", "2024-03-31", "2024-04-07"],
  ];
  for (const [weekStart, now, next, after] of ROWS) {
    test(`${weekStart} weeks at ${now}`, (t) => {
      const current = mockClock(t)(now);
      followSettings({ week_start: weekStart });
      for (const [weeks, date] of [[1, next], [2, after]]) {
        const start = weekStartAfter(current, weeks);
        assert.equal(localDateString(start), date);
        assert.deepEqual([start.getHours(), start.getMinutes()], [0, 0]);
      }
    });
  }

  test("This Week and Next Week in Upcoming end where the chosen weeks do", (t) => {
    mockClock(t)("2024-06-12 12:00");
    // moment, its group with weeks from Monday, from Sunday, from Saturday
    const rows = [
      ["2024-06-14 18:00", "This Week", "This Week", "This Week"],
      ["2024-06-15 10:00", "This Week", "This Week", "Next Week"],
      ["2024-06-16 10:00", "This Week", "Next Week", "Next Week"],
      ["2024-06-17 10:00", "Next Week", "Next Week", "Next Week"],
      ["2024-06-22 10:00", "Next Week", "Next Week", "Later"],
      ["2024-06-23 10:00", "Next Week", "Later", "Later"],
      ["2024-06-24 10:00", "Later", "Later", "Later"],
    ];
    for (const [moment, ...groups] of rows) {
      const got = ["monday", "sunday", "saturday"].map((weekStart) => {
        followSettings({ week_start: weekStart });
        return getDateGroup(utc(moment));
      });
      assert.deepEqual(got, groups, moment);
    }
  });
});
