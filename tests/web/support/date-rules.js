// The date rules, written in local wall-clock time so that the same tables
// hold in every zone. Each zone's test file sets TZ, loads this module and
// runs the tables, then checks the UTC texts that only hold in its zone.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  categorizeItem,
  formatClock,
  formatDayOf,
  formatRelativeDate,
  formatTime,
  getCustomDateTime,
  getDateGroup,
  getTomorrow,
  isOverdue,
  isThisWeek,
  isToday,
  isTomorrow,
  laterTodayMovesToTomorrow,
  parseClock,
  resolveSchedule,
  sameLocalDay,
  suggestedDateAndTime,
  todayDateString,
} from "../../../web/utils/date-utils.js";
import { followSettings } from "../../../web/utils/time-style.js";
import { NEEDS_EN_US, PAGE_MOMENT, local, localText, mockClock, utc } from "./clock.js";

const DAY = 86_400_000;
const HOUR = 3_600_000;

// June 2024: Mon 10, Tue 11, Wed 12, Thu 13, Fri 14, Sat 15, Sun 16, Mon 17.

function checkAll(rows, run) {
  for (const row of rows) run(row);
}

export function describeDateRules() {
  describe("schedule presets", () => {
    test("each preset key gives its local moment as UTC page text", (t) => {
      const at = mockClock(t);
      const rows = [
        // now, key, expected local moment
        ["2024-06-12 09:15:30.250", "later_today", "2024-06-12 12:15:30.250"],
        ["2024-06-12 16:59", "later_today", "2024-06-12 19:59:00.000"],
        ["2024-06-12 17:45:10.500", "later_today", "2024-06-12 20:00:00.000"],
        // Once no moment of it is left today (past, or already tomorrow), tomorrow evening.
        ["2024-06-12 19:59", "later_today", "2024-06-12 20:00:00.000"],
        ["2024-06-12 20:00", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-12 20:01", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-12 20:30", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-12 20:59", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-12 21:00", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-12 23:10", "later_today", "2024-06-13 20:00:00.000"],
        ["2024-06-30 23:10", "later_today", "2024-07-01 20:00:00.000"],
        ["2024-06-12 23:59", "tomorrow", "2024-06-13 09:00:00.000"],
        ["2024-06-12 00:00", "tomorrow", "2024-06-13 09:00:00.000"],
        ["2024-06-30 15:00", "tomorrow", "2024-07-01 09:00:00.000"],
        ["2024-12-31 23:59:59.999", "tomorrow", "2025-01-01 09:00:00.000"],
        ["2024-06-15 08:00", "this_weekend", "2024-06-22 10:00:00.000"],
        ["2024-06-15 23:30", "this_weekend", "2024-06-22 10:00:00.000"],
        ["2024-06-14 23:59", "this_weekend", "2024-06-15 10:00:00.000"],
        ["2024-06-16 09:00", "this_weekend", "2024-06-22 10:00:00.000"],
        ["2024-06-10 12:00", "this_weekend", "2024-06-15 10:00:00.000"],
        ["2024-06-10 08:00", "next_week", "2024-06-17 09:00:00.000"],
        ["2024-06-16 23:30", "next_week", "2024-06-17 09:00:00.000"],
        ["2024-06-15 12:00", "next_week", "2024-06-17 09:00:00.000"],
        ["2024-06-28 18:00", "next_week", "2024-07-01 09:00:00.000"],
        ["2024-06-12 23:45:12.345", "30_min", "2024-06-13 00:15:12.345"],
        ["2024-06-12 23:30", "1_hour", "2024-06-13 00:30:00.000"],
      ];
      checkAll(rows, ([now, key, expected]) => {
        at(now);
        const moment = resolveSchedule(key);
        assert.match(moment, PAGE_MOMENT, `${key} at ${now}`);
        assert.equal(localText(moment), expected, `${key} at ${now}`);
      });
    });

    test("no preset is ever a moment already past, and later today says when it means tomorrow", (t) => {
      const at = mockClock(t);
      for (const now of ["2024-06-12 00:00", "2024-06-12 16:59", "2024-06-12 19:59", "2024-06-12 20:01", "2024-06-12 20:59", "2024-06-12 23:10", "2024-06-15 23:59"]) {
        at(now);
        for (const key of ["later_today", "tomorrow", "this_weekend", "next_week", "30_min", "1_hour"]) {
          assert.ok(Date.parse(resolveSchedule(key)) > Date.now(), `${key} at ${now}`);
        }
        const tomorrow = !sameLocalDay(new Date(resolveSchedule("later_today")), new Date());
        assert.equal(laterTodayMovesToTomorrow(), tomorrow, now);
        assert.equal(tomorrow, now >= "2024-06-12 20:00" || now.startsWith("2024-06-15"), now);
      }
    });

    test("a chosen time starts on the local date, on the first half hour at least 30 minutes ahead", (t) => {
      const at = mockClock(t);
      for (const [now, date, time] of [
        ["2024-06-12 14:00", "2024-06-12", "14:30"],
        ["2024-06-12 14:10", "2024-06-12", "15:00"],
        ["2024-06-12 14:00:00.001", "2024-06-12", "15:00"],
        ["2024-06-12 19:59", "2024-06-12", "20:30"],
        ["2024-06-12 20:01", "2024-06-12", "21:00"],
        ["2024-06-12 20:59", "2024-06-12", "21:30"],
        ["2024-06-12 23:10", "2024-06-13", "00:00"],
        ["2024-06-12 23:40", "2024-06-13", "00:30"],
      ]) {
        at(now);
        const suggested = suggestedDateAndTime();
        assert.deepEqual(suggested, { date, time }, now);
        assert.ok(Date.parse(getCustomDateTime(suggested.date, suggested.time)) - Date.now() >= 30 * 60_000, now);
      }
    });

    test("someday, unknown and empty keys give no moment", (t) => {
      mockClock(t)("2024-06-12 12:00");
      for (const key of ["someday", "", "tomorrow_9am", "TOMORROW", "constructor", "__proto__", undefined, null]) {
        assert.equal(resolveSchedule(key), null, String(key));
      }
    });

    test("tomorrow takes the hour as a parameter", (t) => {
      mockClock(t)("2024-06-12 23:59");
      assert.equal(localText(getTomorrow(14)), "2024-06-13 14:00:00.000");
      assert.equal(localText(getTomorrow()), "2024-06-13 09:00:00.000");
    });
  });

  describe("custom date and time", () => {
    test("a local date and time becomes its moment with zero seconds", () => {
      const rows = [
        ["2024-06-12", "09:30", "2024-06-12 09:30:00.000"],
        ["2024-02-29", "23:59", "2024-02-29 23:59:00.000"],
        ["2024-12-31", "00:00", "2024-12-31 00:00:00.000"],
      ];
      for (const [date, time, expected] of rows) {
        const moment = getCustomDateTime(date, time);
        assert.match(moment, PAGE_MOMENT);
        assert.equal(localText(moment), expected);
      }
    });

    test("texts that do not make a moment throw", () => {
      const rows = [
        ["2024-06-12", ""],
        ["", "09:30"],
        [undefined, undefined],
        ["2023-02-29", "10:00"],
        ["2024-06-31", "10:00"],
        ["2024-13-01", "10:00"],
        ["2024-06-12", "24:00"],
        ["2024-06-12", "12:60"],
        ["12/06/2024", "09:30"],
        ["2024-06-12", "noon"],
      ];
      for (const [date, time] of rows) {
        assert.throws(() => getCustomDateTime(date, time), RangeError, `${date} ${time}`);
      }
    });
  });

  describe("relative wording", () => {
    test("days before and after today, without the locale", (t) => {
      const at = mockClock(t);
      const rows = [
        // now, moment (local text, or milliseconds after now), wording
        ["2024-06-12 00:01", null, "Someday"],
        ["2024-06-12 00:01", "", "Someday"],
        ["2024-06-12 00:01", undefined, "Someday"],
        ["2024-06-12 00:01", "2024-06-11 23:59", "Yesterday"],
        ["2024-06-12 23:59", "2024-06-11 00:00", "Yesterday"],
        ["2024-06-12 00:01", "2024-06-09 00:00", "3 days ago"],
        ["2024-06-12 23:59", "2024-06-10 23:59", "2 days ago"],
        ["2024-06-12 12:00", "2024-05-01 12:00", "42 days ago"],
        ["2024-06-12 00:01", 7 * DAY, "Next week"],
        ["2024-06-12 23:59", "2024-06-19 00:00", "Next week"],
        ["2024-06-12 00:01", "2024-06-25 23:59", "Next week"],
      ];
      checkAll(rows, ([now, moment, expected]) => {
        const current = at(now);
        const text = typeof moment === "number" ? new Date(current.getTime() + moment).toISOString() : moment && utc(moment);
        assert.equal(formatRelativeDate(text), expected, `${String(moment)} at ${now}`);
      });
    });

    test("today, tomorrow, weekdays and later dates in en-US", { skip: NEEDS_EN_US }, (t) => {
      const at = mockClock(t);
      const rows = [
        ["2024-06-12 00:01", "2024-06-12 00:00", /^12:00\sAM$/],
        ["2024-06-12 00:01", "2024-06-12 21:05", /^9:05\sPM$/],
        ["2024-06-12 23:59", "2024-06-13 09:00", /^Tomorrow 9:00\sAM$/],
        ["2024-06-12 00:01", "2024-06-14 18:30", /^Friday 6:30\sPM$/],
        ["2024-06-12 00:01", "2024-06-18 23:59", /^Tuesday 11:59\sPM$/],
        ["2024-06-12 00:01", "2024-06-26 00:00", /^Jun 26$/],
        ["2024-12-20 12:00", "2025-01-03 08:00", /^Jan 3$/],
      ];
      checkAll(rows, ([now, moment, expected]) => {
        at(now);
        assert.match(formatRelativeDate(utc(moment)), expected, `${moment} at ${now}`);
      });
      assert.equal(formatRelativeDate("not a date"), "Invalid Date");
      assert.match(formatTime(utc("2024-06-12 09:00")), /^9:00\sAM$/);
      assert.match(formatTime(local("2024-06-12 13:07")), /^1:07\sPM$/);
    });
  });

  describe("the day beside a clock time", () => {
    test("none today; yesterday, days ago, tomorrow and weekdays by the calendar", (t) => {
      const at = mockClock(t);
      const rows = [
        // now, moment, day
        ["2024-06-12 00:01", "2024-06-12 00:00", null],
        ["2024-06-12 23:59", "2024-06-12 00:00", null],
        ["2024-06-12 00:01", "2024-06-11 23:59", "Yesterday"],
        ["2024-06-12 15:00", "2024-06-07 14:17", "5 days ago"],
        ["2024-06-12 23:59", "2024-06-13 00:00", "Tomorrow"],
        ["2024-06-12 00:01", "2024-06-14 18:30", "Friday"],
        ["2024-06-12 00:01", "2024-06-18 23:59", "Tuesday"],
      ];
      checkAll(rows, ([now, moment, expected]) => {
        at(now);
        assert.equal(formatDayOf(utc(moment)), expected, `${moment} at ${now}`);
      });
      for (const text of [null, "", "not a date"]) assert.equal(formatDayOf(text), null, String(text));
    });

    test("a week or more ahead is the short date", { skip: NEEDS_EN_US }, (t) => {
      mockClock(t)("2024-06-12 00:01");
      assert.equal(formatDayOf(utc("2024-06-19 09:00")), "Jun 19");
    });
  });

  describe("the clock style", () => {
    test("typed times of day read as 24-hour HH:MM; anything else is none", () => {
      const rows = [
        ["9", "09:00"],
        ["9:30", "09:30"],
        ["09:30", "09:30"],
        ["0930", "09:30"],
        ["930", "09:30"],
        ["21:05", "21:05"],
        ["0:00", "00:00"],
        ["9:30 pm", "21:30"],
        ["9:30PM", "21:30"],
        ["9 a.m.", "09:00"],
        ["12 am", "00:00"],
        ["12:15 pm", "12:15"],
        [" 7p ", "19:00"],
        ["24:00", null],
        ["9:60", null],
        ["13 pm", null],
        ["0 am", null],
        ["soon", null],
        ["", null],
        [null, null],
      ];
      for (const [text, expected] of rows) assert.equal(parseClock(text), expected, String(text));
    });

    test("a time of day is worded as formatTime words a moment, and reads back", () => {
      for (const text of ["00:00", "09:05", "12:30", "21:58"]) {
        const [hour, minute] = text.split(":").map(Number);
        assert.equal(formatClock(text), formatTime(new Date(2000, 0, 1, hour, minute)));
        assert.equal(parseClock(formatClock(text)), text, `${text} read back from "${formatClock(text)}"`);
      }
      assert.equal(formatClock("9:00"), "");
    });
  });

  describe("moment tests", () => {
    test("overdue, today, tomorrow and this week", (t) => {
      const at = mockClock(t);
      const none = [false, false, false, false];
      const rows = [
        // now, moment, [overdue, today, tomorrow, this week]
        ["2024-06-12 12:00", null, none],
        ["2024-06-12 12:00", "", none],
        ["2024-06-12 12:00", "not a date", none],
        ["2024-06-12 12:00", "2024-06-12 11:59:59.999", [true, true, false, false]],
        ["2024-06-12 12:00", "2024-06-12 00:00", [true, true, false, false]],
        ["2024-06-12 12:00", "2024-06-11 23:59:59.999", [true, false, false, false]],
        ["2024-06-12 12:00", "2024-06-12 12:00", [false, true, false, true]],
        ["2024-06-12 12:00", "2024-06-12 23:59:59.999", [false, true, false, true]],
        ["2024-06-12 12:00", "2024-06-13 00:00", [false, false, true, true]],
        ["2024-06-12 12:00", "2024-06-13 23:59:59.999", [false, false, true, true]],
        // Weeks begin on Monday here: this one ends as Sunday the 16th does.
        ["2024-06-12 12:00", "2024-06-14 00:00", [false, false, false, true]],
        ["2024-06-12 12:00", "2024-06-16 23:59:59.999", [false, false, false, true]],
        ["2024-06-12 12:00", "2024-06-17 00:00", none],
        ["2024-06-30 22:00", "2024-07-01 08:00", [false, false, true, false]],
        ["2024-12-31 23:59", "2025-01-01 00:00", [false, false, true, true]],
        // Sunday, the week's last day: only the rest of it is this week.
        ["2024-06-16 12:00", "2024-06-16 23:59", [false, true, false, true]],
        ["2024-06-16 12:00", "2024-06-17 09:00", [false, false, true, false]],
        // Monday, its first: the whole week lies ahead.
        ["2024-06-17 00:00", "2024-06-23 23:59:59.999", [false, false, false, true]],
      ];
      followSettings({ week_start: "monday" });
      t.after(() => followSettings({}));
      checkAll(rows, ([now, moment, expected]) => {
        at(now);
        const text = moment && !moment.startsWith("not") ? utc(moment) : moment;
        const answers = [isOverdue(text), isToday(text), isTomorrow(text), isThisWeek(text)];
        assert.deepEqual(answers, expected, `${String(moment)} at ${now}`);
      });
    });

    test("native time texts with +00:00 name the same instant", (t) => {
      mockClock(t)("2024-06-12 12:00");
      const earlier = utc("2024-06-12 08:00").replace(/\.\d{3}Z$/, "+00:00");
      assert.equal(isOverdue(earlier), true);
      assert.equal(isToday(earlier), true);
    });
  });

  describe("date groups", () => {
    test("first match wins, calendar weeks decide between this week, next week and later", (t) => {
      const at = mockClock(t);
      followSettings({ week_start: "monday" });
      t.after(() => followSettings({}));
      const rows = [
        // now, moment (local text, or milliseconds after now), group
        ["2024-06-12 12:00", null, "Someday"],
        ["2024-06-12 12:00", "", "Someday"],
        ["2024-06-12 12:00", "not a date", "Later"],
        ["2024-06-12 12:00", "2024-06-05 09:00", "Overdue"],
        ["2024-06-12 12:00", "2024-06-12 08:00", "Overdue"],
        ["2024-06-12 12:00", "2024-06-12 18:00", "Today"],
        ["2024-06-12 12:00", "2024-06-13 08:00", "Tomorrow"],
        ["2024-06-12 12:00", "2024-06-15 08:00", "This Week"],
        ["2024-06-12 12:00", "2024-06-16 23:59", "This Week"],
        ["2024-06-12 12:00", "2024-06-17 00:00", "Next Week"],
        ["2024-06-12 12:00", 7 * DAY, "Next Week"],
        ["2024-06-12 12:00", "2024-06-23 23:59:59.999", "Next Week"],
        ["2024-06-12 12:00", "2024-06-24 00:00", "Later"],
        // On the week's last day, a week ahead is next week's last day.
        ["2024-06-16 12:00", 7 * DAY, "Next Week"],
        ["2024-06-16 12:00", 8 * DAY, "Later"],
        ["2024-06-12 12:00", 40 * DAY, "Later"],
      ];
      checkAll(rows, ([now, moment, expected]) => {
        const current = at(now);
        let text = moment;
        if (typeof moment === "number") text = new Date(current.getTime() + moment).toISOString();
        else if (moment && !moment.startsWith("not")) text = utc(moment);
        assert.equal(getDateGroup(text), expected, `${String(moment)} at ${now}`);
      });
    });
  });

  describe("view categories", () => {
    test("status, then target moment, then category", (t) => {
      const at = mockClock(t);
      const item = (fields) => ({
        status: "scheduled",
        category: "do",
        scheduled_at: null,
        snoozed_until: null,
        ...fields,
      });
      const rows = [
        // now, item (times as local texts), category
        ["2024-06-12 12:00", item({ status: "done", scheduled_at: "2024-06-12 18:00" }), "history"],
        ["2024-06-12 12:00", item({ status: "deleted", category: "someday" }), "history"],
        ["2024-06-12 12:00", item({ status: "someday", scheduled_at: "2024-06-13 09:00" }), "someday"],
        ["2024-06-12 12:00", item({ scheduled_at: "2024-06-05 09:00" }), "today"],
        ["2024-06-12 12:00", item({ scheduled_at: "2024-06-12 23:59:59" }), "today"],
        ["2024-06-12 12:00", item({ scheduled_at: "2024-06-13 00:00" }), "upcoming"],
        ["2024-06-12 23:59:59", item({ scheduled_at: "2024-06-13 00:00" }), "upcoming"],
        ["2024-06-13 00:00", item({ scheduled_at: "2024-06-13 00:00" }), "today"],
        ["2024-06-12 12:00", item({ snoozed_until: "2024-06-13 09:00", scheduled_at: "2024-06-11 09:00" }), "upcoming"],
        ["2024-06-12 12:00", item({ snoozed_until: "2024-06-11 09:00", scheduled_at: "2024-06-13 09:00" }), "today"],
        ["2024-06-12 12:00", item({ snoozed_until: "", scheduled_at: "2024-06-13 09:00" }), "upcoming"],
        ["2024-06-12 12:00", item({ status: "inbox", category: "someday" }), "someday"],
        ["2024-06-12 12:00", item({ status: "inbox", category: "read" }), "inbox"],
        ["2024-06-12 12:00", item({ status: "scheduled", scheduled_at: "", category: "do" }), "inbox"],
        ["2024-06-12 12:00", item({ status: "inbox", category: "someday", scheduled_at: "2024-06-13 09:00" }), "upcoming"],
        ["2024-06-12 12:00", item({ scheduled_at: "not a date" }), "inbox"],
      ];
      checkAll(rows, ([now, fields, expected]) => {
        at(now);
        const stored = { ...fields };
        for (const key of ["scheduled_at", "snoozed_until"]) {
          if (/^\d{4}-/.test(stored[key] ?? "")) stored[key] = utc(stored[key]);
        }
        assert.equal(categorizeItem(stored), expected, `${JSON.stringify(fields)} at ${now}`);
      });
    });
  });
}

/**
 * What only holds in one zone: the UTC texts of local moments, and the UTC
 * date near local midnight.
 *
 * zone: { name, offsetMinutes, tomorrowFromLateEvening, customMorning,
 *         todayDates: [[local now, date text]], categories: [[local now, stored text, category]] }
 */
export function describeZoneLiterals(zone) {
  describe(`UTC texts in ${zone.name}`, () => {
    test("the zone is in effect", () => {
      // getTimezoneOffset counts minutes behind UTC, so it is negative east of it.
      const east = -new Date(Date.UTC(2024, 5, 12)).getTimezoneOffset();
      assert.ok(east === zone.offsetMinutes, `offset ${east} min, expected ${zone.offsetMinutes}`);
    });

    test("presets and custom times are sent as UTC", (t) => {
      mockClock(t)("2024-06-12 23:59");
      assert.equal(resolveSchedule("tomorrow"), zone.tomorrowFromLateEvening);
      assert.equal(getCustomDateTime("2024-06-12", "09:30"), zone.customMorning);
    });

    test("today's date for the date field is the UTC date", (t) => {
      const at = mockClock(t);
      for (const [now, expected] of zone.todayDates) {
        at(now);
        assert.equal(todayDateString(), expected, now);
      }
    });

    test("stored UTC texts are sorted by the local day", (t) => {
      const at = mockClock(t);
      for (const [now, stored, expected] of zone.categories) {
        at(now);
        assert.equal(categorizeItem({ status: "scheduled", category: "do", scheduled_at: stored }), expected, stored);
      }
    });
  });
}
