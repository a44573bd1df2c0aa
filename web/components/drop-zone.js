// Drop feedback for the main window. While the shell reports files dragged
// over the window, the element `drop-zone` (class `drag-over`) is drawn over
// the main column, which the frame hands over (`initDropZone`). It takes no pointer input, so the views' own drop areas
// (Home's) still see the drag and nothing under it stops being clickable.
//
// The shell reports the drop itself with the paths (app.js); the page must
// only keep the web view from handling the drop on its own, which would try
// to open the dropped file in place of the page.

import { el } from "../utils/dom.js";
import { ICONS } from "../utils/icons.js";
import { answerForShell, watchShellDrags } from "./shell-drags.js";

const TEXT_DROP_HINT = "Drop to add to Quorvel";

// The feedback drawn over the main column, once set up.
let feedback = null;

/** Shows the feedback; the shell's drag-over report calls it. */
export function showDropFeedback() {
  feedback?.classList.add("drag-over");
}

/** Hides the feedback; on the shell's drag-leave and file-drop reports. */
export function hideDropFeedback() {
  if (!feedback) return;
  feedback.classList.remove("drag-over");
  // Once the drag has left the window or been dropped, nothing is over a
  // view's own drop area either; WebKit's last drag event over one may not
  // say that it left.
  for (const area of feedback.ownerDocument.querySelectorAll(".drop-zone.drag-over")) area.classList.remove("drag-over");
}

function isEditable(target) {
  return Boolean(target?.closest?.("input, textarea, [contenteditable]:not([contenteditable='false'])"));
}

// Files are never for the web view. Other drags (text, a link) are left to
// the fields, which insert them as text; elsewhere the shell's announcement
// decides.
function keepDropFromWebView(event) {
  const types = Array.from(event.dataTransfer?.types ?? []);
  if (!types.includes("Files") && isEditable(event.target)) return;
  answerForShell(event);
}

/**
 * Adds the feedback over `main` (the main column) and guards its document's
 * drops. Only the first call does anything.
 */
export function initDropZone(main) {
  if (feedback || !main) return;
  watchShellDrags();
  for (const type of ["dragenter", "dragover", "drop"]) main.ownerDocument.addEventListener(type, keepDropFromWebView);

  feedback = el("div", "main-drop-zone", el("div", "main-drop-zone-label", ICONS.drop(), el("span", "", TEXT_DROP_HINT)));
  feedback.id = "drop-zone";
  feedback.setAttribute("aria-hidden", "true");
  main.append(feedback);
}
