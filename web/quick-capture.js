// The quick-capture window's page: one line of text and four times for it
// to come back. A web address or path found on the clipboard is offered as a
// suggestion. The page speaks to the native side through the command bridge
// and the shell; the main window's store and frame are not loaded here.
//
// The document stays loaded while the window is hidden: the native side
// shows the window and says so with "quick-capture-opened", and the page
// itself only ever hides it.
//
// At load the page takes the theme, looks at the clipboard and listens; the
// rest of its script (storing, the time chip, the presets' times, the
// field's menu) loads at the first showing. Keys and clicks meanwhile are
// not lost: the field is the document's own, and a save waits for the rest.

import { currentWindow, emit, invoke, listen, readClipboardText } from "./shell.js";
import { answerForShell, watchShellDrags } from "./components/shell-drags.js";
import { applyThemeOf, THEME_CHANGED } from "./theme.js";

const TEXT_LINK = "Save copied link?";
const TEXT_PATH = "Save copied path?";
const LOG_THEME = "Failed to load theme:";
const LOG_CLIPBOARD = "Could not read clipboard:";
const LOG_ADD = "Failed to add item via QC:";
const LOG_HIDE = "Could not hide the window:";
const LOG_NOTIFY = "Could not tell the other windows about the new item:";
const LOG_TOOLS = "Could not load the capture tools:";
// The native event that tells the other windows items changed.
const ITEMS_CHANGED_EVENT = "items-changed";

const TEXT_SEVERAL_DROPPED = (count) => `${count} dropped items`;

// Enter always means tomorrow, whatever the settings say.
const ENTER_KEY_PRESET = "tomorrow";

const input = document.getElementById("qc-input");
const pill = document.getElementById("clipboard-suggestion");
const pillLabel = pill.querySelector(".qc-pill-label");
const pillSource = pill.querySelector(".qc-pill-source");
const enterTime = document.querySelector(`.qc-btn[data-schedule="${ENTER_KEY_PRESET}"] .qc-btn-time`);
// A time typed at the end of the line is what Enter saves with. What was
// dropped is named by its source, not typed: a dropped name is read only
// once the user has changed it, and several dropped items keep their own.
let droppedText = null;
// The chip, once the tools have loaded.
let timeChip = null;

// The settings as last read; the clock style is taken from them once the
// tools that word times have loaded.
let settings = null;

// The tools' module once loaded, and its loading.
let tools = null;
let loadingTools = null;

function loadTools() {
  loadingTools ??= import("./components/quick-capture-tools.js").then((loaded) => {
    tools = loaded;
    tools.followSettings(settings);
    // The field's Cut, Copy and Paste; no web view menu anywhere.
    tools.initMenu(document);
    timeChip = tools.attachTimeChip(input, document.getElementById("qc-time-chip"), {
      active: () => !input.readOnly && !(dropped && input.value === droppedText),
    });
    // What was typed while they loaded.
    timeChip.update();
    return tools;
  });
  return loadingTools;
}

// The last clipboard text that was recognised; it outlives a hidden window.
let rememberedText = null;
// A save waits for detection and the add; a second Enter meanwhile would
// store the same line twice.
let saving = false;
// Files and addresses dropped on the window, waiting for a time as the
// schedule sheet's pending items do; null for none.
let dropped = null;

// Typing takes the place of what was dropped.
function forgetDropped() {
  dropped = null;
  input.readOnly = false;
  timeChip?.update();
}

// One dropped item shows its title, which may still be changed; several say
// how many, and keep their own titles.
async function receiveDrop(payload) {
  const { pendingFromDrop } = await loadTools();
  const pending = await pendingFromDrop(payload);
  if (pending.length === 0) return;
  dropped = pending;
  hidePill();
  input.value = pending.length === 1 ? pending[0].title : TEXT_SEVERAL_DROPPED(pending.length);
  droppedText = input.value;
  input.readOnly = pending.length > 1;
  timeChip.reset();
  input.focus();
}

// Missing, empty and zero file facts are all sent as "none".
function factOrNull(value) {
  return value === undefined || value === null || value === "" || value === 0 ? null : value;
}

function storeDropped(item, title, moment) {
  return tools.addItem({
    title,
    item_type: item.item_type || "task",
    source_path: item.source_path || null,
    note: null,
    category: moment ? item.category || "do" : "someday",
    scheduled_at: moment ?? null,
    file_name: factOrNull(item.file_name),
    file_extension: factOrNull(item.file_extension),
    file_size: factOrNull(item.file_size),
  });
}

function isWebAddress(text) {
  return /^https?:\/\//i.test(text);
}

// A drive path needs the backslash: "C:/temp" is not taken for one.
function isPath(text) {
  return /^[A-Za-z]:\\/.test(text) || text.startsWith("/");
}

function isSource(text) {
  return isWebAddress(text) || isPath(text);
}

// The theme is read at load and at every opening, and a theme saved in the
// main window meanwhile arrives as an event: the window never shows another
// theme than the program's. The clock style comes with it, and the time on
// the Enter button is worded again in it.
async function applyStoredSettings() {
  try {
    // Straight through the bridge: the page's command module, with what it
    // imports, is among the tools that wait for the first showing.
    settings = await invoke("get_all_settings");
  } catch (error) {
    console.error(LOG_THEME, error);
    return;
  }
  applyThemeOf(settings);
  if (!tools) return;
  tools.followSettings(settings);
  showEnterTime();
}

