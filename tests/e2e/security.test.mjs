// The pages stay our own: no navigation or frame leaves the app scheme, only
// a deliberate link click reaches the default handler, and the scheme serves
// nothing but the asset table, always with its content security policy.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";

import { By, Key } from "selenium-webdriver";

import { launchApp } from "./support/app.mjs";
import { installDefaultHandler } from "./support/default-handler.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";

const CSP =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "connect-src 'self'; frame-src 'none'; object-src 'none'; base-uri 'none'";

describe("security of the pages", () => {
  let app;
  let handler;
  let server;
  let origin;
  const requests = [];

  before(async () => {
    // A page elsewhere that would talk to the bridge if it were ever loaded.
    server = createServer((request, response) => {
      requests.push(request.url);
      response.setHeader("Content-Type", "text/html");
      response.end("<script>webkit.messageHandlers.quorvel.postMessage('{\"command\":\"clear_completed\"}')</script>");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    origin = `http://127.0.0.1:${server.address().port}`;

    const profile = makeProfile("security");
    handler = installDefaultHandler(profile);
    app = await launchApp({ profile });
  });
  after(async () => {
    await app?.quit();
    server?.close();
  });

  // The page keeps its current view in the fragment; only the document counts here.
  const documentUrl = async () => (await app.driver.getCurrentUrl()).split("#")[0];

  test("a page script cannot load another site in the window, an iframe or a new window", async () => {
    const attempts = [
      `location.href = args[0] + "/main-frame";`,
      `const frame = document.createElement("iframe"); frame.src = args[0] + "/iframe"; document.body.append(frame);`,
      `window.open(args[0] + "/window-open");`,
      `location.href = "https://example.invalid/scripted";`,
    ];
    for (const attempt of attempts) {
      await app.script(`${attempt} return null;`, origin);
      await sleep(700);
      assert.equal(await documentUrl(), "app://main/", attempt);
    }
    assert.deepEqual(requests, [], "the other site was never asked for anything");
    assert.deepEqual(handler.opened(), [], "nothing was handed to the default handler");
    assert.equal(await app.script(`return document.documentElement.dataset.ready;`), "true", "our page is still there");
  });

  test("a Ctrl-click on an https link goes to the default handler; a plain click goes nowhere", async () => {
    await app.script(`
      const links = [["plain", "https://example.com/plain"], ["ctrl", "https://example.com/ctrl?a=1&b=2"]];
      for (const [index, [id, href]] of links.entries()) {
        const link = document.createElement("a");
        link.id = id;
        link.href = href;
        link.textContent = id;
        // Over the window's own layers (the first-run prompt is up), where a user can reach them.
        link.style.cssText = "display:block;padding:10px;font-size:20px;position:fixed;left:300px;z-index:2000;top:" + (60 + index * 60) + "px";
        document.body.append(link);
      }
      return null;`);

    await app.driver.findElement(By.id("plain")).click();
    await sleep(700);
    assert.equal(await documentUrl(), "app://main/");

    const ctrl = await app.driver.findElement(By.id("ctrl"));
    await app.driver.actions().keyDown(Key.CONTROL).click(ctrl).keyUp(Key.CONTROL).perform();
    await waitFor(() => handler.opened().length > 0, { what: "the default handler to be called" });
    assert.deepEqual(handler.opened(), ["https://example.com/ctrl?a=1&b=2"]);
    assert.equal(await documentUrl(), "app://main/");
  });

  test("the page's opener hands web, mail and telephone addresses to the default handler, and nothing else", async () => {
    const before = handler.opened().length;
    const answers = await app.script(`
      const shell = await import("./shell.js");
      const out = [];
      for (const url of args[0]) {
        try { out.push({ url, value: await shell.openUrl(url) }); } catch (text) { out.push({ url, error: text }); }
      }
      return out;`,
      ["https://example.com/opened", "file:///etc/passwd", "javascript:alert(1)"],
    );
    assert.deepEqual(answers[0], { url: "https://example.com/opened", value: null });
    for (const refused of answers.slice(1)) assert.match(refused.error ?? "", /^Not a web, mail or telephone address: /);
    await waitFor(() => handler.opened().length > before, { what: "the default handler" });
    await sleep(300);
    assert.deepEqual(handler.opened().slice(before), ["https://example.com/opened"]);
  });

  test("the app scheme serves only the asset table, each answer with the content security policy", async () => {
    const answers = await app.script(`
      const out = {};
      for (const path of args[0]) {
        try {
          const response = await fetch(path);
          out[path] = { url: response.url, status: response.status, type: response.headers.get("content-type"),
                        csp: response.headers.get("content-security-policy") };
        } catch (error) {
          out[path] = { failed: String(error) };
        }
      }
      return out;`,
      ["/", "/shell.js", "/index.html", "/no-such-file.js", "/..%2Fshell.js", "/%2e%2e/%2e%2e/etc/passwd", "/../../etc/passwd"],
    );
    const expected = {
      "/": { url: "app://main/", status: 200, type: "text/html" },
      "/shell.js": { url: "app://main/shell.js", status: 200, type: "text/javascript" },
      "/index.html": { url: "app://main/index.html", status: 200, type: "text/html" },
      "/no-such-file.js": { url: "app://main/no-such-file.js", status: 404, type: "text/plain" },
      "/..%2Fshell.js": { url: "app://main/..%2Fshell.js", status: 404, type: "text/plain" },
      // The address parser removes dot segments before we see the path.
      "/%2e%2e/%2e%2e/etc/passwd": { url: "app://main/etc/passwd", status: 404, type: "text/plain" },
      "/../../etc/passwd": { url: "app://main/etc/passwd", status: 404, type: "text/plain" },
    };
    for (const [path, want] of Object.entries(expected)) {
      assert.deepEqual(answers[path], { ...want, csp: CSP }, path);
    }
  });
});
