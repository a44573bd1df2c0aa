// The quick-capture window's page. For now: Escape hides the window; the
// capture itself joins later.
import { currentWindow, hasShell } from "./shell.js";

document.getElementById("qc-input")?.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && hasShell()) {
    currentWindow.hide().catch((text) => console.error("Could not hide the window:", text));
  }
});

// Tests wait for this before they act on the page.
document.documentElement.dataset.ready = "true";
