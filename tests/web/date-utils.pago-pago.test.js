// Date rules on a device at UTC-11, where the UTC date is a day ahead of the
// local date from the early afternoon on.
process.env.TZ = "Pacific/Pago_Pago";

const { describeDateRules, describeZoneLiterals } = await import("./support/date-rules.js");

describeDateRules();

describeZoneLiterals({
  name: "Pacific/Pago_Pago",
  offsetMinutes: -11 * 60,
  tomorrowFromLateEvening: "2024-06-13T20:00:00.000Z",
  customMorning: "2024-06-12T20:30:00.000Z",
  todayDates: [
    ["2024-06-14 12:59:59.999", "2024-06-14"],
    ["2024-06-14 13:00", "2024-06-15"],
    ["2024-06-14 23:59", "2024-06-15"],
  ],
  // 23:30 today and 00:30 tomorrow, local: both stored under the same UTC date.
  categories: [
    ["2024-06-12 12:00", "2024-06-13T10:30:00.000Z", "today"],
    ["2024-06-12 12:00", "2024-06-13T11:30:00.000Z", "upcoming"],
  ],
});
