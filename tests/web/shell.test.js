// The page side of the shell, against a stand-in for WebKit's message
// handler: what each function sends, and how answers and rejections come back.
/* global Response -- Node's own, as the page's fetch answers */
import assert from "node:assert/strict";
import { afterEach, describe, test } from "node:test";

import * as shell from "../../web/shell.js";
import { installFakeShell, installReplyingShell, removeFakeShell } from "./support/fake-shell.js";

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

  test("a long answer is fetched by its token, and the answers after it wait for it", async (t) => {
    const token = "0123456789abcdef0123456789abcdef";
    const fetched = [];
    let releaseFetch;
    t.mock.method(globalThis, "fetch", async (url, options) => {
      fetched.push([url, options]);
      await new Promise((resolve) => {
        releaseFetch = resolve;
      });
      return new Response('[{"id":"a","title":"long"}]', { status: 200 });
    });
    installReplyingShell((request) => (request.command === "long" ? `@${token}` : '="short"'));
    const order = [];
    const long = shell.invoke("long").then((value) => order.push(["long", value]));
    const short = shell.invoke("short").then((value) => order.push(["short", value]));
    for (let i = 0; i < 10; i += 1) await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(order, [], "the short answer waits behind the fetch");
    releaseFetch();
    await Promise.all([long, short]);
    assert.deepEqual(order, [
      ["long", [{ id: "a", title: "long" }]],
      ["short", "short"],
    ]);
    assert.deepEqual(fetched, [[`/answer/${token}`, { cache: "no-store" }]]);
  });

  test("a long answer that cannot be fetched rejects with a text, and the next answer still comes", async (t) => {
    t.mock.method(globalThis, "fetch", async () => new Response("Not Found", { status: 404 }));
    installReplyingShell((request) => (request.command === "long" ? `@${"f".repeat(32)}` : "=2"));
    const [long, next] = await Promise.allSettled([shell.invoke("long"), shell.invoke("next")]);
    assert.equal(long.reason, "The answer could not be read (404)");
    assert.equal(next.value, 2);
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
