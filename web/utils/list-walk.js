// Walking a list of items from the keyboard. Each list (a view's cards across
// all its groups, the library's rows, the completed list, each list of Home)
// is one Tab stop: the item last focused in it, else its first. ArrowUp and
// ArrowDown (or k and j) move to the item before or after, Home and End to
// the first and the last; group headings lie between items and are no stops.
// The buttons inside an item are no stops either: keys on the focused item
// and its menu reach them.
//
// A list knows all its items by id, in order, whether or not each is drawn:
// a long list draws only part of itself and is asked to `reveal` the item a
// key moves to. Every drawn item says its place in the whole list
// (aria-posinset of aria-setsize, or aria-rowindex of aria-rowcount for a
// table's rows), so that a screen reader is told the size of the list and
// not of what happens to be drawn.
//
// A list drawn again for the same name (a refresh after a change) keeps its
// Tab stop on the same item, and takes the focus back onto that item when
// the redraw took it away, onto the item now in its place when the item
// itself is gone.

import { isTypingIn } from "./dom.js";

const LISTS = new Set();
const stops = new Map();
// The item last focused in some list, while the focus has not gone elsewhere.
let lastFocus = null;

const ITEM = "[data-walk-index]";

// Keys that move, by how they move.
const MOVES = new Map([
  ["ArrowDown", (at) => at + 1],
  ["j", (at) => at + 1],
  ["ArrowUp", (at) => at - 1],
  ["k", (at) => at - 1],
  ["Home", () => 0],
  ["End", (at, size) => size - 1],
]);

/** The element of a list item that `node` is or lies in, or null. */
export function itemElementOf(node) {
  const item = node?.closest?.(ITEM) ?? null;
  return item && LISTS.has(listStateOf(item)) ? item : null;
}

function listStateOf(item) {
  return item?.closest?.("[data-walk-list]")?.walk ?? null;
}

/** The element of the item that holds the focus (or holds what holds it), or null. */
export function focusedItemElement(doc = document) {
  return itemElementOf(doc.activeElement);
}

/** The id of the item that holds the focus, or null. */
export function focusedItemId(doc = document) {
  return focusedItemElement(doc)?.dataset.id ?? null;
}

function shownList(state) {
  if (!state.node.isConnected) return false;
  for (let at = state.node; at && at.nodeType === 1; at = at.parentElement) if (at.hidden) return false;
  return true;
}

function live() {
  for (const state of LISTS) if (!state.node.isConnected && state.settled) LISTS.delete(state);
  return [...LISTS].filter(shownList);
}

function focusNode(node, { scroll = true } = {}) {
  if (!node) return false;
  node.focus({ preventScroll: true });
  // Brought onto the screen as little as it takes, also when it was drawn
  // just now far from what is on screen.
  if (scroll) node.scrollIntoView?.({ block: "nearest" });
  return node.ownerDocument.activeElement === node;
}

function elementAt(state, index) {
  const drawn = [...state.node.querySelectorAll(ITEM)].find((node) => Number(node.dataset.walkIndex) === index);
  if (drawn && listStateOf(drawn) === state) return drawn;
  return state.reveal ? state.reveal(index) ?? null : null;
}

/** Moves the focus onto the item at `index` of the list, drawing it first where it is not drawn. */
function focusIndex(state, index, options) {
  if (state.ids.length === 0) return false;
  const at = Math.max(0, Math.min(index, state.ids.length - 1));
  return focusNode(elementAt(state, at), options);
}

/**
 * Focuses the element shown for the item with `id` in a list on screen (the
 * list named `name`, when given), drawing it first where it is not drawn.
 * Answers whether the focus is there.
 */
export function focusItem(id, { name = null, scroll = true } = {}) {
  for (const state of live()) {
    if (name !== null && state.name !== name) continue;
    const index = state.ids.indexOf(id);
    if (index >= 0 && focusIndex(state, index, { scroll })) return true;
  }
  return false;
}

// The list's one Tab stop: its remembered item where that is drawn, else the
// list itself, which hands the focus on to the item.
function placeStop(state) {
  const wanted = Math.max(0, state.ids.indexOf(stops.get(state.name)));
  let found = false;
  for (const node of state.node.querySelectorAll(ITEM)) {
    if (listStateOf(node) !== state) continue;
    const stop = Number(node.dataset.walkIndex) === wanted;
    node.tabIndex = stop ? 0 : -1;
    found ||= stop;
  }
  if (state.ids.length > 0 && !found) state.node.tabIndex = 0;
  else state.node.removeAttribute("tabindex");
}

/**
 * Marks `node` as the list's item at `index` (of the list's whole size): its
 * role, its place, and whether it is the list's Tab stop. The controls
 * inside it leave the Tab order.
 */
export function markItem(listNode, node, index) {
  const state = listNode.walk;
  const size = state.ids.length;
  node.dataset.walkIndex = String(index);
  if (state.table) {
    node.setAttribute("aria-rowindex", String(index + 2));
  } else {
    node.setAttribute("role", "listitem");
    node.setAttribute("aria-posinset", String(index + 1));
    node.setAttribute("aria-setsize", String(size));
  }
  const stop = Math.max(0, state.ids.indexOf(stops.get(state.name)));
  node.tabIndex = index === stop ? 0 : -1;
  for (const control of node.querySelectorAll("button, a[href], input, select, textarea")) control.tabIndex = -1;
}

