// Drop feedback for the main window. While the shell reports files dragged
// over the window, the element `drop-zone` (class `drag-over`) is drawn over
// the main column. It takes no pointer input, so the views' own drop areas
// (Home's) still see the drag and nothing under it stops being clickable.
//
// The shell reports the drop itself with the paths (app.js); the page must
// only keep the web view from handling the drop on its own, which would try
// to open the dropped file in place of the page.

import { el } from "../utils/dom.js";
import { lineIcon } from "../utils/file-utils.js";

const TEXT_DROP_HINT = "Drop to add to Quorvel";

function zone() {
  return document.getElementById("drop-zone");
}

/** Shows the feedback; the shell's drag-over report calls it. */
export function showDropFeedback() {
  zone()?.classList.add("drag-over");
}

/** Hides the feedback; on the shell's drag-leave and file-drop reports. */
export function hideDropFeedback() {
  zone()?.classList.remove("drag-over");
  // Once the drag has left the window or been dropped, nothing is over a
  // view's own drop area either; WebKit's last drag event over one may not
  // say that it left.
  for (const area of document.querySelectorAll(".drop-zone.drag-over")) area.classList.remove("drag-over");
}

function isEditable(target) {
  return Boolean(target?.closest?.("input, textarea, [contenteditable]:not([contenteditable='false'])"));
}

// Files are never for the web view. Other drags (text, a link) are left to
// the fields, which insert them as text, and kept from everything else.
function keepDropFromWebView(event) {
  const types = Array.from(event.dataTransfer?.types ?? []);
  if (!types.includes("Files") && isEditable(event.target)) return;
  event.preventDefault();
  if (event.type === "dragover" && event.dataTransfer) event.dataTransfer.dropEffect = "copy";
}

function dropIcon() {
  return lineIcon("drop", [
    ["path", { d: "M12 3v12" }],
    ["path", { d: "M7 10l5 5 5-5" }],
    ["path", { d: "M5 21h14" }],
  ]);
}

let wired = false;

/** Adds the feedback over the main column and guards the document's drops; once, at start-up. */
export function initDropZone() {
  if (wired) return;
  wired = true;
  document.addEventListener("dragover", keepDropFromWebView);
  document.addEventListener("drop", keepDropFromWebView);

  const main = document.getElementById("main-content");
  if (!main || zone()) return;
  const feedback = el("div", "main-drop-zone", el("div", "main-drop-zone-label", dropIcon(), el("span", "", TEXT_DROP_HINT)));
  feedback.id = "drop-zone";
  feedback.setAttribute("aria-hidden", "true");
  main.append(feedback);
}
