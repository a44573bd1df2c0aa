// Focus that follows the user: a sheet, dialog, drawer or menu takes the
// focus when it opens, keeps Tab inside itself while open, and gives the
// focus back to where it came from when it closes.
//
// Layers stack: a question asked from a sheet holds the focus above the
// sheet, and closing it gives the focus back to the sheet. Where the element
// that opened a layer has been redrawn meanwhile (a card replaced by a
// refresh), the focus goes to the element now shown for the same item (its
// `data-id`), to the same control in it where there is one; failing that, to
// the list the item was in, or to the main area. A long list draws only
// part of its items: the item is drawn again for the focus where the list
// holds it.

import { focusItem } from "./list-walk.js";

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(", ");

// Where focus goes when nothing of the opener is left: the view shown.
const FALLBACK = ".item-list-container:not([hidden]), #settings-panel:not([hidden]), #main-content";

const layers = [];
let listening = false;

function shown(node) {
  if (!node?.isConnected) return false;
  for (let at = node; at && at.nodeType === 1; at = at.parentElement) {
    if (at.hidden) return false;
  }
  // A laid-out page also tells what its styles take away (display: none,
  // visibility: hidden: the closed drawer); a faded hover action still counts.
  return typeof node.checkVisibility === "function" ? node.checkVisibility({ visibilityProperty: true }) : true;
}

/** The elements of `container` that Tab stops at, in document order, shown ones only. */
export function focusableIn(container) {
  return [...container.querySelectorAll(FOCUSABLE)].filter((node) => shown(node));
}

function focusNode(node) {
  if (typeof node?.focus !== "function") return false;
  node.focus();
  return node.ownerDocument.activeElement === node;
}

// What identifies the opener inside the element drawn for its item, so that
// the same control is found in the redrawn one.
function describe(opener) {
  if (!opener || opener === opener.ownerDocument?.body) return null;
  const holder = opener.closest?.("[data-id]") ?? null;
  return {
    node: opener,
    id: holder?.dataset.id ?? null,
    action: opener.dataset?.action ?? null,
    elementId: opener.id || null,
    list: holder?.closest?.(".item-list-container, [role='list'], [role='grid']") ?? null,
  };
}

function restore(origin, doc) {
  if (!origin) return;
  if (shown(origin.node) && focusNode(origin.node)) return;
  if (origin.elementId) {
    const same = doc.getElementById(origin.elementId);
    if (shown(same) && focusNode(same)) return;
  }
  if (origin.id !== null) {
    // Compared as values, not built into a selector: an id is the user's data.
    const holder = [...doc.querySelectorAll("[data-id]")].find((node) => node.dataset.id === origin.id && shown(node));
    if (holder) {
      const control = origin.action ? [...holder.querySelectorAll("[data-action]")].find((node) => node.dataset.action === origin.action) : null;
      if (shown(control) && focusNode(control)) return;
      if (focusNode(holder)) return;
      const first = focusableIn(holder)[0];
      if (first && focusNode(first)) return;
    } else if (focusItem(origin.id)) {
      return;
    }
  }
  const fallback = shown(origin.list) ? origin.list : doc.querySelector(FALLBACK);
  if (!fallback) return;
  if (!fallback.hasAttribute("tabindex")) fallback.setAttribute("tabindex", "-1");
  focusNode(fallback);
}

function onKeyDown(event) {
  const top = layers.at(-1);
  if (!top || event.key !== "Tab" || event.defaultPrevented) return;
  const active = top.container.ownerDocument.activeElement;
  // Focus moved out of a layer that lies beside the page goes on as usual.
  if (!top.modal && !top.container.contains(active)) return;
  const stops = focusableIn(top.container);
  event.preventDefault();
  if (stops.length === 0) {
    focusNode(top.container);
    return;
  }
  const at = stops.indexOf(active);
  const step = event.shiftKey ? -1 : 1;
  const next = at < 0 ? (event.shiftKey ? stops.length - 1 : 0) : (at + step + stops.length) % stops.length;
  focusNode(stops[next]);
}

// A press outside the top layer (a click on the page beside a drawer) is the
// user's own move: focus is not pulled back, but a focus that lands outside
// through a script while the layer is open is.
function onFocusIn(event) {
  const top = layers.at(-1);
  if (!top || top.container.contains(event.target) || !top.modal) return;
  const first = focusableIn(top.container)[0] ?? top.container;
  focusNode(first);
}

/**
 * Makes `container` the layer that holds the focus: remembers what had the
 * focus (or `opener`), focuses `initial` (an element, or the first focusable
 * element when null), and keeps Tab inside `container` until the returned
 * handle's `release()`. `release({ restore: false })` leaves the focus where it
 * is (the layer was closed by moving somewhere on purpose). `modal` layers
 * also pull back a focus that leaves them.
 */
export function holdFocus(container, { opener = null, initial = null, modal = true } = {}) {
  const doc = container.ownerDocument;
  if (!listening) {
    listening = true;
    doc.addEventListener("keydown", onKeyDown);
    doc.addEventListener("focusin", onFocusIn);
  }
  const already = layers.find((layer) => layer.container === container);
  if (already) {
    layers.splice(layers.indexOf(already), 1);
    layers.push(already);
    // Opened afresh from somewhere else: that is where the focus goes back to.
    const from = opener ?? doc.activeElement;
    if (from && !container.contains(from) && from !== doc.body) already.origin = describe(from);
  }
  const layer = already ?? { container, modal, origin: describe(opener ?? doc.activeElement) };
  if (!already) layers.push(layer);
  const target = initial ?? focusableIn(container)[0];
  if (!target || !focusNode(target)) {
    if (!container.hasAttribute("tabindex")) container.setAttribute("tabindex", "-1");
    focusNode(container);
  }
  return {
    release({ restore: giveBack = true } = {}) {
      const at = layers.indexOf(layer);
      if (at < 0) return;
      layers.splice(at, 1);
      const wasTop = at === layers.length;
      // A layer opened from inside this one goes back to where this one came from.
      for (const above of layers.slice(at)) {
        if (above.origin && container.contains(above.origin.node)) above.origin = layer.origin;
      }
      const inside = container.contains(doc.activeElement) || doc.activeElement === doc.body || !doc.activeElement;
      if (giveBack && wasTop && inside) restore(layer.origin, doc);
    },
  };
}

/** Whether a sheet, dialog or other layer over the page holds the focus now. */
export function hasModalLayer() {
  return layers.some((layer) => layer.modal);
}