// The button Enter presses says what time it means, as of this opening.
function showEnterTime() {
  if (enterTime) enterTime.textContent = tools.formatTime(tools.resolveSchedule(ENTER_KEY_PRESET));
  tools.refreshPresetLabels(document);
}

function hidePill() {
  pill.hidden = true;
}

function offer(text) {
  if (typeof text !== "string" || !isSource(text)) return;
  rememberedText = text;
  // What it offers and what it would save.
  pillLabel.textContent = isWebAddress(text) ? TEXT_LINK : TEXT_PATH;
  pillSource.textContent = text;
  pill.title = text;
  pill.hidden = false;
}

async function checkClipboard({ quiet }) {
  let text;
  try {
    text = await readClipboardText();
  } catch (error) {
    if (!quiet) console.warn(LOG_CLIPBOARD, error);
    return;
  }
  offer(text);
}

function onOpened() {
  input.value = "";
  forgetDropped();
  input.focus();
  hidePill();
  applyStoredSettings();
  checkClipboard({ quiet: false });
  loadTools().then(
    () => {
      timeChip.reset();
      showEnterTime();
    },
    (error) => console.error(LOG_TOOLS, error),
  );
}

function takeSuggestion() {
  if (rememberedText === null) return;
  input.value = rememberedText;
  timeChip?.update();
  input.focus();
  hidePill();
}

function hideWindow() {
  currentWindow.hide().catch((error) => console.error(LOG_HIDE, error));
}

async function store(text, moment) {
  let itemType = "task";
  let category = "do";
  const source = isSource(text) ? text : null;
  if (source) {
    const guess = await tools.detectItemType(source);
    itemType = guess.item_type;
    category = guess.category;
  }
  await tools.addItem({
    title: text,
    item_type: itemType,
    source_path: source,
    note: null,
    category: moment ? category : "someday",
    scheduled_at: moment ?? null,
  });
}

// Enter saves at the time typed at the end of the line when there is one,
// and tomorrow otherwise; a button saves at its own time. Either way a time
// phrase the chip shows leaves the title. A typed time already past asks.
async function save(presetKey, { typedTime = false } = {}) {
  const text = input.value.trim();
  if (!text || saving) return;
  saving = true;
  try {
    await loadTools();
    const phrase = timeChip.current();
    const title = phrase ? phrase.title : text;
    const moment = phrase && typedTime ? phrase.moment : tools.resolveSchedule(presetKey);
    if (phrase && typedTime && moment !== null && !(await tools.confirmMoment(moment))) {
      input.focus();
      return;
    }
    if (dropped) {
      // A single item takes the title as typed. What was added stays added:
      // a retry adds only the rest.
      const single = dropped.length === 1;
      while (dropped.length > 0) {
        await storeDropped(dropped[0], single ? title : dropped[0].title, moment);
        dropped.shift();
      }
      forgetDropped();
    } else {
      await store(title, moment);
    }
  } catch (error) {
    // The line stays in the field for another try.
    console.error(LOG_ADD, error);
    return;
  } finally {
    saving = false;
  }
  hideWindow();
  input.value = "";
  timeChip.reset();
  hidePill();
  // The main window re-reads its view and counts on this event, quietly.
  emit(ITEMS_CHANGED_EVENT).catch((error) => console.error(LOG_NOTIFY, error));
}

function onKeyDown(event) {
  if (event.isComposing) return;
  if (event.key === "Escape") {
    event.preventDefault();
    hideWindow();
  } else if (event.key === "Enter") {
    event.preventDefault();
    save(ENTER_KEY_PRESET, { typedTime: true });
  }
}

function wire() {
  input.addEventListener("keydown", onKeyDown);
  // The window's own drop report captures what is dropped; the web view
  // never inserts a dragged address or text into the field.
  watchShellDrags();
  for (const type of ["dragenter", "dragover", "drop"]) document.addEventListener(type, answerForShell);
  pill.addEventListener("click", takeSuggestion);
  for (const button of document.querySelectorAll(".qc-btn[data-schedule]")) {
    button.addEventListener("click", () => save(button.dataset.schedule));
  }
}

async function start() {
  wire();
  input.focus();
  // Listening first: the window can be shown again while the theme is read.
  listen("quick-capture-opened", onOpened);
  listen("file-drop", (payload) => {
    receiveDrop(payload);
  });
  listen(THEME_CHANGED, (payload) => {
    if (typeof payload?.theme === "string") applyThemeOf(payload);
  });
  // Where nothing composites the window, its corners cannot be see-through:
  // the window takes the panel's shape and the page is drawn opaque.
  listen("window-composited", (payload) => {
    if (typeof payload?.composited === "boolean") document.documentElement.dataset.composited = String(payload.composited);
  });
  await applyStoredSettings();
  await checkClipboard({ quiet: true });
  // The shell holds its events, and the window if it was asked for early,
  // until this; tests wait for it before they act on the page.
  document.documentElement.dataset.ready = "true";
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
else start();
