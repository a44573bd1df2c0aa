// A page in jsdom for the page-module tests, installed as the globals the
// page modules use. A test places the regions it needs, taken from the
// program's own main document as written there (`placeMainParts`), and hands
// them to the components it tests, as the frame does. Load the modules
// (dynamic import) only after `installPage` has resolved, so that they find a
// finished document. Tests of the whole frame install the program's own main
// document instead.
/* global window, document -- installed by installPage and installMainDocument below */
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import { JSDOM } from "jsdom";

import { answerFrom, attachFakeShell, commandName, installFakeShell } from "./fake-shell.js";
import { countsOf, viewAnswer } from "../../../web/utils/mock-data.js";

/**
 * Installs a fresh page holding `body` (markup; empty by default) as `window`
 * and `document`; resolves once it is complete. `file` names one of the
 * program's own documents under web/ (such as "quick-capture.html") to load
 * instead, as it is written.
 */
export async function installPage({ body = "", file = null } = {}) {
  const html = file
    ? readFileSync(new URL(`../../../web/${file}`, import.meta.url), "utf8")
    : `<!doctype html><html><head><title>t</title></head><body>${body}</body></html>`;
  const dom = new JSDOM(html, {
    url: "http://localhost/",
    pretendToBeVisual: true,
  });
  globalThis.window = dom.window;
  globalThis.document = dom.window.document;
  globalThis.CustomEvent = dom.window.CustomEvent;
  attachFakeShell();
  if (dom.window.document.readyState !== "complete") {
    await new Promise((resolve) => dom.window.addEventListener("load", resolve, { once: true }));
  }
  return dom;
}

const mainHtml = () => readFileSync(new URL("../../../web/index.html", import.meta.url), "utf8");

/**
 * Installs the program's own main document (web/index.html, as it is
 * written) as `window`, `document` and `location`, at once: the frame
 * (app.js) imported afterwards starts on it as in the window.
 */
export function installMainDocument() {
  const dom = new JSDOM(mainHtml(), { url: "http://localhost/", pretendToBeVisual: true });
  globalThis.window = dom.window;
  globalThis.document = dom.window.document;
  globalThis.location = dom.window.location;
  globalThis.CustomEvent = dom.window.CustomEvent;
  attachFakeShell();
  return dom;
}

/**
 * Appends the elements with these ids, taken from the program's own main
 * document as written there, to the installed page's body; answers them in
 * the order asked. They are real regions (a sheet, the drawer, the toast
 * area) for a component to be handed.
 */
export function placeMainParts(...ids) {
  const main = new window.DOMParser().parseFromString(mainHtml(), "text/html");
  return ids.map((id) => {
    const part = main.getElementById(id);
    assert.ok(part, `#${id} in the main document`);
    return document.body.appendChild(document.importNode(part, true));
  });
}

/** Waits, up to a deadline, until `predicate` holds. */
export async function until(predicate, what) {
  const end = Date.now() + 2000;
  while (!predicate()) {
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
}

/** Lets pending promise chains (fake shell answers included) run to their end. */
export async function settle() {
  for (let round = 0; round < 5; round += 1) await new Promise((resolve) => setImmediate(resolve));
}

/** Clicks `element`; answers the event. */
export function click(element) {
  const event = new window.MouseEvent("click", { bubbles: true, cancelable: true });
  element.dispatchEvent(event);
  return event;
}

/**
 * Presses a key on `target` (the document by default), with any further
 * fields of the event (such as `ctrlKey: true`); answers the event.
 */
export function press(key, target = document, fields = {}) {
  const event = new window.KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...fields });
  target.dispatchEvent(event);
  return event;
}

const FIELDS = [
  "id", "title", "item_type", "source_path", "note", "category", "priority", "status", "scheduled_at",
  "reminder_fired", "snoozed_until", "completed_at", "created_at", "updated_at", "file_name",
  "file_extension", "file_size", "tags",
];

/** An Item as the native side sends it: every field present, null unless given. */
export function makeItem(fields = {}) {
  const item = { priority: 0, reminder_fired: false, item_type: "task", category: "do", status: "inbox" };
  for (const field of FIELDS) item[field] = field in fields ? fields[field] : (item[field] ?? null);
  item.id ??= "00000000-0000-4000-8000-000000000001";
  return item;
}

/**
 * A fake shell whose answers come from a table keyed by command name (or by
 * "opener:open-url" for the browser): a value, an Error (a rejection with its
 * message), or a function of the request's arguments giving either. Commands
 * not in the table answer null. Answers the list of requests sent.
 */
export function answerCommands(table = {}) {
  return installFakeShell((request) => answerFrom(table, request));
}

/**
 * A fake shell that holds `items` as the native side would: each view's read
 * answers that view's items by the native rules, and the counts are theirs.
 */
export function serve(items) {
  return answerCommands({
    get_items: (args) => viewAnswer(items, args) ?? assert.fail(`read of ${args.view}`),
    get_view_counts: () => countsOf(items),
  });
}

/** The commands a list of requests named, in order. */
export function commandNames(sent) {
  return sent.map(commandName);
}

/** The toasts now in the toast area, as { text, type, action, leaving }. */
export function toasts() {
  return [...document.querySelectorAll("#toast-container > .toast")].map((toast) => ({
    text: toast.querySelector(".toast-message")?.textContent,
    type: [...toast.classList].find((name) => name.startsWith("toast-") && name !== "toast-exit")?.slice(6),
    action: toast.querySelector(".toast-action.btn-undo")?.textContent ?? null,
    leaving: toast.classList.contains("toast-exit"),
  }));
}

// The one watcher of the page's question box, and what it answers now.
let dialogWatch = null;

/**
 * Answers the program's own question box (components/dialog.js) whenever
 * one opens from now on: `answer(message)` true chooses the asking button,
 * false the other. Answers the list of the messages asked since this call.
 */
export function answerDialogs(answer) {
  if (!dialogWatch || dialogWatch.document !== document) {
    const watch = { document, answer, asked: [] };
    new window.MutationObserver(() => {
      const box = document.getElementById("app-dialog");
      if (!box || box.dataset.answered) return;
      box.dataset.answered = "true";
      const message = box.querySelector(".dialog-message").textContent;
      watch.asked.push(message);
      const choice = watch.answer(message) ? "confirm" : "cancel";
      box.querySelector(`[data-answer="${choice}"]`).click();
    }).observe(document.body, { childList: true });
    dialogWatch = watch;
  }
  dialogWatch.answer = answer;
  dialogWatch.asked = [];
  return dialogWatch.asked;
}
