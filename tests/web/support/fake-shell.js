// A stand-in for WebKit's message handler, which shell.js looks up on every
// call. Requests arrive as JSON text; `answer(request)` gives a value (sent
// back as JSON text, as the native side does) or an Error (a rejection).
export function installFakeShell(answer = () => null) {
  const sent = [];
  globalThis.webkit = {
    messageHandlers: {
      quorvel: {
        postMessage(text) {
          const request = JSON.parse(text);
          sent.push(request);
          const reply = answer(request);
          return reply instanceof Error ? Promise.reject(reply) : Promise.resolve(JSON.stringify(reply));
        },
      },
    },
  };
  return sent;
}

export function removeFakeShell() {
  delete globalThis.webkit;
}
