// Which drags from other programs a window takes. The shell reads what a drag
// carries and announces it ("drag-over") only when it holds a file or a web
// address, plain text included once it reads as one; it says "drag-leave" or
// "file-drop" when the drag is over. The web view alone cannot tell: during
// a drag the page sees the forms offered, never their text.
//
// The page answers the web view's drag events from that announcement: an
// announced drag is accepted as a copy (the shell makes the items), any
// other is refused, so that the pointer shows no drop where nothing would be
// added. WebKit settles the first answer on dragenter, so both events are
// answered.

import { listen } from "../shell.js";

let announced = false;
let watching = false;

/** Follows the shell's announcements; only the first call does anything. */
export function watchShellDrags() {
  if (watching) return;
  watching = true;
  listen("drag-over", () => {
    announced = true;
  });
  listen("drag-leave", () => {
    announced = false;
  });
  listen("file-drop", () => {
    announced = false;
  });
}

/** Whether the drag now over the window carries something the shell takes. */
export function shellTakesDrag() {
  return announced;
}

/**
 * Answers a dragenter, dragover or drop event for the shell: the web view
 * itself never handles it (a dropped address would replace the page, text
 * would go into a field).
 */
export function answerForShell(event) {
  event.preventDefault();
  if (event.type !== "drop" && event.dataTransfer) event.dataTransfer.dropEffect = announced ? "copy" : "none";
}
