// The command palette. Not built yet: nothing opens it.
//
// The document loads this module on its own and the module sets itself up
// once. The palette owns Ctrl+K / Meta+K and the top bar's search button;
// the frame (app.js) opens it for Ctrl+F through `openCommandPalette`.

/** Wires the palette's key, the top bar button and its field; once. */
export function initCommandPalette() {}

/** Shows the palette with its default list. */
export function openCommandPalette() {}

if (typeof document !== "undefined") {
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", initCommandPalette, { once: true });
  else initCommandPalette();
}
