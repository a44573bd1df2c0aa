// The page side of the desktop shell. Every page module reaches the native
// side through these functions: commands, broadcast events, window control,
// the clipboard and the default browser.
//
// Calls answer Promises. A rejection always carries the native side's text
// unchanged (a string, not an Error), so that callers can show it as it is
// and test it for words such as "cancelled".
//
// Requests and answers cross as JSON text, read with JSON.parse: WebKit's own
// conversion of objects loses the order of their members, which our formats
// keep.

const HANDLER = "quorvel";

// The text every call rejects with when the page runs without the shell: in
// a plain browser or a unit test.
export const NO_SHELL_TEXT = "The Quorvel desktop shell is not available (this page is running outside the app)";

function channel() {
  return globalThis.webkit?.messageHandlers?.[HANDLER] ?? null;
}

/** Whether the page runs inside the desktop shell. */
export function hasShell() {
  return channel() !== null;
}

function rejectionText(reason) {
  if (typeof reason === "string") return reason;
  if (reason && typeof reason.message === "string") return reason.message;
  return String(reason);
}

async function post(message) {
  const handler = channel();
  if (!handler) throw NO_SHELL_TEXT;
  let answer;
  try {
    answer = await handler.postMessage(JSON.stringify(message));
  } catch (reason) {
    throw rejectionText(reason);
  }
  return JSON.parse(answer);
}

/**
 * Runs a native command. `args` are sent exactly as given (camel-case keys).
 * Resolves with the command's value, rejects with its error text.
 */
export function invoke(command, args = {}) {
  return post({ command, args });
}

// ---- Events ---------------------------------------------------------------

const listeners = new Map();

function receive(name, payload) {
  for (const handler of [...(listeners.get(name) ?? [])]) {
    try {
      handler(payload, name);
    } catch (error) {
      console.error(`Error in shell event listener for ${name}:`, error);
    }
  }
}

// The native side delivers events by calling this hook with the event's name
// and its payload as values. It cannot be replaced once set.
if (!Object.prototype.hasOwnProperty.call(globalThis, "__quorvelShell")) {
  Object.defineProperty(globalThis, "__quorvelShell", {
    value: Object.freeze({ receive }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}

/**
 * Calls `handler(payload, name)` for every event `name` heard by this window,
 * whichever window or side sent it. Answers a function that stops listening.
 * Without the shell nothing is ever heard.
 *
 * Besides the program's own events the shell reports files dragged from the
 * system onto this window: "drag-over", "drag-leave" and "file-drop", whose
 * payload carries `paths`, the absolute paths of the dropped files.
 */
export function listen(name, handler) {
  if (!listeners.has(name)) listeners.set(name, new Set());
  const wrapped = (payload, event) => handler(payload, event);
  listeners.get(name).add(wrapped);
  return () => {
    listeners.get(name)?.delete(wrapped);
  };
}

/** Sends an event to every window, this one included. */
export function emit(name, payload = null) {
  return post({ service: "event", action: "emit", event: name, payload });
}

// ---- Windows --------------------------------------------------------------

function windowAction(action, label) {
  const message = { service: "window", action };
  if (label !== undefined) message.label = label;
  return post(message);
}

function windowControl(label) {
  return Object.freeze({
    label,
    minimize: () => windowAction("minimize", label),
    toggleMaximize: () => windowAction("toggle-maximize", label),
    /** Asks to close: whether the window hides or closes is decided natively. */
    close: () => windowAction("close", label),
    hide: () => windowAction("hide", label),
    show: () => windowAction("show", label),
    focus: () => windowAction("focus", label),
  });
}

/** The window this page is shown in. */
export const currentWindow = windowControl(undefined);

/** Another of the program's windows, by label ("main", "quick-capture"). */
export function windowByLabel(label) {
  return windowControl(label);
}

// Elements marked with the attribute `data-drag-region` are the window's
// drag handle: pressing the primary button on the element itself (not on a
// child such as a button) moves the window, and a double press toggles
// between maximized and restored. Installed on the page's document when the
// shell is there.
const DOUBLE_PRESS_MS = 400;
const DOUBLE_PRESS_DISTANCE = 4;

export function handleDragRegions(root) {
  let lastPress = null;
  root.addEventListener(
    "mousedown",
    (event) => {
      if (event.button !== 0 || typeof event.target?.hasAttribute !== "function") return;
      if (!event.target.hasAttribute("data-drag-region")) return;
      event.preventDefault();
      // A move grabs the pointer, so the page may not count the second press
      // as one; time and place tell.
      const double =
        event.detail >= 2 ||
        (lastPress !== null &&
          event.timeStamp - lastPress.time <= DOUBLE_PRESS_MS &&
          Math.abs(event.screenX - lastPress.x) <= DOUBLE_PRESS_DISTANCE &&
          Math.abs(event.screenY - lastPress.y) <= DOUBLE_PRESS_DISTANCE);
      lastPress = double ? null : { time: event.timeStamp, x: event.screenX, y: event.screenY };
      windowAction(double ? "toggle-maximize" : "start-move").catch((text) => {
        console.warn("Window drag failed:", text);
      });
    },
    true,
  );
}

if (hasShell() && typeof document !== "undefined") handleDragRegions(document);

// ---- Clipboard and opener -------------------------------------------------

/** Whether the global shortcut works on this desktop: { available, reason }. */
export function shortcutAvailability() {
  return post({ service: "shortcut", action: "availability" });
}

/** The clipboard's text, or null when it holds none. */
export function readClipboardText() {
  return post({ service: "clipboard", action: "read-text" });
}

/**
 * Opens a web, mail or telephone address with the system's default handler.
 * `with` names no particular program.
 */
export function openUrl(url) {
  return post({ service: "opener", action: "open-url", url, with: null });
}
