// The quick-add dialog `quick-add-modal`. Not built yet: opening it shows
// nothing.
//
// The frame (app.js) opens it from the sidebar's add button, Ctrl+N and
// Ctrl+Shift+L, and closes it on Escape; the Inbox's empty state opens it
// too. `initQuickAdd` wires only the dialog's own controls.

/** Wires the dialog's kind buttons, field and overlay; once, at start-up. */
export function initQuickAdd() {}

/** Opens the dialog reset to its choice of kind. */
export function openQuickAdd() {}

/** Closes the dialog, discarding what was typed. */
export function closeQuickAdd() {
  const overlay = document.getElementById("quick-add-modal");
  if (overlay) overlay.hidden = true;
}
