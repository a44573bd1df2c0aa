// A stand-in for WebKit's message handler, which shell.js looks up on every
// call. Requests arrive as JSON text; `answer(request)` gives a value (sent
// back as JSON text, as the native side does) or an Error (a rejection).
import assert from "node:assert/strict";

const reply = (value) => (value instanceof Error ? Promise.reject(value) : Promise.resolve(JSON.stringify(value)));

export function installFakeShell(answer = () => null) {
  const sent = [];
  globalThis.webkit = {
    messageHandlers: {
      quorvel: {
        postMessage(text) {
          assert.equal(typeof text, "string", "requests cross as JSON text");
          const request = JSON.parse(text);
          sent.push(request);
          return reply(answer(request));
        },
      },
    },
  };
  return sent;
}

/**
 * Holds back the installed shell's answers to `command` (a name as for
 * commandName): each is worked out when asked but delivered only when its
 * release is called. Answers the list of releases, in order of asking;
 * `restore()` on it gives the shell its own answering back.
 */
export function holdBack(command) {
  const handler = globalThis.webkit.messageHandlers.quorvel;
  const own = handler.postMessage;
  const held = [];
  handler.postMessage = (text) => {
    const answer = own.call(handler, text);
    if (commandName(JSON.parse(text)) !== command) return answer;
    return new Promise((resolve) => held.push(() => resolve(answer)));
  };
  held.restore = () => {
    handler.postMessage = own;
  };
  return held;
}

export function removeFakeShell() {
  delete globalThis.webkit;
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
  globalThis.webkit = {
    messageHandlers: {
      quorvel: {
        postMessage(text) {
          const request = JSON.parse(text);
          shell.sent.push(request);
          if (!shell.holdWhen(request)) return reply(answerFrom(shell.answers, request));
          return new Promise((resolve) => shell.held.push({ request, release: (value) => resolve(reply(value)) }));
        },
      },
    },
  };
  return shell;
}
