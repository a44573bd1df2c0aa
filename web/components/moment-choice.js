// What every sheet that offers times shares: the "later today" preset says
// when it has moved to tomorrow evening, and a chosen moment that has already
// passed is saved only when the user says so.

import { laterTodayMovesToTomorrow } from "../utils/date-utils.js";
import { askUser } from "./dialog.js";

const TEXT_TOMORROW_EVENING = "Tomorrow Evening";
const TEXT_PAST = "This time has already passed, so the item will be due at once.";
const TEXT_SAVE_PAST = "Save Anyway";

const LATER_TODAY = '[data-schedule="later_today"], [data-snooze="later_today"]';

/**
 * Words each "later today" preset under `root` for this moment: its own label
 * while a moment later today is left, "Tomorrow Evening" after that.
 */
export function refreshPresetLabels(root) {
  const moved = laterTodayMovesToTomorrow();
  for (const button of root.querySelectorAll(LATER_TODAY)) {
    // The label is the button's span, or the button itself when it has none.
    const label = button.querySelector("span") ?? button;
    label.dataset.todayLabel ??= label.textContent;
    label.textContent = moved ? TEXT_TOMORROW_EVENING : label.dataset.todayLabel;
  }
}

/** True for a moment still ahead; for one already past, whether the user wants it all the same. */
export async function confirmMoment(moment) {
  if (Date.parse(moment) > Date.now()) return true;
  return askUser({ message: TEXT_PAST, confirm: TEXT_SAVE_PAST });
}
