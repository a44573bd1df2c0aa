// Date rules across daylight-saving changes (New York: clocks jump from 02:00
// to 03:00 on 2024-03-10 and fall back from 02:00 to 01:00 on 2024-11-03).
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { describe, test } = await import("node:test");
const dates = await import("../../web/utils/date-utils.js");
const { NEEDS_EN_US, mockClock, utc } = await import("./support/clock.js");

describe("daylight-saving changes", () => {
  test("calendar days are counted across a 23- and a 25-hour day", (t) => {
    const at = mockClock(t);
    const rows = [
      // A week that holds the short day is 167 hours, still seven days.
      ["2024-03-09 12:00", "2024-03-16 00:00", "Next week"],
      ["2024-11-03 12:00", "2024-11-02 23:59", "Yesterday"],
      ["2024-11-09 12:00", "2024-11-02 00:00", "7 days ago"],
    ];
    for (const [now, moment, expected] of rows) {
      at(now);
      assert.equal(dates.formatRelativeDate(utc(moment)), expected, `${moment} at ${now}`);
    }
  });

  test("weekday and tomorrow wording across the short day", { skip: NEEDS_EN_US }, (t) => {
    const at = mockClock(t);
    at("2024-03-09 12:00");
    assert.match(dates.formatRelativeDate(utc("2024-03-10 09:00")), /^Tomorrow 9:00\sAM$/);
    assert.match(dates.formatRelativeDate(utc("2024-03-15 23:00")), /^Friday 11:00\sPM$/);
  });

  test("presets keep their local clock time across the change", (t) => {
    const at = mockClock(t);
    at("2024-03-09 23:59");
    assert.equal(dates.resolveSchedule("tomorrow"), "2024-03-10T13:00:00.000Z");
    at("2024-11-03 00:30");
    assert.equal(dates.resolveSchedule("next_week"), "2024-11-04T14:00:00.000Z");
  });

  test("one hour is on the local clock, thirty minutes is elapsed time", (t) => {
    const at = mockClock(t);
    // 01:30 EDT, the first of the two 01:30s: an hour on the clock is 02:30 EST.
    at(Date.UTC(2024, 10, 3, 5, 30));
    assert.equal(dates.resolveSchedule("1_hour"), "2024-11-03T07:30:00.000Z");
    assert.equal(dates.resolveSchedule("30_min"), "2024-11-03T06:00:00.000Z");
  });

  test("a custom time the clock skips moves forward with it", () => {
    assert.equal(dates.getCustomDateTime("2024-03-10", "02:30"), "2024-03-10T07:30:00.000Z");
  });
});
