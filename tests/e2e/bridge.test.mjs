// The bridge as the pages use it through shell.js: values, exact rejection
// texts, replies as data, and broadcast events.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { stop, waitFor } from "./support/processes.mjs";
import { holdClipboard } from "./support/x11.mjs";

describe("the bridge", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
  });

  test("a command answers its value", async () => {
    const counts = await app.call("get_view_counts", {});
    assert.deepEqual(counts, { value: { inbox: 0, today: 0, upcoming: 0, someday: 0, done: 0 } });
    // Key order is part of the format; read it in the page, as WebDriver's
    // own transport does not keep it.
    const keys = await app.script(
      `const shell = await import("./shell.js"); return Object.keys(await shell.invoke("get_view_counts")).join();`,
    );
    assert.equal(keys, "inbox,today,upcoming,someday,done");

    const settings = await app.call("get_all_settings", {});
    assert.equal(settings.value.close_to_tray, "true");
  });

  test("a failed call rejects with its exact text, as a string, and stores nothing", async () => {
    const cases = [
      { command: "get_items", args: { view: "Inbox" }, text: /^Unknown view: Inbox$/ },
      { command: "get_items", args: { view: "" }, text: /^Unknown view: $/ },
      { command: "add_item", args: {}, text: /`item`.*`add_item`|`add_item`.*`item`/ },
      { command: "add_item", args: { item: { note: "no title" } }, text: /title/ },
      { command: "no_such_command", args: {}, text: /no_such_command/ },
    ];
    for (const { command, args, text } of cases) {
      const answer = await app.call(command, args);
      assert.equal(answer.type, "string", `${command} ${JSON.stringify(args)} rejects with a string`);
      assert.match(answer.error, text, `${command} ${JSON.stringify(args)}`);
    }
    assert.deepEqual(await app.call("get_items", { view: "all" }), { value: [] });
  });

  test("replies are values, never script", async () => {
    const title = `'); globalThis.injected = 1; ('</script><script>globalThis.injected = 2</script>"\u2014`;
    const added = await app.call("add_item", { item: { title, item_type: "task", category: "do" } });
    assert.equal(added.value.title, title);
    const listed = await app.call("get_items", { view: "inbox" });
    assert.deepEqual(listed.value.map((item) => item.title), [title]);
    assert.equal(await app.script("return typeof globalThis.injected;"), "undefined");
  });

  test("an emitted event reaches the sending window with its payload, and unlistening stops it", async () => {
    const heard = await app.script(`
      const shell = await import("./shell.js");
      const heard = [];
      const stop = shell.listen("e2e-ping", (payload, name) => heard.push({ name, payload }));
      await shell.emit("e2e-ping", { text: "a \\u2014 b", list: [1, null, true] });
      await new Promise((resolve) => setTimeout(resolve, 200));
      stop();
      await shell.emit("e2e-ping", "after");
      await new Promise((resolve) => setTimeout(resolve, 200));
      return heard;`);
    assert.deepEqual(heard, [{ name: "e2e-ping", payload: { text: "a \u2014 b", list: [1, null, true] } }]);
  });

  test("the clipboard is read as text", async () => {
    const text = "https://example.com/copied \u2014 text";
    const owner = await holdClipboard(text);
    try {
      const read = () => app.script(`const shell = await import("./shell.js"); return shell.readClipboardText();`);
      assert.equal(await waitFor(async () => (await read()) === text && text, { what: "the clipboard text" }), text);
    } finally {
      await stop(owner.pid);
    }
  });
});
