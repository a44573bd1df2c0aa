// Time phrases at the end of a typed line, read at fixed moments in Berlin:
// around midnight, at month and year ends, and on both daylight-saving
// changes (2026-03-29 02:00 -> 03:00, 2026-10-25 03:00 -> 02:00).
process.env.TZ = "Europe/Berlin";

const assert = (await import("node:assert/strict")).default;
const { describe, test } = await import("node:test");
const { findTimePhrase } = await import("../../web/utils/time-phrase.js");
const { local, localText } = await import("./support/clock.js");

const SAT_LATE = "2026-12-19 23:50"; // Saturday, ten to midnight
const SUN_EARLY = "2026-12-20 00:05"; // Sunday, just past midnight
const WED = "2026-12-16 14:00"; // Wednesday afternoon
const JAN_END = "2026-01-31 15:00"; // Saturday, last of a 31-day month
const FEB_END = "2026-02-28 10:00"; // Saturday, last of February
const SPRING_EVE = "2026-03-28 12:00"; // Saturday before the clocks go forward
const SPRING_NIGHT = "2026-03-29 01:30"; // Sunday, half an hour before they do
const AUTUMN_EVE = "2026-10-24 22:00"; // Saturday before the clocks go back
const YEAR_END = "2026-12-31 22:00"; // Thursday, New Year's Eve

