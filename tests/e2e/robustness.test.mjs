// No message can kill the program, only our own top-level document reaches
// the bridge, and texts cross it whole, U+0000 included.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { isAlive } from "./support/processes.mjs";

// Posts `text` to the bridge as shell.js does, through the relay's event;
// answers the relay's answer text ("=..." or "!...").
const RAW_POST = `
  const [text] = args;
  const id = "e2e-" + Math.random().toString(36).slice(2);
  return await new Promise((resolve) => {
    const heard = (event) => {
      if (!event.detail.startsWith(id + " ")) return;
      document.removeEventListener("quorvel-bridge-answer", heard);
      resolve(event.detail.slice(id.length + 1));
    };
    document.addEventListener("quorvel-bridge-answer", heard);
    const taken = !document.dispatchEvent(new CustomEvent("quorvel-bridge-request", { detail: id + " " + text, cancelable: true }));
    if (!taken) resolve("not taken");
  });`;

describe("robust against bad input", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
  });

  test("a request nested 100,000 levels deep is refused with a clear text, and the program lives on", async () => {
    const deep = "[".repeat(100000) + "]".repeat(100000);
    const messages = [
      `{"command":"add_item","args":{"item":${deep}}}`,
      `{"service":"event","action":"emit","event":"x","payload":${deep}}`,
      `{"service":"window","action":"hide","label":${deep}}`,
    ];
    for (const message of messages) {
      const answer = await app.script(RAW_POST, message);
      assert.match(answer, /^!Malformed bridge request: nested deeper than 128 levels at byte \d+$/, message.slice(0, 40));
    }
    assert.ok(isAlive(app.pid));
    assert.deepEqual(await app.call("get_items", { view: "all" }), { value: [] });
  });

  test("texts cross the bridge whole, U+0000 included", async () => {
    const refused = await app.call("get_items\u0000x", {});
    assert.equal(refused.error, "Command `get_items\u0000x` is not allowed in window `main`");

    const added = await app.call("add_item", { item: { title: "a\u0000b", item_type: "task", category: "do" } });
    assert.equal(added.value.title, "a\u0000b");
    await app.call("hard_delete_item", { id: added.value.id });

    const heard = await app.script(`
      const shell = await import("./shell.js");
      const heard = [];
      const stop = shell.listen("e2e\\u0000ping", (payload, name) => heard.push({ name, payload }));
      await shell.emit("e2e\\u0000ping", "x\\u0000y");
      await new Promise((resolve) => setTimeout(resolve, 300));
      stop();
      return JSON.stringify(heard);`);
    assert.deepEqual(JSON.parse(heard), [{ name: "e2e\u0000ping", payload: "x\u0000y" }]);
  });

  test("frames inside the page, sandboxed or not, have no bridge, and nothing they try is stored", async () => {
    const outcome = await app.script(`
      const frames = [
        ["no src, same origin", (frame) => {}],
        ["about:blank, sandboxed", (frame) => { frame.sandbox = "allow-scripts"; frame.src = "about:blank"; }],
        ["srcdoc, sandboxed", (frame) => { frame.sandbox = "allow-scripts"; frame.srcdoc = "<p>x</p>"; }],
        ["srcdoc, sandboxed with its origin", (frame) => { frame.sandbox = "allow-scripts allow-same-origin"; frame.srcdoc = "<p>x</p>"; }],
        ["no src, sandboxed", (frame) => { frame.sandbox = ""; }],
      ];
      const out = { top: typeof globalThis.webkit?.messageHandlers?.quorvel, frames: {} };
      for (const [name, arrange] of frames) {
        const frame = document.createElement("iframe");
        arrange(frame);
        document.body.append(frame);
        await new Promise((resolve) => setTimeout(resolve, 300));
        const report = {};
        try {
          const inner = frame.contentWindow;
          report.handler = typeof inner.webkit?.messageHandlers?.quorvel;
          try {
            inner.webkit?.messageHandlers?.quorvel?.postMessage('{"command":"save_setting","args":{"key":"user_name","value":"from a frame"}}');
          } catch {}
          const doc = frame.contentDocument;
          report.relay = doc
            ? !doc.dispatchEvent(new inner.CustomEvent("quorvel-bridge-request", { detail: "9 " + '{"command":"save_setting","args":{"key":"user_name","value":"from a frame"}}', cancelable: true }))
            : "unreachable";
        } catch (error) {
          report.unreachable = true;
        }
        out.frames[name] = report;
        frame.remove();
      }
      return out;`);
    assert.equal(outcome.top, "undefined", "the page's own world holds no handler");
    for (const [name, report] of Object.entries(outcome.frames)) {
      assert.notEqual(report.handler, "object", `${name}: no handler`);
      assert.notEqual(report.relay, true, `${name}: no relay`);
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
    const settings = await app.call("get_all_settings", {});
    assert.notEqual(settings.value.user_name, "from a frame");
    assert.ok((await app.script(`const shell = await import("./shell.js"); return shell.hasShell();`)), "the top document keeps its bridge");
  });
});
