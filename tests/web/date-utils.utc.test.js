// Date rules on a device at UTC.
process.env.TZ = "UTC";

const { describeDateRules, describeZoneLiterals } = await import("./support/date-rules.js");

describeDateRules();

describeZoneLiterals({
  name: "UTC",
  offsetMinutes: 0,
  tomorrowFromLateEvening: "2024-06-13T09:00:00.000Z",
  customMorning: "2024-06-12T09:30:00.000Z",
  todayDates: [
    ["2024-06-12 00:00", "2024-06-12"],
    ["2024-06-12 23:59:59.999", "2024-06-12"],
  ],
  categories: [
    ["2024-06-12 12:00", "2024-06-12T23:30:00.000Z", "today"],
    ["2024-06-12 12:00", "2024-06-13T00:30:00.000Z", "upcoming"],
  ],
});
