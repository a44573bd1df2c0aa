// Date rules on a device at UTC+14, where the local date is a day ahead of
// the UTC date for most of the day.
process.env.TZ = "Pacific/Kiritimati";

const { describeDateRules, describeZoneLiterals } = await import("./support/date-rules.js");

describeDateRules();

describeZoneLiterals({
  name: "Pacific/Kiritimati",
  offsetMinutes: 14 * 60,
  tomorrowFromLateEvening: "2024-06-12T19:00:00.000Z",
  customMorning: "2024-06-11T19:30:00.000Z",
  todayDates: [
    ["2024-06-15 01:00", "2024-06-14"],
    ["2024-06-15 13:59:59.999", "2024-06-14"],
    ["2024-06-15 14:00", "2024-06-15"],
  ],
  // 23:30 today and 00:30 tomorrow, local: both stored under the same UTC date.
  categories: [
    ["2024-06-12 12:00", "2024-06-12T09:30:00.000Z", "today"],
    ["2024-06-12 12:00", "2024-06-12T10:30:00.000Z", "upcoming"],
  ],
});
