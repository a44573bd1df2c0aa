// The page side of the shell, against a stand-in for WebKit's message
// handler: what each function sends, and how answers and rejections come back.
import assert from "node:assert/strict";
import { afterEach, describe, test } from "node:test";

import * as shell from "../../web/shell.js";
import { installFakeShell, removeFakeShell } from "./support/fake-shell.js";

afterEach(removeFakeShell);

describe("without the shell", () => {
  test("every call rejects with the same clear text", async () => {
    assert.equal(shell.hasShell(), false);
    const calls = [
      () => shell.invoke("get_items", { view: "inbox" }),
      () => shell.emit("reminder-fired"),
      () => shell.readClipboardText(),
      () => shell.openUrl("https://example.com/"),
      () => shell.currentWindow.minimize(),
    ];
    for (const call of calls) {
      await assert.rejects(call(), (reason) => reason === shell.NO_SHELL_TEXT);
    }
    assert.match(shell.NO_SHELL_TEXT, /not available/);
  });

  test("listening is allowed and hears nothing", () => {
    const stop = shell.listen("reminder-fired", () => assert.fail("nothing is delivered without the shell"));
    assert.equal(typeof stop, "function");
    stop();
  });
});

describe("with the shell", () => {
  test("each function sends its request", async () => {
    const sent = installFakeShell();
    const cases = [
      [() => shell.invoke("get_items", { view: "inbox" }), { command: "get_items", args: { view: "inbox" } }],
      [() => shell.invoke("get_view_counts"), { command: "get_view_counts", args: {} }],
      [() => shell.emit("reminder-fired"), { service: "event", action: "emit", event: "reminder-fired", payload: null }],
      [() => shell.readClipboardText(), { service: "clipboard", action: "read-text" }],
      [
        () => shell.openUrl("https://example.com/a b"),
        { service: "opener", action: "open-url", url: "https://example.com/a b", with: null },
      ],
      [() => shell.currentWindow.toggleMaximize(), { service: "window", action: "toggle-maximize" }],
      [() => shell.windowByLabel("quick-capture").hide(), { service: "window", action: "hide", label: "quick-capture" }],
    ];
    for (const [call, request] of cases) {
      sent.length = 0;
      await call();
      assert.deepEqual(sent, [request]);
    }
  });

  test("an answer is the value, with its members in the native order", async () => {
    installFakeShell(() => ({ inbox: 1, today: 2, upcoming: 3, someday: 4, done: 5 }));
    const counts = await shell.invoke("get_view_counts");
    assert.deepEqual(Object.keys(counts), ["inbox", "today", "upcoming", "someday", "done"]);
  });

  test("a rejection carries the native text unchanged, as a string", async () => {
    installFakeShell(() => new Error("Unknown view: Inbox"));
    await assert.rejects(shell.invoke("get_items", { view: "Inbox" }), (reason) => reason === "Unknown view: Inbox");
  });

  test("texts cross whole, U+0000 included, and answers find their own calls", async () => {
    const refusal = "Command `get_items\u0000x` is not allowed in window `main`";
    installFakeShell((request) => (request.command === "ok" ? { title: "a\u0000b" } : new Error(refusal)));
    const [refused, answered] = await Promise.allSettled([shell.invoke("get_items\u0000x"), shell.invoke("ok")]);
    assert.equal(refused.reason, refusal);
    assert.deepEqual(answered.value, { title: "a\u0000b" });
  });

  test("delivered events reach every listener of that name until it stops listening", () => {
    const heard = [];
    const stopFirst = shell.listen("file-drop", (payload, name) => heard.push(["first", name, payload]));
    shell.listen("file-drop", () => {
      throw new Error("a failing listener does not stop the others");
    });
    shell.listen("file-drop", (payload) => heard.push(["third", payload]));
    shell.listen("drag-over", () => heard.push(["other event"]));

    const originalError = console.error;
    console.error = () => {};
    try {
      globalThis.__quorvelShell.receive("file-drop", { paths: ["/a b"] });
      stopFirst();
      globalThis.__quorvelShell.receive("file-drop", { paths: ["/c"] });
    } finally {
      console.error = originalError;
    }
    assert.deepEqual(heard, [
      ["first", "file-drop", { paths: ["/a b"] }],
      ["third", { paths: ["/a b"] }],
      ["third", { paths: ["/c"] }],
    ]);
  });

  test("the delivery hook cannot be replaced", () => {
    const hook = globalThis.__quorvelShell;
    assert.throws(() => {
      globalThis.__quorvelShell = { receive() {} };
    }, TypeError);
    assert.equal(globalThis.__quorvelShell, hook);
  });
});

describe("drag regions", () => {
  test("a primary press on a marked element moves the window; a double press toggles maximize", async () => {
    const { JSDOM } = await import("jsdom");
    const { window } = new JSDOM(
      `<header id="bar" data-drag-region><span id="title" data-drag-region>Q</span><button id="close">x</button></header>`,
    );
    const sent = installFakeShell();
    shell.handleDragRegions(window.document);

    const press = (id, init) => {
      const event = new window.MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, detail: 1, ...init });
      window.document.getElementById(id).dispatchEvent(event);
      return event.defaultPrevented;
    };
    const cases = [
      { id: "bar", init: { screenX: 10, screenY: 10 }, action: "start-move" },
      { id: "title", init: { screenX: 300, screenY: 10 }, action: "start-move" },
      { id: "title", init: { screenX: 300, screenY: 10, detail: 2 }, action: "toggle-maximize" },
      { id: "close", init: { screenX: 500, screenY: 10 }, action: null },
      { id: "bar", init: { screenX: 700, screenY: 10, button: 2 }, action: null },
    ];
    for (const { id, init, action } of cases) {
      sent.length = 0;
      const prevented = press(id, init);
      await new Promise((resolve) => setImmediate(resolve));
      assert.deepEqual(sent, action ? [{ service: "window", action }] : [], `${id} ${JSON.stringify(init)}`);
      assert.equal(prevented, action !== null, "the page does not also start a selection");
    }
  });
});
