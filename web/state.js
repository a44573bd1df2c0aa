// The change bus. A component that changed items emits "items-changed", and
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
