// Short messages in the corner of the window, some with an undo button.
// Any number can be shown at once; each counts down on its own timers. They
// go into the area the frame hands over with `initToasts`.

const DEFAULT_DURATION_MS = 3000;
// How long a leaving toast stays in place while it slides out.
const EXIT_MS = 200;

let area = null;

/** Makes `root` (the toast area) the place where toasts are shown. */
export function initToasts(root) {
  area = root;
}

/**
 * Shows `message` as plain text. `type` is "info", "success" or "error";
 * `action`, when given, is `{ text, callback, onExpire }` and becomes a button
 * that runs the callback (without waiting for it) and dismisses the toast;
 * `onExpire`, when given, runs once the toast goes without its button pressed.
 * Before the toast area is handed over nothing is shown.
 */
export function showToast(message, type = "info", duration = DEFAULT_DURATION_MS, action = null) {
  if (!area) return;

  const toast = document.createElement("div");
  toast.className = `toast toast-${type}`;
  // The area reads each new toast out politely; an error too, rather than
  // breaking into what is being read (an alert inside a polite area would).
  const text = document.createElement("span");
  text.className = "toast-message";
  text.textContent = String(message);
  toast.append(text);

  let dismissed = false;
  let acted = false;
  let timer = null;
  const dismiss = () => {
    if (dismissed) return;
    dismissed = true;
    clearTimeout(timer);
    if (!acted) action?.onExpire?.();
    toast.classList.add("toast-exit");
    setTimeout(() => toast.remove(), EXIT_MS);
  };

  if (action) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "toast-action btn-undo";
    button.textContent = action.text;
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      acted = true;
      try {
        // Not awaited: a failing undo is reported by the page's global
        // rejection handler.
        action.callback();
      } finally {
        dismiss();
      }
    });
    toast.append(button);
  }

  toast.addEventListener("click", dismiss);
  area.append(toast);
  timer = setTimeout(dismiss, duration);
}