// [now, text, expected]: null for no phrase (the text stays whole), "someday",
// or [title, local "YYYY-MM-DD HH:MM"]. Dates written with numbers are read
// day first unless the row says "mdy".
const PHRASES = [
  // The phrases people type most.
  [WED, "call the dentist tomorrow 6pm", ["call the dentist", "2026-12-17 18:00"]],
  [WED, "water the plants tonight", ["water the plants", "2026-12-16 20:00"]],
  [WED, "check the oven in 2 hours", ["check the oven", "2026-12-16 16:00"]],
  [WED, "renew passport in 3 days", ["renew passport", "2026-12-19 09:00"]],
  [WED, "pay rent next friday", ["pay rent", "2026-12-18 09:00"]],
  [WED, "standup notes mon 9:30", ["standup notes", "2026-12-21 09:30"]],
  [WED, "send invoice on the 24th", ["send invoice", "2026-12-24 09:00"]],
  [WED, "wrap presents dec 24", ["wrap presents", "2026-12-24 09:00"]],
  [WED, "wrap presents 24/12", ["wrap presents", "2026-12-24 09:00"]],
  [WED, "wrap presents 12/24", ["wrap presents", "2026-12-24 09:00"], "mdy"],
  [WED, "clean the garage this weekend", ["clean the garage", "2026-12-19 10:00"]],
  [WED, "clean the garage over the weekend", ["clean the garage", "2026-12-19 10:00"]],
  [WED, "clean the garage on the weekend", ["clean the garage", "2026-12-19 10:00"]],
  [WED, "plan the sprint next week", ["plan the sprint", "2026-12-21 09:00"]],
  [WED, "learn the banjo someday", "someday"],

  // What people also type.
  [WED, "call mom tomorrow at 6pm", ["call mom", "2026-12-17 18:00"]],
  [WED, "call mom tomorrow at 6:30 pm", ["call mom", "2026-12-17 18:30"]],
  [WED, "call mom tomorrow 18:00", ["call mom", "2026-12-17 18:00"]],
  [WED, "call mom 6pm tomorrow", ["call mom", "2026-12-17 18:00"]],
  [WED, "call mom tmrw", ["call mom", "2026-12-17 09:00"]],
  [WED, "call mom Tomorrow.", ["call mom", "2026-12-17 09:00"]],
  [WED, "call mom, tomorrow", ["call mom", "2026-12-17 09:00"]],
  [WED, "call mom tomorrow morning", ["call mom", "2026-12-17 09:00"]],
  [WED, "call mom tomorrow afternoon", ["call mom", "2026-12-17 15:00"]],
  [WED, "call mom tomorrow evening", ["call mom", "2026-12-17 20:00"]],
  [WED, "call mom this evening", ["call mom", "2026-12-16 20:00"]],
  [WED, "call mom tonight at 9pm", ["call mom", "2026-12-16 21:00"]],
  [WED, "call mom today", ["call mom", "2026-12-16 17:00"]],
  [WED, "call mom later today", ["call mom", "2026-12-16 17:00"]],
  [WED, "call mom today at 5:15pm", ["call mom", "2026-12-16 17:15"]],
  [WED, "call mom at 5pm", ["call mom", "2026-12-16 17:00"]],
  [WED, "call mom at noon", ["call mom", "2026-12-17 12:00"]],
  [WED, "call mom at 16:45", ["call mom", "2026-12-16 16:45"]],
  [WED, "call mom 11am", ["call mom", "2026-12-17 11:00"]],
  [WED, "call mom in 30 minutes", ["call mom", "2026-12-16 14:30"]],
  [WED, "call mom in 45 mins", ["call mom", "2026-12-16 14:45"]],
  [WED, "call mom in an hour", ["call mom", "2026-12-16 15:00"]],
  [WED, "call mom in half an hour", ["call mom", "2026-12-16 14:30"]],
  [WED, "call mom in 2h", ["call mom", "2026-12-16 16:00"]],
  [WED, "call mom in a week", ["call mom", "2026-12-23 09:00"]],
  [WED, "call mom in 2 weeks at 6pm", ["call mom", "2026-12-30 18:00"]],
  [WED, "call mom in 2 months", ["call mom", "2027-02-16 09:00"]],
  [WED, "call mom friday", ["call mom", "2026-12-18 09:00"]],
  [WED, "call mom on friday", ["call mom", "2026-12-18 09:00"]],
  [WED, "call mom this friday", ["call mom", "2026-12-18 09:00"]],
  [WED, "call mom Fri 5pm", ["call mom", "2026-12-18 17:00"]],
  [WED, "call mom on thu", ["call mom", "2026-12-17 09:00"]],
  [WED, "call mom wednesday", ["call mom", "2026-12-23 09:00"]],
  [WED, "call mom saturday", ["call mom", "2026-12-19 10:00"]],
  [WED, "call mom friday evening", ["call mom", "2026-12-18 20:00"]],
  [WED, "call mom at 6pm on friday", ["call mom", "2026-12-18 18:00"]],
  [WED, "call mom by friday", ["call mom", "2026-12-18 09:00"]],
  [WED, "call mom december 24th", ["call mom", "2026-12-24 09:00"]],
  [WED, "call mom 24 dec", ["call mom", "2026-12-24 09:00"]],
  [WED, "call mom the 24th of december", ["call mom", "2026-12-24 09:00"]],
  [WED, "call mom dec 24 at 3pm", ["call mom", "2026-12-24 15:00"]],
  [WED, "call mom dec 24, 2027", ["call mom", "2027-12-24 09:00"]],
  [WED, "call mom 24/12/2027", ["call mom", "2027-12-24 09:00"]],
  [WED, "call mom 24.12.", ["call mom", "2026-12-24 09:00"]],
  [WED, "call mom on the 10th", ["call mom", "2027-01-10 09:00"]],
  [WED, "call mom jan 3", ["call mom", "2027-01-03 09:00"]],
  [WED, "call mom dec 16", ["call mom", "2026-12-16 09:00"]],
  [WED, "call mom next month", ["call mom", "2027-01-01 09:00"]],
  [WED, "call mom on the 24th of december 2027 at 6:30 pm", ["call mom", "2027-12-24 18:30"]],
  [WED, `${"word ".repeat(5000)}tomorrow`, ["word ".repeat(5000).trim(), "2026-12-17 09:00"]],
  [WED, "call mom some day", "someday"],
  [WED, 'read "Friday Black" tomorrow', ['read "Friday Black"', "2026-12-17 09:00"]],
  [WED, "https://example.org/post tomorrow 6pm", ["https://example.org/post", "2026-12-17 18:00"]],

  // Traps: a month, a weekday, a number or a time that belongs to the title.
  [WED, "March of Progress essay", null],
  [WED, "Fix the 2pm bug report", null],
  [WED, "Read 'Friday Black'", null],
  [WED, 'Read "see you tomorrow"', null],
  [WED, 'Say "see you tomorrow', null],
  [WED, "Invoice 2026-12", null],
  [WED, "/home/sam/Photos march 3", null],
  [WED, "C:\\Users\\sam\\Trip dec 24", null],
  [WED, "Invoice 2026-12-24", null],
  [WED, "May newsletter", null],
  [WED, "Plan the May", null],
  [WED, "Watch Black Friday", null],
  [WED, "Plan the weekend", null],
  [WED, "Enjoy weekend", null],
  [WED, "Call the dentist about Tuesday", null],
  [WED, "Book a table for friday", null],
  [WED, "Gym every monday 7am", null],
  [WED, "Read the Sun", null],
  [WED, "Finish part 1/3", null],
  [WED, "Update to 2.5", null],
  [WED, "Memorise John 3:16", null],
  [WED, "Buy 24 eggs", null],
  [WED, "Happy 24th", null],
  [WED, "Meet at 5", null],
  [WED, "tomorrow", null],
  [WED, "next friday", null],
  [WED, "call mom next weekend", null],
  [WED, "call mom 24/12", null, "mdy"],
  [WED, "call mom 12/24", null],
  [WED, "call mom feb 30", null],
  [WED, "call mom tomorrow at 25:00", null],
  [WED, "call mom tomorrow at 13pm", null],

  // Around midnight: "tomorrow" is the next calendar day either side of it.
  [SAT_LATE, "bins out tomorrow", ["bins out", "2026-12-20 09:00"]],
  [SUN_EARLY, "bins out tomorrow", ["bins out", "2026-12-21 09:00"]],
  [SAT_LATE, "bins out at 7am", ["bins out", "2026-12-20 07:00"]],
  [SAT_LATE, "bins out in 20 min", ["bins out", "2026-12-20 00:10"]],
  [SAT_LATE, "bins out today", ["bins out", "2026-12-20 20:00"]],
  [SAT_LATE, "bins out tonight", ["bins out", "2026-12-19 20:00"]],
  [SAT_LATE, "bins out this weekend", ["bins out", "2026-12-20 10:00"]],
  [SUN_EARLY, "bins out this weekend", ["bins out", "2026-12-20 10:00"]],
  [SAT_LATE, "bins out next week", ["bins out", "2026-12-21 09:00"]],
  [SUN_EARLY, "bins out next week", ["bins out", "2026-12-21 09:00"]],
  [SUN_EARLY, "bins out sunday", ["bins out", "2026-12-27 10:00"]],
  [SAT_LATE, "bins out mon 9:30", ["bins out", "2026-12-21 09:30"]],

  // Month and year ends.
  [JAN_END, "pay the bill on the 31st", ["pay the bill", "2026-01-31 09:00"]],
  [JAN_END, "pay the bill on the 30th", ["pay the bill", "2026-03-30 09:00"]],
  [JAN_END, "pay the bill in a month", ["pay the bill", "2026-02-28 09:00"]],
  [JAN_END, "pay the bill tomorrow", ["pay the bill", "2026-02-01 09:00"]],
  [FEB_END, "pay the bill feb 29", ["pay the bill", "2028-02-29 09:00"]],
  [FEB_END, "pay the bill in 2 days", ["pay the bill", "2026-03-02 09:00"]],
  [YEAR_END, "toast tomorrow at noon", ["toast", "2027-01-01 12:00"]],
  [YEAR_END, "taxes jan 5", ["taxes", "2027-01-05 09:00"]],
  [YEAR_END, "taxes 5/1", ["taxes", "2027-01-05 09:00"]],
  [YEAR_END, "taxes 1/5", ["taxes", "2027-01-05 09:00"], "mdy"],

  // Across the daylight-saving changes: a day keeps its clock hour, hours are elapsed.
  [SPRING_EVE, "change clocks tomorrow", ["change clocks", "2026-03-29 09:00"]],
  [SPRING_EVE, "change clocks tomorrow at 2:30am", ["change clocks", "2026-03-29 03:30"]],
  [SPRING_NIGHT, "check clocks in 2 hours", ["check clocks", "2026-03-29 04:30"]],
  [SPRING_NIGHT, "check clocks in 1 day", ["check clocks", "2026-03-30 09:00"]],
  [AUTUMN_EVE, "check clocks in 6 hours", ["check clocks", "2026-10-25 03:00"]],
  [AUTUMN_EVE, "check clocks tomorrow 6pm", ["check clocks", "2026-10-25 18:00"]],
];

