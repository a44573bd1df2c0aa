// Lint for the page scripts and their tests. The no-unsanitized rules keep
// markup built from data out of innerHTML, insertAdjacentHTML and the like:
// user text reaches the DOM only as text. No module may import itself back
// through others (import-x/no-cycle): the frame (app.js) composes the
// components and hands them what they need, and nothing imports it back.
import { importX } from "eslint-plugin-import-x";
import noUnsanitized from "eslint-plugin-no-unsanitized";

const readonly = (names) => Object.fromEntries(names.map((name) => [name, "readonly"]));

// What the pages use of WebKit's window; ECMAScript's own globals come with
// ecmaVersion.
const browserGlobals = readonly([
  "window",
  "self",
  "document",
  "navigator",
  "location",
  "history",
  "console",
  "webkit",
  "setTimeout",
  "clearTimeout",
  "setInterval",
  "clearInterval",
  "requestAnimationFrame",
  "cancelAnimationFrame",
  "queueMicrotask",
  "structuredClone",
  "fetch",
  "URL",
  "URLSearchParams",
  "AbortController",
  "AbortSignal",
  "TextEncoder",
  "TextDecoder",
  "Blob",
  "File",
  "FileReader",
  "FormData",
  "Event",
  "EventTarget",
  "CustomEvent",
  "KeyboardEvent",
  "MouseEvent",
  "PointerEvent",
  "FocusEvent",
  "InputEvent",
  "DragEvent",
  "PromiseRejectionEvent",
  "ErrorEvent",
  "Node",
  "NodeList",
  "Element",
  "HTMLElement",
  "HTMLInputElement",
  "HTMLButtonElement",
  "HTMLTemplateElement",
  "DocumentFragment",
  "Text",
  "MutationObserver",
  "ResizeObserver",
  "IntersectionObserver",
  "getComputedStyle",
  "matchMedia",
  "performance",
  "Intl",
]);

// The web view's own boxes title themselves with the page's address and
// wear the toolkit's look: the pages ask through components/dialog.js.
const OWN_DIALOGS = "The program asks through its own dialog (components/dialog.js).";
const noEngineDialogs = {
  "no-restricted-globals": ["error", ...["alert", "confirm", "prompt"].map((name) => ({ name, message: OWN_DIALOGS }))],
  "no-restricted-properties": [
    "error",
    ...["alert", "confirm", "prompt"].map((property) => ({ object: "window", property, message: OWN_DIALOGS })),
  ],
};

const nodeGlobals = readonly([
  "process",
  "console",
  "Buffer",
  "setTimeout",
  "clearTimeout",
  "setInterval",
  "clearInterval",
  "setImmediate",
  "clearImmediate",
  "queueMicrotask",
  "structuredClone",
  "fetch",
  "URL",
  "URLSearchParams",
  "AbortController",
  "AbortSignal",
  "TextEncoder",
  "TextDecoder",
  "performance",
  "Event",
  "EventTarget",
]);

const shared = {
  plugins: { "import-x": importX, "no-unsanitized": noUnsanitized },
  rules: {
    "import-x/no-cycle": "error",
    "no-unsanitized/property": "error",
    "no-unsanitized/method": "error",
    eqeqeq: "error",
    "no-undef": "error",
  },
};

export default [
  {
    files: ["web/**/*.js", "web/**/*.mjs"],
    ...shared,
    rules: { ...shared.rules, ...noEngineDialogs },
    languageOptions: { ecmaVersion: "latest", sourceType: "module", globals: browserGlobals },
  },
  {
    files: ["tests/web/**/*.js", "tests/web/**/*.mjs"],
    ...shared,
    languageOptions: { ecmaVersion: "latest", sourceType: "module", globals: nodeGlobals },
  },
];
