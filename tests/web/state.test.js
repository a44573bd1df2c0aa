// The change bus: ordered callbacks, duplicates, removal and failures.
import assert from "node:assert/strict";
import { test } from "node:test";

import { appState } from "../../web/state.js";

test("emit calls every registration in order with the payload, duplicates included", (t) => {
  const heard = [];
  const first = (payload) => heard.push(["first", payload]);
  const second = (payload) => heard.push(["second", payload]);
  appState.on("items-changed", first);
  appState.on("items-changed", second);
  appState.on("items-changed", first);
  t.after(() => {
    appState.off("items-changed", first);
    appState.off("items-changed", first);
    appState.off("items-changed", second);
  });

  appState.emit("items-changed");
  appState.emit("items-changed", { id: "a" });
  appState.emit("nobody-listens", 1);

  assert.deepEqual(heard, [
    ["first", undefined],
    ["second", undefined],
    ["first", undefined],
    ["first", { id: "a" }],
    ["second", { id: "a" }],
    ["first", { id: "a" }],
  ]);
});

test("off removes the first registration only; unknown events and callbacks change nothing", (t) => {
  const heard = [];
  const a = () => heard.push("a");
  const b = () => heard.push("b");
  appState.on("bus-test", a);
  appState.on("bus-test", b);
  appState.on("bus-test", a);
  t.after(() => {
    appState.off("bus-test", a);
    appState.off("bus-test", b);
  });

  appState.off("bus-test", a);
  appState.off("bus-test", () => heard.push("never registered"));
  appState.off("never-registered", a);
  appState.emit("bus-test");

  assert.deepEqual(heard, ["b", "a"]);
});

test("a throwing callback is logged with the event name and the rest still run", (t) => {
  const logged = t.mock.method(console, "error", () => {});
  const heard = [];
  const failure = new Error("refresh broke");
  const broken = () => {
    throw failure;
  };
  const after = () => heard.push("after");
  appState.on("items-changed", broken);
  appState.on("items-changed", after);
  t.after(() => {
    appState.off("items-changed", broken);
    appState.off("items-changed", after);
  });

  assert.doesNotThrow(() => appState.emit("items-changed"));

  assert.deepEqual(heard, ["after"]);
  assert.deepEqual(logged.mock.calls.map((call) => call.arguments), [["Error in state listener for items-changed:", failure]]);
});
