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
//
// The page itself never holds the native message handler: the program gives
// it only to a script of its own in a separate script world of the top frame
// (bridge-relay.js), which this module reaches through events on the
// document. A frame inside the page, or any document that is not ours, has no
// such script and so no bridge.

const REQUEST_EVENT = "quorvel-bridge-request";
const ANSWER_EVENT = "quorvel-bridge-answer";

// The text every call rejects with when the page runs without the shell: in
// a plain browser or a unit test.
export const NO_SHELL_TEXT = "The Quorvel desktop shell is not available (this page is running outside the app)";

const waiting = new Map();
let lastId = 0;
let answeredOn = null;

/** Hands `request` to the bridge under `id`; answers whether the bridge took it. */
function hand(id, request) {
  if (typeof document === "undefined" || typeof CustomEvent !== "function") return false;
  const event = new CustomEvent(REQUEST_EVENT, { detail: `${id} ${request}`, cancelable: true });
  return !document.dispatchEvent(event);
}

// A long answer is not handed over whole: the native side keeps it, once,
// for this page, and the answer names the token to fetch it by.
const ANSWER_PATH = "/answer/";
const TEXT_FETCH_FAILED = (status) => `The answer could not be read (${status})`;

async function fetchAnswer(token) {
  let response;
  try {
    response = await fetch(`${ANSWER_PATH}${token}`, { cache: "no-store" });
  } catch (error) {
    throw TEXT_FETCH_FAILED(error?.message ?? String(error));
  }
  if (!response.ok) throw TEXT_FETCH_FAILED(response.status);
  const value = await response.json();
  return () => value;
}

// Answers reach their callers in the order they came, a fetched one
// included: those behind a fetch wait for it.
let behind = null;

function deliverInOrder(deliver) {
  const delivered = behind ? behind.then(deliver) : deliver();
  if (!delivered) return;
  const settled = delivered.then(
    () => {},
    () => {},
  );
  behind = settled;
  settled.then(() => {
    if (behind === settled) behind = null;
  });
}

function receiveAnswer(event) {
  const detail = event.detail;
  if (typeof detail !== "string") return;
  const space = detail.indexOf(" ");
  const call = waiting.get(detail.slice(0, space));
  if (space <= 0 || !call) return;
  waiting.delete(detail.slice(0, space));
  const answer = detail.slice(space + 1);
  const text = answer.slice(1);
  if (answer.startsWith("@")) {
    deliverInOrder(() => fetchAnswer(text).then(call.resolve, call.reject));
    return;
  }
  const deliver = answer.startsWith("=") ? () => call.resolve(() => JSON.parse(text)) : () => call.reject(text);
  deliverInOrder(() => {
    deliver();
  });
}

/** Whether the page runs inside the desktop shell. */
export function hasShell() {
  return hand("0", "");
}

async function post(message) {
  if (typeof document !== "undefined" && answeredOn !== document) {
    answeredOn = document;
    document.addEventListener(ANSWER_EVENT, receiveAnswer);
  }
  const id = String(++lastId);
  const answered = new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  if (!hand(id, JSON.stringify(message))) {
    waiting.delete(id);
    throw NO_SHELL_TEXT;
  }
  return (await answered)();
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

/** Puts `text` on the clipboard. */
export function writeClipboardText(text) {
  return post({ service: "clipboard", action: "write-text", text });
}

/**
 * Opens a web, mail or telephone address with the system's default handler.
 * `with` names no particular program.
 */
export function openUrl(url) {
  return post({ service: "opener", action: "open-url", url, with: null });
}
