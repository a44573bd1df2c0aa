// The window-wide keys in the real main document with the frame running:
// `g` then a letter and Ctrl+1…7 go to each view (the current one marked for
// assistive technology), `?` lists every key, `/` opens the search, Ctrl+Z
// takes back the last action offering UNDO, and none of them fire while the
// user types in a field or under a sheet.
/* global document, location -- the jsdom page installed below */
process.env.TZ = "America/New_York";

const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { installHoldingShell } = await import("./support/fake-shell.js");
const { installMainDocument, press, settle, until } = await import("./support/page.js");

const shell = installHoldingShell();
shell.answers = {
  get_all_settings: { theme: "light", user_name: "Ada" },
  get_items: () => [],
  get_view_counts: { inbox: 0, today: 0, upcoming: 0, someday: 0, history: 0 },
  search: () => [],
};
installMainDocument();
const byId = (id) => document.getElementById(id);

await import("../../web/app.js");
const { showToast } = await import("../../web/components/toast.js");
await until(() => document.documentElement.dataset.ready === "true" && location.hash === "#inbox", "the frame");

async function at(view) {
  location.hash = view;
  await until(() => byId("nav-" + view)?.classList.contains("active"), view);
  await settle();
}

beforeEach(async () => {
  press("Escape");
  document.body.focus();
  await at("inbox");
});

describe("going to a view", () => {
  // keys pressed, the view reached
  const ROWS = [
    [[["g"], ["h"]], "home"],
    [[["g"], ["t"]], "today"],
    [[["g"], ["U"]], "upcoming"],
    [[["g"], ["s"]], "someday"],
    [[["g"], ["a"]], "all"],
    [[["g"], ["y"]], "history"],
    [[["g"], ["p"]], "settings"],
    [[["1", { ctrlKey: true }]], "home"],
    [[["3", { ctrlKey: true }]], "today"],
    [[["7", { ctrlKey: true }]], "history"],
  ];
  for (const [keys, view] of ROWS) {
    const name = keys.map(([key, fields]) => (fields ? `Ctrl+${key}` : key)).join(" then ");
    test(`${name} goes to ${view}, marked as the current view`, async () => {
      for (const [key, fields] of keys) press(key, document.body, fields);
      await until(() => location.hash === `#${view}`, view);
      await until(() => byId(`nav-${view}`).getAttribute("aria-current") === "page", "the mark");
      assert.deepEqual([...document.querySelectorAll(".nav-item[aria-current]")].map((node) => node.id), [`nav-${view}`]);
    });
  }

  test("a letter without g, and g then an unknown letter, go nowhere", async () => {
    press("t", document.body);
    press("g", document.body);
    press("q", document.body);
    press("t", document.body);
    await settle();
    assert.equal(location.hash, "#inbox");
  });
});

describe("keys never fire while typing or under a sheet", () => {
  const ROWS = [
    ["in a text field", () => byId("cp-input")],
    ["in the drawer's note", () => byId("inspector-note")],
  ];
  for (const [where, target] of ROWS) {
    test(where, async () => {
      for (const key of ["g", "t", "?", "/"]) press(key, target());
      press("2", target(), { ctrlKey: true });
      await settle();
      assert.equal(location.hash, "#inbox");
      assert.equal(byId("shortcuts-modal")?.hidden ?? true, true);
      assert.equal(byId("command-palette-modal").hidden, true);
    });
  }

  test("with the quick-add dialog open", async () => {
    byId("sidebar-add-btn").click();
    press("g", document.activeElement);
    press("t", document.activeElement);
    press("?", document.activeElement);
    await settle();
    assert.equal(location.hash, "#inbox");
    assert.equal(byId("shortcuts-modal")?.hidden ?? true, true);
    press("Escape", document.activeElement);
  });
});

test("? lists every key in a named dialog with the focus; Escape gives the focus back", async () => {
  const from = byId("btn-density-toggle");
  from.focus();
  press("?", from);
  const overlay = byId("shortcuts-modal");
  assert.equal(overlay.hidden, false);
  const box = overlay.querySelector("[role='dialog']");
  assert.equal(byId(box.getAttribute("aria-labelledby")).textContent, "Keyboard Shortcuts");
  assert.ok(box.contains(document.activeElement));
  const keys = [...box.querySelectorAll(".shortcut-keys")].map((node) => node.textContent);
  const itemKeys = ["Enter", "D", "S", "R", "Delete", "O", "C", "1 to 6", "↑ ↓ or J K", "Home End"];
  for (const key of ["Ctrl+K", "/ or Ctrl+F", "Ctrl+Z", "?", "G H or Ctrl+1", "G Y or Ctrl+7", "G P", "Menu or Shift+F10", "Ctrl+D", ...itemKeys]) {
    assert.ok(keys.includes(key), key);
  }
  press("Escape", document.activeElement);
  assert.equal(overlay.hidden, true);
  assert.equal(document.activeElement, from);
});

test("/ opens the search with the focus in its field", async () => {
  press("/", document.body);
  await until(() => document.activeElement === byId("cp-input"), "the field");
  assert.equal(byId("command-palette-modal").hidden, false);
});

test("Ctrl+Z runs the newest UNDO still shown, and nothing without one", async () => {
  const undone = [];
  showToast("First", "success", 5000, { text: "UNDO", callback: () => undone.push("first") });
  showToast("Second", "success", 5000, { text: "UNDO", callback: () => undone.push("second") });
  assert.equal(press("z", document.body, { ctrlKey: true }).defaultPrevented, true);
  assert.deepEqual(undone, ["second"]);
  // The second toast is leaving: the next Ctrl+Z takes back the first.
  press("z", document.body, { ctrlKey: true });
  assert.deepEqual(undone, ["second", "first"]);
  byId("toast-container").replaceChildren();
  assert.equal(press("z", document.body, { ctrlKey: true }).defaultPrevented, false);
});

// The name a screen reader gives a field, as far as the markup tells it.
function fieldName(field) {
  const byIds = field.getAttribute("aria-labelledby");
  if (byIds) return byIds.split(/\s+/).map((id) => byId(id)?.textContent.trim() ?? "").join(" ").trim();
  if (field.getAttribute("aria-label")) return field.getAttribute("aria-label").trim();
  const label = (field.id && document.querySelector(`label[for="${field.id}"]`)) || field.closest("label");
  return label?.textContent.trim() ?? "";
}

test("every field of the main window, sheets and dialogs included, has a name", async () => {
  await at("settings");
  await until(() => byId("setting-user-name"), "the Settings panel");
  const fields = [...document.querySelectorAll("input, textarea, select")];
  assert.ok(fields.some((field) => field.id === "schedule-date") && fields.some((field) => field.id === "snooze-custom-time"));
  const unnamed = fields.filter((field) => fieldName(field) === "").map((field) => field.id || field.outerHTML);
  assert.deepEqual(unnamed, []);
  assert.equal(byId("command-palette-modal").querySelector("[role='dialog']").getAttribute("aria-label"), "Command palette");
  assert.equal(byId("toast-container").getAttribute("aria-live"), "polite");
});
