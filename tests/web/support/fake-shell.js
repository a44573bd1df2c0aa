// A stand-in for the native side of the bridge: WebKit's message handler,
// handed to the program's own relay script (web/bridge-relay.js) as the
// program hands it, in a world of its own, with the page's document. Requests
// arrive as JSON text; `answer(request)` gives a value (sent back as JSON
// text, as the native side does) or an Error (a rejection with its message).
// A document installed later (installPage) gets the relay through
// attachFakeShell.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const RELAY = readFileSync(new URL("../../../web/bridge-relay.js", import.meta.url), "utf8");

// The native side's answers: "=" and JSON text, or "!" and a rejection's text.
const reply = (value) => Promise.resolve(value instanceof Error ? `!${value.message}` : `=${JSON.stringify(value)}`);

let handler = null;
let listeners = [];
let ownDocument = null;

function detach() {
  for (const [target, type, listener] of listeners) target.removeEventListener(type, listener);
  listeners = [];
}

/** Gives the installed fake shell's relay to the current document. */
export function attachFakeShell() {
  if (!handler) return;
  detach();
  if (!globalThis.document) {
    // No page at all: a bare event target is document enough for the bridge.
    ownDocument = new EventTarget();
    globalThis.document = ownDocument;
  }
  const page = globalThis.document;
  const world = {
    addEventListener(type, listener) {
      page.addEventListener(type, listener);
      listeners.push([page, type, listener]);
    },
    dispatchEvent: (event) => page.dispatchEvent(event),
  };
  const CustomEventOfPage = page.defaultView?.CustomEvent ?? globalThis.CustomEvent;
  new Function("window", "document", "CustomEvent", RELAY)(
    { webkit: { messageHandlers: { quorvel: handler } } },
    world,
    CustomEventOfPage,
  );
}

function install(postMessage) {
  handler = { postMessage };
  attachFakeShell();
}

/**
 * A fake shell that answers each request with the raw text `replyOf(request)`
 * gives: "=" and JSON text, "!" and a rejection's text, or "@" and the token
 * of a long answer for the page to fetch.
 */
export function installReplyingShell(replyOf) {
  const sent = [];
  install((text) => {
    const request = JSON.parse(text);
    sent.push(request);
    return Promise.resolve(replyOf(request));
  });
  return sent;
}

export function installFakeShell(answer = () => null) {
  const sent = [];
  install((text) => {
    assert.equal(typeof text, "string", "requests cross as JSON text");
    const request = JSON.parse(text);
    sent.push(request);
    return reply(answer(request));
  });
  return sent;
}

/**
 * Holds back the installed shell's answers to `command` (a name as for
 * commandName): each is worked out when asked but delivered only when its
 * release is called. Answers the list of releases, in order of asking;
 * `restore()` on it gives the shell its own answering back.
 */
export function holdBack(command) {
  const shell = handler;
  const own = shell.postMessage;
  const held = [];
  shell.postMessage = (text) => {
    const answer = own.call(shell, text);
    if (commandName(JSON.parse(text)) !== command) return answer;
    return new Promise((resolve) => held.push(() => resolve(answer)));
  };
  held.restore = () => {
    shell.postMessage = own;
  };
  return held;
}

export function removeFakeShell() {
  detach();
  handler = null;
  if (ownDocument && globalThis.document === ownDocument) delete globalThis.document;
  ownDocument = null;
}

/** The name a request goes by in an answer table: its command, or "service:action". */
export function commandName(request) {
  return request.command ?? `${request.service}:${request.action}`;
}

/**
 * The answer a table keyed by command name gives a request: a value, an
 * Error, or a function of the request's arguments giving either; null for
 * commands not in the table.
 */
export function answerFrom(table, request) {
  const answer = table[commandName(request)];
  return typeof answer === "function" ? answer(request.args ?? request) : (answer ?? null);
}

/**
 * A fake shell answering from `shell.answers` (a table as for answerFrom,
 * which a test may replace) whose answers a test can hold back and release
 * in any order: a request `shell.holdWhen(request)` picks waits in
 * `shell.held` as { request, release(value) }. `shell.sent` lists every
 * request.
 */
export function installHoldingShell() {
  const shell = { sent: [], held: [], answers: {}, holdWhen: () => false };
  install((text) => {
    const request = JSON.parse(text);
    shell.sent.push(request);
    if (!shell.holdWhen(request)) return reply(answerFrom(shell.answers, request));
    return new Promise((resolve) => shell.held.push({ request, release: (value) => resolve(reply(value)) }));
  });
  return shell;
}