const minuteText = (moment) => localText(moment).slice(0, 16);

describe("time phrases at the end of a line", () => {
  test("each phrase gives its title and moment, each trap keeps its text", () => {
    const wrong = [];
    for (const [now, text, expected, order = "dmy"] of PHRASES) {
      const found = findTimePhrase(text, { now: local(now), dateOrder: order, weekStart: 1 });
      let got = null;
      if (found?.someday) got = found.moment === null ? "someday" : "someday with a moment";
      else if (found) got = [found.title, minuteText(found.moment)];
      // The span runs from the phrase to the end of the text, after the title.
      if (found && (found.end !== text.trimEnd().length || found.start < found.title.length)) got = "wrong span";
      if (JSON.stringify(got) !== JSON.stringify(expected)) wrong.push({ text, now, order, expected, got });
    }
    assert.deepEqual(wrong, []);
  });

  test("the span covers the phrase and nothing of the title", () => {
    const text = "call the dentist tomorrow 6pm  ";
    const found = findTimePhrase(text, { now: local(WED), dateOrder: "dmy" });
    assert.equal(text.slice(found.start, found.end), "tomorrow 6pm");
  });

  test("next week starts where the locale's week does", () => {
    const sunday = local("2026-12-20 12:00");
    // A week from Monday: tomorrow is next week. From Sunday: tomorrow is this week.
    assert.equal(minuteText(findTimePhrase("plan next week", { now: sunday, weekStart: 1 }).moment), "2026-12-21 09:00");
    assert.equal(minuteText(findTimePhrase("plan next week", { now: sunday, weekStart: 0 }).moment), "2026-12-28 09:00");
  });

  test("on a 12-hour clock an hour without am or pm is the one people mean", () => {
    const rows = [
      // With a day: 7 to 11 in the morning, 12 to 6 after noon; a leading zero or a 24-hour time is as written.
      ["pick up the kids tomorrow at 3:30", "2026-12-17 15:30"],
      ["standup mon 9:30", "2026-12-21 09:30"],
      ["lunch tomorrow at 12:30", "2026-12-17 12:30"],
      ["flight tomorrow at 03:30", "2026-12-17 03:30"],
      ["train tomorrow at 18:00", "2026-12-17 18:00"],
      // Without a day: whichever of the two comes first.
      ["pick up the kids at 3:15", "2026-12-16 15:15"],
      ["call back at 9:30", "2026-12-16 21:30"],
      ["call back at 1:15", "2026-12-17 01:15"],
    ];
    const wrong = [];
    for (const [text, expected] of rows) {
      const found = findTimePhrase(text, { now: local(WED), clock: "12" });
      if (minuteText(found?.moment ?? 0) !== expected) wrong.push({ text, expected, got: found && minuteText(found.moment) });
    }
    assert.deepEqual(wrong, []);
    // On a 24-hour clock the hour is as written.
    assert.equal(minuteText(findTimePhrase("pick up the kids tomorrow at 3:30", { now: local(WED), clock: "24" }).moment), "2026-12-17 03:30");
  });

  test("a day after a word that changes it is not read", () => {
    for (const text of ["call mom last friday", "move it to next", "talk about this weekend's plan"]) {
      assert.equal(findTimePhrase(text, { now: local(WED) }), null, text);
    }
  });

  test("a phrase the moment of which is past is still read, for the caller to ask", () => {
    const found = findTimePhrase("call mom tonight", { now: local(SAT_LATE) });
    assert.ok(Date.parse(found.moment) < local(SAT_LATE).getTime());
  });
});
