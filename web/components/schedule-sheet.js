// The schedule sheet `schedule-modal`, which adds the store's `pendingItems`
// with a chosen time. Not built yet: showing it shows nothing.

/** Wires the sheet's choices, custom time and note; once, at start-up. */
export function initScheduleSheet() {}

/** Shows the sheet for the current `pendingItems`. */
export function showScheduleSheet() {}

/** Hides the sheet and nothing else: `pendingItems` stays as it is. */
export function hideScheduleSheet() {
  const overlay = document.getElementById("schedule-modal");
  if (overlay) overlay.hidden = true;
}
