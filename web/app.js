// The main window's composition root. For now it wires the title bar; the
// views join it later.
import { currentWindow, hasShell } from "./shell.js";

function wireTitlebar() {
  if (!hasShell()) return;
  const buttons = {
    "titlebar-minimize": () => currentWindow.minimize(),
    "titlebar-maximize": () => currentWindow.toggleMaximize(),
    "titlebar-close": () => currentWindow.close(),
  };
  for (const [id, action] of Object.entries(buttons)) {
    document.getElementById(id)?.addEventListener("click", () => {
      action().catch((text) => console.error(`${id}:`, text));
    });
  }
}

wireTitlebar();
// Tests wait for this before they act on the page.
document.documentElement.dataset.ready = "true";