/**
 * Tells the list that the items drawn have changed (a list that draws only
 * part of itself): the list itself stands in as the Tab stop while the
 * item that is the stop is not drawn.
 */
export function drawnChanged(listNode) {
  if (listNode.walk) placeStop(listNode.walk);
}

function onFocusIn(event) {
  const state = event.currentTarget.walk;
  if (event.target === state.node) {
    // The list itself is the stop only while its item is not drawn.
    focusIndex(state, Math.max(0, state.ids.indexOf(stops.get(state.name))));
    return;
  }
  const item = event.target.closest(ITEM);
  if (!item || listStateOf(item) !== state) return;
  const index = Number(item.dataset.walkIndex);
  stops.set(state.name, state.ids[index]);
  lastFocus = { name: state.name, id: state.ids[index], index };
  placeStop(state);
}

function onFocusOut(event) {
  const left = event.target;
  // Focus gone to nothing from an element still there is the user's own
  // move (a click on the page's ground); an element taken away by a redraw
  // leaves its focus to be brought back.
  queueMicrotask(() => {
    const doc = left.ownerDocument;
    if (left.isConnected && (!doc.activeElement || doc.activeElement === doc.body)) lastFocus = null;
  });
}

function onKeyDown(event) {
  if (event.defaultPrevented || event.isComposing || event.ctrlKey || event.altKey || event.metaKey) return;
  const move = MOVES.get(event.key);
  if (!move || isTypingIn(event.target)) return;
  const state = event.currentTarget.walk;
  const item = event.target.closest(ITEM);
  if (!item || listStateOf(item) !== state) return;
  event.preventDefault();
  const next = move(Number(item.dataset.walkIndex), state.ids.length);
  focusIndex(state, next);
}

// Focus anywhere else than in a list is not to be brought back to one.
function watchDocument(doc) {
  if (doc.walkWatched) return;
  doc.walkWatched = true;
  doc.addEventListener("focusin", (event) => {
    if (!itemElementOf(event.target) && !event.target?.walk) lastFocus = null;
  });
}

// Once the new list is in place: the focus a redraw took away comes back to
// the same item, or to the one now in its place.
function settle(state) {
  state.settled = true;
  if (!state.node.isConnected) return;
  placeStop(state);
  const doc = state.node.ownerDocument;
  const lost = !doc.activeElement || doc.activeElement === doc.body;
  if (!lost || lastFocus?.name !== state.name || state.ids.length === 0) return;
  const index = state.ids.indexOf(lastFocus.id);
  // The view stays where it is: the item may have moved far (a finished
  // one of Today goes to the foot of the list).
  focusIndex(state, index >= 0 ? index : lastFocus.index, { scroll: false });
}

/**
 * Makes `listNode` a list that the keys walk. `name` tells one list from
 * another across redraws (the view's name, or the view's and the list's);
 * `ids` are all its items' ids in order. Without `reveal`, every item is
 * drawn: the elements that show items (`items`, by default the cards and
 * rows inside) are marked here, in order, and give the ids when none are
 * given. With it, the caller draws items
 * and marks each through `markItem`, and `reveal(index)` draws (and
 * answers) the element of an item not drawn. A `table` list is a table
 * whose rows are the items, told by row index and count; `labelledBy` names
 * the list.
 */
export function walkList(listNode, { name, ids = null, reveal = null, items = null, table = false, labelledBy = null }) {
  const doc = listNode.ownerDocument;
  const drawn = reveal ? [] : [...(items ?? listNode.querySelectorAll(".item-card, .all-row"))];
  ids ??= drawn.map((node) => node.dataset.id);
  watchDocument(doc);
  const known = listNode.walk;
  const state = known ?? { node: listNode, settled: false };
  Object.assign(state, { name, ids: [...ids], reveal, table });
  listNode.walk = state;
  listNode.dataset.walkList = name;
  if (!known) {
    listNode.addEventListener("keydown", onKeyDown);
    listNode.addEventListener("focusin", onFocusIn);
    listNode.addEventListener("focusout", onFocusOut);
  }
  if (table) listNode.setAttribute("aria-rowcount", String(state.ids.length + 1));
  else listNode.setAttribute("role", "list");
  if (labelledBy) listNode.setAttribute("aria-labelledby", labelledBy);
  if (!stops.has(name) || !state.ids.includes(stops.get(name))) {
    // A stop whose item is gone moves to the item now in its place.
    const before = lastFocus?.name === name ? lastFocus.index : 0;
    stops.set(name, state.ids[Math.min(before, state.ids.length - 1)]);
  }
  drawn.forEach((node, index) => markItem(listNode, node, index));
  LISTS.add(state);
  state.settled = false;
  queueMicrotask(() => settle(state));
  return listNode;
}
