// The program's own question box, in place of the web view's, which would
// title itself with the page's address and wear the toolkit's look: a
// message, a button that does what the message asks and one that does not.
// Escape, the other button and a click beside the box all decline; the box
// opens with the asking button focused, so that Enter agrees. One question
// is open at a time: a new one declines the one before.

import { el, onBackdropClick } from "../utils/dom.js";
import { holdFocus } from "../utils/focus.js";

const TEXT_CANCEL = "Cancel";

let open = null;

/**
 * Asks `message` (lines kept as written); resolves true when the user
 * chooses `confirm` (the asking button's label), false otherwise. `danger`
 * marks an asking button that destroys something. With `cancel` set to
 * null, the box only informs: its one button resolves true.
 */
export function askUser({ message, confirm, cancel = TEXT_CANCEL, danger = false }) {
  open?.settle(false);
  return new Promise((resolve) => {
    const text = el("p", "dialog-message", message);
    text.id = "app-dialog-message";
    const yes = el("button", danger ? "btn btn-danger" : "btn btn-primary", confirm);
    yes.type = "button";
    yes.dataset.answer = "confirm";
    const buttons = [yes];
    if (cancel !== null) {
      const no = el("button", "btn btn-secondary", cancel);
      no.type = "button";
      no.dataset.answer = "cancel";
      buttons.unshift(no);
    }
    const box = el("div", "modal dialog-box", text, el("div", "dialog-actions", ...buttons));
    box.setAttribute("role", cancel === null ? "dialog" : "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-describedby", text.id);
    const overlay = el("div", "modal-overlay", box);
    overlay.id = "app-dialog";

    let focusHold = null;
    const settle = (answer) => {
      if (open?.overlay !== overlay) return;
      open = null;
      // The focus goes back before the box leaves, while it still holds it.
      focusHold?.release();
      overlay.remove();
      resolve(answer);
    };
    open = { overlay, settle };

    const decline = () => settle(cancel === null);
    box.addEventListener("click", (event) => {
      const answer = event.target.closest?.("[data-answer]")?.dataset.answer;
      if (answer === "confirm") settle(true);
      else if (answer === "cancel") settle(false);
    });
    onBackdropClick(overlay, decline);
    // The box answers its keys itself: nothing underneath hears them, so
    // that an Escape does not also close the sheet the question came from.
    overlay.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        decline();
      } else if (event.key === "Tab") {
        // The focus goes round the box's buttons only.
        event.preventDefault();
        const at = buttons.indexOf(document.activeElement);
        const next = (at + (event.shiftKey ? buttons.length - 1 : 1)) % buttons.length;
        buttons[at < 0 ? buttons.length - 1 : next].focus();
      }
    });
    document.body.append(overlay);
    focusHold = holdFocus(box, { initial: yes });
  });
}
