// The one holder of the bridge. The program runs this script in a script
// world of its own, in the top frame of its own documents only, and gives the
// native message handler to that world alone: no other frame and no script
// of the page can reach the handler itself. The page's shell.js speaks to
// this script through two events on the document, whose details are texts:
//
//   "quorvel-bridge-request": "<id> <the request as JSON text>". This script
//     cancels the event to say that it took the request; an empty request
//     only asks whether the bridge is there.
//   "quorvel-bridge-answer": "<id> =<the answer as JSON text>",
//     "<id> !<the rejection's text>" or, for a long answer the page fetches
//     from the app scheme itself, "<id> @<its token>".
//
// A classic script, not a module: it runs before the document's own scripts.
(() => {
  const handler = window.webkit?.messageHandlers?.quorvel;
  if (!handler) return;
  const answer = (id, text) => {
    document.dispatchEvent(new CustomEvent("quorvel-bridge-answer", { detail: `${id} ${text}` }));
  };
  document.addEventListener("quorvel-bridge-request", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const space = detail.indexOf(" ");
    if (space <= 0) return;
    event.preventDefault();
    const id = detail.slice(0, space);
    const request = detail.slice(space + 1);
    if (request === "") return;
    // The native side answers text that starts with "=", "!" or "@", as above.
    handler.postMessage(request).then(
      (reply) => answer(id, typeof reply === "string" ? reply : "!The bridge's answer was not text"),
      (reason) => answer(id, `!${typeof reason?.message === "string" ? reason.message : String(reason)}`),
    );
  });
})();
