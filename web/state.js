// The change bus. A component that changed items announces it (below), and
// the shell re-reads the current view. Unlike the store's listener sets, a
// callback registered twice runs twice.

const callbacks = new Map();

function on(event, callback) {
  if (!callbacks.has(event)) callbacks.set(event, []);
  callbacks.get(event).push(callback);
}

/** Removes the first registration of `callback`; anything never registered changes nothing. */
function off(event, callback) {
  const list = callbacks.get(event);
  const index = list ? list.indexOf(callback) : -1;
  if (index !== -1) list.splice(index, 1);
}

function emit(event, payload) {
  // A copy, so that callbacks which register or remove others do not make
  // this round skip or repeat one.
  for (const callback of [...(callbacks.get(event) ?? [])]) {
    try {
      callback(payload);
    } catch (error) {
      console.error(`Error in state listener for ${event}:`, error);
    }
  }
}

export const appState = Object.freeze({ on, off, emit });

/**
 * The bus event that says items changed. Its payload, when there is one, is
 * `{ item }`: the one item changed, as the command answered it.
 */
export const ITEMS_CHANGED = "items-changed";

/**
 * Tells the shell, through `bus` (the page's bus unless another is given),
 * that items changed: it re-reads the current view and the counts.
 */
export function announceItemsChanged(bus = appState) {
  bus.emit(ITEMS_CHANGED);
}

/**
 * Tells the shell that one item changed and how it now is: the current view
 * takes it into the list it read last instead of reading every item again,
 * and the counts are read afresh.
 */
export function announceItemChanged(item, bus = appState) {
  bus.emit(ITEMS_CHANGED, { item });
}
