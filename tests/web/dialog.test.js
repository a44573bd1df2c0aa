// The program's own question box: its message and buttons, how each way of
// answering resolves it, that its keys stay with it, and that a second
// question declines the first.
/* global window, document */
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";

import { click, installPage, press, settle } from "./support/page.js";

await installPage({ body: `<input id="field">` });
const { askUser } = await import("../../web/components/dialog.js");

const box = () => document.getElementById("app-dialog");
const button = (answer) => box().querySelector(`[data-answer="${answer}"]`);

let heardBelow = 0;
document.addEventListener("keydown", () => (heardBelow += 1));

beforeEach(() => {
  heardBelow = 0;
  document.getElementById("field").focus();
});

test("it shows the message as text, lines kept, with Cancel and the asking button, which has the focus", async () => {
  const asked = askUser({ message: 'File not found.\n\n<b>"Locate"</b>?', confirm: "Locate File" });
  assert.equal(box().querySelector(".dialog-message").textContent, 'File not found.\n\n<b>"Locate"</b>?');
  assert.equal(box().querySelector("b"), null);
  assert.deepEqual([...box().querySelectorAll("button")].map((node) => node.textContent), ["Cancel", "Locate File"]);
  assert.equal(document.activeElement, button("confirm"));
  assert.equal(box().querySelector("[role=alertdialog]").getAttribute("aria-modal"), "true");
  click(button("confirm"));
  assert.equal(await asked, true);
  assert.equal(box(), null);
  assert.equal(document.activeElement, document.getElementById("field"), "the focus goes back");
});

// how it is answered, the answer
const ANSWERS = [
  ["Cancel", () => click(button("cancel")), false],
  ["Escape", () => press("Escape", button("confirm")), false],
  ["a click beside the box", () => click(box()), false],
];
for (const [how, answer, expected] of ANSWERS) {
  test(`${how} declines, and nothing underneath hears its keys`, async () => {
    const asked = askUser({ message: "Permanently delete?", confirm: "Clear", danger: true });
    assert.match(button("confirm").className, /btn-danger/);
    answer();
    assert.equal(await asked, expected);
    assert.equal(box(), null);
    assert.equal(heardBelow, 0);
  });
}

test("Tab goes round the box's buttons", async () => {
  const asked = askUser({ message: "Add it again?", confirm: "Add Again" });
  press("Tab", button("confirm"));
  assert.equal(document.activeElement, button("cancel"));
  press("Tab", button("cancel"));
  assert.equal(document.activeElement, button("confirm"));
  press("Tab", button("confirm"), { shiftKey: true });
  assert.equal(document.activeElement, button("cancel"));
  click(button("cancel"));
  await asked;
});

test("a second question declines the first; one box at a time", async () => {
  const first = askUser({ message: "First?", confirm: "Yes" });
  const second = askUser({ message: "Second?", confirm: "Yes" });
  assert.equal(await first, false);
  assert.equal(document.querySelectorAll("#app-dialog").length, 1);
  assert.equal(box().querySelector(".dialog-message").textContent, "Second?");
  click(button("confirm"));
  assert.equal(await second, true);
  await settle();
  assert.equal(window.document.querySelectorAll("#app-dialog").length, 0);
});
