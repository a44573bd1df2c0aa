// Toasts: type classes, text shown literally, how long they stay, leaving,
// clicks on the toast and on its action, stacking.
/* global window, document -- the jsdom page installed by installPage */
import assert from "node:assert/strict";
import { before, beforeEach, describe, test } from "node:test";

import { UNDO } from "./support/action-texts.js";
import { click, installPage, placeMainParts, toasts } from "./support/page.js";

let showToast;

before(async () => {
  await installPage();
  let initToasts;
  ({ initToasts, showToast } = await import("../../web/components/toast.js"));
  initToasts(...placeMainParts("toast-container"));
});

beforeEach(() => {
  document.getElementById("toast-container").replaceChildren();
});

const container = () => document.getElementById("toast-container");
const only = () => container().querySelector(".toast");

describe("showToast", () => {
  // arguments, expected type
  const TYPES = [
    [["Saved"], "info"],
    [["Saved", undefined], "info"],
    [["Saved", "info"], "info"],
    [["Saved", "success"], "success"],
    [["Saved", "error"], "error"],
  ];
  for (const [args, type] of TYPES) {
    test(`${JSON.stringify(args)} shows a toast of type ${type}`, (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const answer = showToast(...args);
      assert.equal(answer, undefined);
      assert.equal(only().className, `toast toast-${type}`);
      assert.deepEqual(toasts(), [{ text: "Saved", type, action: null, leaving: false }]);
    });
  }

  test("the message is shown as text, markup characters and all", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const message = `Failed: <img src=x onerror=alert(1)> & "quotes"`;
    showToast(message, "error");
    assert.equal(only().querySelector(".toast-message").textContent, message);
    assert.equal(only().querySelector("img"), null);
  });

  // duration argument, with an action, lifetime until it starts to leave
  const LIFETIMES = [
    [undefined, false, 3000],
    [5000, true, 5000],
    [1200, false, 1200],
  ];
  for (const [duration, withAction, lifetime] of LIFETIMES) {
    test(`a toast with duration ${duration} leaves after ${lifetime} ms and is gone 200 ms later`, (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const action = withAction ? { text: UNDO, callback() {} } : undefined;
      showToast("Deleted", "info", duration, action);
      t.mock.timers.tick(lifetime - 1);
      assert.equal(toasts()[0].leaving, false);
      t.mock.timers.tick(1);
      assert.equal(toasts()[0].leaving, true);
      t.mock.timers.tick(199);
      assert.equal(toasts().length, 1);
      t.mock.timers.tick(1);
      assert.equal(toasts().length, 0);
    });
  }

  test("a click anywhere on the toast dismisses it at once, and only once", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    showToast("Saved");
    click(only().querySelector(".toast-message"));
    assert.equal(toasts()[0].leaving, true);
    t.mock.timers.tick(150);
    click(only());
    t.mock.timers.tick(50);
    assert.equal(toasts().length, 0, "the second click did not restart the leaving");
  });

  test("the action runs its callback without waiting, dismisses the toast and is not a toast click", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const calls = [];
    showToast("Deleted", "info", 5000, { text: UNDO, callback: () => calls.push("undo") && new Promise(() => {}) });
    assert.equal(toasts()[0].action, UNDO);
    const button = only().querySelector("button.toast-action.btn-undo");
    assert.equal(button.type, "button");
    let heardByToastArea = 0;
    container().addEventListener("click", () => (heardByToastArea += 1));
    click(button);
    assert.deepEqual(calls, ["undo"]);
    assert.equal(toasts()[0].leaving, true);
    assert.equal(heardByToastArea, 0);
    t.mock.timers.tick(5000);
    assert.equal(toasts().length, 0);
    assert.deepEqual(calls, ["undo"]);
  });

  test("toasts stack in the order shown, each on its own timer", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    showToast("first");
    t.mock.timers.tick(1000);
    showToast("second", "success", 5000);
    showToast("third", "error");
    assert.deepEqual(toasts().map((toast) => toast.text), ["first", "second", "third"]);
    t.mock.timers.tick(2000);
    assert.deepEqual(toasts().map((toast) => toast.leaving), [true, false, false]);
    t.mock.timers.tick(1000);
    assert.deepEqual(toasts().map((toast) => [toast.text, toast.leaving]), [["second", false], ["third", true]]);
  });

  test("without a toast area nothing is shown and nothing fails", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const area = container();
    area.remove();
    try {
      assert.doesNotThrow(() => showToast("lost", "error"));
      assert.equal(document.querySelector(".toast"), null);
    } finally {
      document.body.append(area);
    }
  });
});
