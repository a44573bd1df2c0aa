// Time phrases read in New York, where dates are written month first and the
// clocks change on other days than in Europe (2026-03-08 02:00 -> 03:00,
// 2026-11-01 02:00 -> 01:00).
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { test } = await import("node:test");
const { findTimePhrase } = await import("../../web/utils/time-phrase.js");
const { local, localText } = await import("./support/clock.js");

// [now, text, local "YYYY-MM-DD HH:MM" or null for no phrase]
const ROWS = [
  ["2026-03-07 23:30", "set the clocks tomorrow at 2:30am", "2026-03-08 03:30"],
  ["2026-03-07 23:30", "set the clocks in 3 hours", "2026-03-08 03:30"],
  // "Tomorrow" is 09:00 as the preset is, a weekend day too.
  ["2026-03-07 23:30", "brunch tomorrow", "2026-03-08 09:00"],
  // Elapsed hours: 01:30 comes twice, once in summer time and once after.
  ["2026-10-31 23:30", "sleep in 2 hours", "2026-11-01 01:30"],
  ["2026-10-31 23:30", "sleep in 3 hours", "2026-11-01 01:30"],
  ["2026-10-31 23:30", "sleep in 4 hours", "2026-11-01 02:30"],
  ["2026-06-30 23:59", "rent 7/1", "2026-07-01 09:00"],
  ["2026-06-30 23:59", "rent 1/7", "2027-01-07 09:00"],
  ["2026-06-30 23:59", "rent 13/7", null],
  ["2026-06-30 23:59", "rent next week", "2026-07-06 09:00"],
];

test("phrases in New York, month first, across its clock changes", () => {
  const wrong = [];
  for (const [now, text, expected] of ROWS) {
    const found = findTimePhrase(text, { now: local(now), dateOrder: "mdy", weekStart: 0 });
    const got = found ? localText(found.moment).slice(0, 16) : null;
    if (got !== expected) wrong.push({ now, text, expected, got });
  }
  assert.deepEqual(wrong, []);
});

test("the two 01:30s of the night the clocks go back are an hour apart", () => {
  const now = local("2026-10-31 23:30");
  const [two, three] = ["sleep in 2 hours", "sleep in 3 hours"].map((text) => Date.parse(findTimePhrase(text, { now }).moment));
  assert.equal(three - two, 3_600_000);
});
