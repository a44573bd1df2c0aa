// The page store: initial values, notification order and listener sets.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { Store, store } from "../../web/store.js";

describe("store", () => {
  test("starts with the shared keys; others are unset", () => {
    for (const fresh of [new Store(), store]) {
      assert.equal(fresh.get("currentView"), "inbox");
      assert.deepEqual(fresh.get("items"), []);
      assert.deepEqual(fresh.get("counts"), { inbox: 0, today: 0, upcoming: 0, someday: 0, done: 0 });
      assert.deepEqual(fresh.get("settings"), {});
      assert.equal(fresh.get("snoozeItemId"), null);
      for (const key of ["pendingItems", "snoozeMode", "never-set", "constructor"]) {
        assert.equal(fresh.get(key), undefined, key);
      }
    }
    assert.ok(store instanceof Store);
    assert.notEqual(new Store().get("items"), new Store().get("items"), "instances share no values");
  });

  test("set calls the key's listeners in order, then the wildcard listeners, every time", () => {
    const s = new Store();
    const heard = [];
    s.on("*", (key, value, old) => heard.push(["wildcard 1", key, value, old]));
    s.on("currentView", (value, old) => heard.push(["first", value, old]));
    s.on("*", (key) => heard.push(["wildcard 2", key]));
    s.on("currentView", (value, old) => heard.push(["second", value, old]));
    s.on("items", () => heard.push(["items"]));

    s.set("currentView", "today");
    s.set("currentView", "today");
    s.set("pendingItems", null);

    assert.deepEqual(heard, [
      ["first", "today", "inbox"],
      ["second", "today", "inbox"],
      ["wildcard 1", "currentView", "today", "inbox"],
      ["wildcard 2", "currentView"],
      ["first", "today", "today"],
      ["second", "today", "today"],
      ["wildcard 1", "currentView", "today", "today"],
      ["wildcard 2", "currentView"],
      ["wildcard 1", "pendingItems", null, undefined],
      ["wildcard 2", "pendingItems"],
    ]);
  });

  test("values are held by reference, so a changed map set again is heard", () => {
    const s = new Store();
    const settings = { theme: "light" };
    s.set("settings", settings);
    const heard = [];
    s.on("settings", (value, old) => heard.push([value, old]));

    s.get("settings").user_name = "Ada";
    s.set("settings", s.get("settings"));

    assert.equal(s.get("settings"), settings);
    assert.equal(heard.length, 1);
    assert.equal(heard[0][0], settings);
    assert.equal(heard[0][1], settings);
    assert.equal(settings.user_name, "Ada");
  });

  test("a callback registered twice for a key is one registration; removal is once only", () => {
    const s = new Store();
    let calls = 0;
    const listener = () => calls++;
    const removeFirst = s.on("snoozeItemId", listener);
    s.on("snoozeItemId", listener);
    s.set("snoozeItemId", "a");
    assert.equal(calls, 1);

    removeFirst();
    removeFirst();
    s.set("snoozeItemId", "b");
    assert.equal(calls, 1);

    // Registered anew: the spent removal function must not take it away.
    s.on("snoozeItemId", listener);
    removeFirst();
    s.set("snoozeItemId", "c");
    assert.equal(calls, 2);
  });

  test("a throwing listener is logged and the others still hear", (t) => {
    const logged = t.mock.method(console, "error", () => {});
    const s = new Store();
    const heard = [];
    const failure = new Error("listener broke");
    s.on("items", () => {
      throw failure;
    });
    s.on("items", (value) => heard.push(["key", value]));
    s.on("*", () => {
      throw failure;
    });
    s.on("*", (key) => heard.push(["wildcard", key]));

    assert.doesNotThrow(() => s.set("items", ["x"]));

    assert.deepEqual(s.get("items"), ["x"]);
    assert.deepEqual(heard, [["key", ["x"]], ["wildcard", "items"]]);
    assert.deepEqual(
      logged.mock.calls.map((call) => call.arguments),
      [
        ["Store listener error:", failure],
        ["Store listener error:", failure],
      ],
    );
  });
});
