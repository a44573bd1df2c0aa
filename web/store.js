// The few values that several components share, with listeners per key.
// Values are held by reference: a component that changes a stored object in
// place sets it again so that listeners hear of it. Nothing is saved; each
// document starts from the initial values below.

const WILDCARD = "*";

export class Store {
  #values = new Map();
  #listeners = new Map();

  constructor() {
    this.#values.set("currentView", "inbox");
    this.#values.set("items", []);
    this.#values.set("counts", { inbox: 0, today: 0, upcoming: 0, someday: 0, done: 0 });
    this.#values.set("settings", {});
    this.#values.set("snoozeItemId", null);
    // "pendingItems" and "snoozeMode" start unset: readers treat that like null.
  }

  /** The value stored under `key`, or undefined for a key never set. */
  get(key) {
    return this.#values.get(key);
  }

  /**
   * Stores the value and notifies, even when it is the value already held:
   * first the key's own listeners with (value, old), then the wildcard
   * listeners with (key, value, old), each in order of registration.
   */
  set(key, value) {
    const old = this.#values.get(key);
    this.#values.set(key, value);
    for (const callback of this.#snapshot(key)) {
      notify(() => callback(value, old));
    }
    for (const callback of this.#snapshot(WILDCARD)) {
      notify(() => callback(key, value, old));
    }
  }

  /**
   * Registers `callback` for `key`, or for every key with "*". Registering
   * the same callback twice for a key keeps one registration. Answers a
   * function that removes it.
   */
  on(key, callback) {
    if (!this.#listeners.has(key)) this.#listeners.set(key, new Set());
    const listeners = this.#listeners.get(key);
    listeners.add(callback);
    let registered = true;
    return () => {
      // Only once: a later registration of the same callback is not this one's to remove.
      if (!registered) return;
      registered = false;
      listeners.delete(callback);
    };
  }

  // A listener that registers or removes listeners while being notified
  // changes the next `set`, not this one.
  #snapshot(key) {
    return [...(this.#listeners.get(key) ?? [])];
  }
}

// One listener's failure must not keep the others from hearing the change,
// nor fail the `set` that caused it.
function notify(call) {
  try {
    call();
  } catch (error) {
    console.error("Store listener error:", error);
  }
}

export const store = new Store();
