// A time-of-day field in the page's one clock style. The web view's own time
// field follows its idea of the locale, which need not be the page's (under
// C.UTF-8 it shows "09:00" beside "9:00 AM" everywhere else): this one is a
// text field that shows the time as the page words times, reads what a
// person types ("9", "9:30 pm", "21:30") and words it back when the field
// is left.

import { formatClock, parseClock } from "../utils/date-utils.js";

/**
 * Makes `input` (a text field) a clock field: it starts at `initial`
 * ("HH:MM", 24-hour) when given, with a worded example as its placeholder.
 */
export function initClockField(input, initial = null) {
  if (!input) return;
  // The example follows a clock style changed since the field was set up.
  const showExample = () => (input.placeholder = formatClock("09:00"));
  showExample();
  input.autocomplete = "off";
  if (initial) input.value = formatClock(initial);
  input.addEventListener("focus", showExample);
  input.addEventListener("change", () => {
    const time = parseClock(input.value);
    if (time) input.value = formatClock(time);
  });
}

/** The field's time as "HH:MM" (24-hour), or null when it holds none. */
export function readClockField(input) {
  return parseClock(input?.value);
}
