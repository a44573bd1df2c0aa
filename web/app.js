// The main window's composition root. It lays the other components on the
// document's fixed regions, moves between views by name (keeping the address
// fragment in step), keeps the sidebar counts, applies the theme, asks a
// first-time user for a name, and owns the window-wide keys, the title bar
// and the native events.
//
// Components hear of changes through the store and the bus it hands them;
// a change of items announced on the bus (`announceItemsChanged`) re-reads
// the current view and the counts. Views move on by the address fragment
// (navigation.js), and the Settings panel sets the theme (theme.js).
//
// The components that own a fixed region of the document are given that
// region, the store and the bus here; the drawer, the context menu and the
// command palette set themselves up when the document loads their modules.

import { getAllSettings, getItems, getViewCounts, saveSetting } from "./api.js";
import { fragmentView } from "./navigation.js";
import { currentWindow, hasShell, listen } from "./shell.js";
import { appState, ITEMS_CHANGED } from "./state.js";
import { store } from "./store.js";
import { applyTheme, applyThemeOf } from "./theme.js";
import { el } from "./utils/dom.js";
import { holdFocus } from "./utils/focus.js";
import { ICONS } from "./utils/icons.js";
import { followSettings } from "./utils/time-style.js";
import { drawnFromHeadOnly, openingView } from "./components/category-view.js";
import { hideDropFeedback, initDropZone, showDropFeedback } from "./components/drop-zone.js";
import { renderHomeDashboard, TEXT_DEFAULT_NAME } from "./components/home.js";
import { pendingFromDrop } from "./components/dropped-items.js";
import { closeInspector, openInspector, refreshInspector } from "./components/inspector.js";
import { COMPLETED_VIEWS, renderItemList, TEXT_DONE_TOAST } from "./components/item-list.js";
import { closeQuickAdd, initQuickAdd, isQuickAddOpen, openQuickAdd } from "./components/quick-add.js";
import { hideScheduleSheet, initScheduleSheet, showScheduleSheet } from "./components/schedule-sheet.js";
import { initShortcuts } from "./components/shortcuts.js";
import { initSnoozeSheet, TEXT_SNOOZED } from "./components/snooze-sheet.js";
import { initToasts, showToast } from "./components/toast.js";

// The frame answers for the theme too; components take it from theme.js.
export { applyTheme };

const TEXT_GLOBAL_ERROR = (msg) => `Global Error: ${msg}`;
const TEXT_UNHANDLED_REJECTION = (event) => `Unhandled Rejection: ${event.reason}`;
const TEXT_SETTINGS_FAILED = "Failed to load settings:";
const TEXT_VIEW_FAILED_DEFAULT = "We couldn't load this page.";
const TEXT_VIEW_FAILED_TOAST = "Error loading view";
const TEXT_NOTHING_COMPLETED = "Nothing completed yet.";
const TEXT_COMPLETED_APPEAR = "Completed items will appear here.";
const TEXT_ITEMS_FAILED_LOG = "Failed to load items:";
const TEXT_ITEMS_FAILED = "Failed to load items.";
const TEXT_COUNTS_FAILED = "Failed to refresh counts:";
const TEXT_WELCOME = "Welcome to Quorvel";
const TEXT_LATER_FAILED = "Failed to load the context menu or the date pickers:";
const TEXT_PALETTE_FAILED = "Failed to load the command palette:";
const TEXT_WHAT_NAME = "To get started, what should we call you?";
const TEXT_NAME_PLACEHOLDER = "Your Name";
const TEXT_CONTINUE = "Continue";
const TEXT_DENSITY_SET = (next) => `Density set to ${next}`;
const TEXT_REMINDER_ARRIVED = "A reminder has arrived!";

const DEFAULT_VIEW = "inbox";
const DEFAULT_DENSITY = "comfortable";
const DENSITY_CYCLE = ["compact", "comfortable", "rich"];
const ONBOARDING_FOCUS_DELAY_MS = 100;
const BADGED_CATEGORIES = ["inbox", "today", "upcoming", "someday"];

const byId = (id) => document.getElementById(id);

// ---- Error reporting ---------------------------------------------------------

// Installed before anything else runs, with the toast area they report in.
// Neither handler keeps the error from the console.
initToasts(byId("toast-container"));
window.addEventListener("error", (event) => {
  const message = event.error instanceof Error ? event.error.message : event.message;
  showToast(TEXT_GLOBAL_ERROR(message), "error");
});
window.addEventListener("unhandledrejection", (event) => {
  showToast(TEXT_UNHANDLED_REJECTION(event), "error");
});

// ---- Views -------------------------------------------------------------------

// Views with a drawing of their own. `lazy` ones load their module on first
// use and show the error state, with `failure`, when loading or drawing fails.
const VIEWS = new Map([
  ["home", { title: "Home", section: "home-view", draw: () => renderHomeDashboard() }],
  [
    "inbox",
    {
      title: "Inbox",
      section: "inbox-view",
      lazy: true,
      draw: async (change) => (await import("./components/inbox.js")).renderInbox(change),
      failure: "Failed to load Inbox view.",
    },
  ],
  [
    "today",
    {
      title: "Today",
      section: "today-view",
      lazy: true,
      draw: async (change) => (await import("./components/today.js")).renderToday(change),
      failure: "Failed to load Today view.",
    },
  ],
  [
    "upcoming",
    {
      title: "Upcoming",
      section: "upcoming-view",
      draw: async (change) => (await import("./components/upcoming.js")).renderUpcoming(change),
    },
  ],
  [
    "someday",
    {
      title: "Someday",
      section: "someday-view",
      lazy: true,
      draw: async (change) => (await import("./components/someday.js")).renderSomeday(change),
      failure: "Failed to load Someday view.",
    },
  ],
  [
    "all",
    {
      title: "All Items",
      section: "all-view",
      lazy: true,
      draw: async () => (await import("./components/all-items.js")).renderAllItems(),
      failure: "Failed to load All Items view.",
    },
  ],
  [
    "settings",
    {
      title: "Settings",
      section: "settings-panel",
      draw: async () => (await import("./components/settings-panel.js")).renderSettings(),
    },
  ],
]);

// Names drawn as the completed list that still have a title of their own.
const COMPLETED_TITLES = new Map([
  ["history", "History"],
  ["done", "Done"],
]);

const SECTIONS = [
  "home-view",
  "item-list-container",
  "empty-state",
  "settings-panel",
  "error-state",
  "upcoming-view",
  "inbox-view",
  "today-view",
  "someday-view",
  "all-view",
];

function hideAllSections() {
  for (const id of SECTIONS) {
    const section = byId(id);
    if (section) section.hidden = true;
  }
}

function showSection(id) {
  const section = byId(id);
  if (section) section.hidden = false;
}

function showErrorState(message, error) {
  console.error(error);
  hideAllSections();
  showSection("error-state");
  const sub = byId("error-sub");
  if (sub) sub.textContent = message || TEXT_VIEW_FAILED_DEFAULT;
  showToast(message || TEXT_VIEW_FAILED_TOAST, "error");
}

// Every navigation takes a number. A completed-list read that comes back
// after a later navigation has started is dropped, so the last navigation
// always decides what the main area shows.
let navigationCount = 0;
// The view a navigation has just written into the fragment: the change
// event that follows is its own, not a new navigation.
let fragmentSetFor = null;

async function showCompletedList(view, navigation) {
  let items;
  try {
    items = await getItems(view);
  } catch (error) {
    if (navigation !== navigationCount) return;
    console.error(TEXT_ITEMS_FAILED_LOG, error);
    showToast(TEXT_ITEMS_FAILED, "error");
    return;
  }
  if (navigation !== navigationCount) return;
  store.set("items", items);
  if (items.length === 0) {
    if (COMPLETED_VIEWS.has(view)) {
      byId("empty-title").textContent = TEXT_NOTHING_COMPLETED;
      byId("empty-sub").textContent = TEXT_COMPLETED_APPEAR;
    }
    showSection("empty-state");
    return;
  }
  showSection("item-list-container");
  renderItemList(items, view);
}

/**
 * Shows the named view, drawn from a fresh read. A `refresh` of the view on
 * screen keeps the drawer open, with what was typed in it; with a `change`
 * (one item the page changed, { item }) a category view takes it into the
 * list it read last rather than reading again.
 */
export async function navigateTo(view, { refresh = false, change = null } = {}) {
  navigationCount += 1;
  const navigation = navigationCount;

  store.set("currentView", view);
  // The fragment follows; the change it makes must not draw the view again.
  if (fragmentView() !== view) {
    fragmentSetFor = view;
    location.hash = view;
  }

  if (refresh) refreshInspector();
  else closeInspector();
  for (const entry of document.querySelectorAll(".nav-item")) {
    const current = entry.dataset.view === view;
    entry.classList.toggle("active", current);
    if (current) entry.setAttribute("aria-current", "page");
    else entry.removeAttribute("aria-current");
  }

  const known = VIEWS.get(view);
  byId("view-title").textContent = known?.title ?? COMPLETED_TITLES.get(view) ?? view;
  byId("view-subtitle").textContent = "";
  hideAllSections();

  if (!known) {
    await showCompletedList(view, navigation);
    return;
  }
  showSection(known.section);
  const drawnChange = refresh ? change : null;
  if (!refresh) openingView(view);
  if (!known.lazy) {
    await known.draw(drawnChange);
    drawWholeAfterHead(view, navigation);
    return;
  }
  try {
    await known.draw(drawnChange);
  } catch (error) {
    showErrorState(known.failure, error);
    return;
  }
  drawWholeAfterHead(view, navigation);
}

// A view opened anew may be drawn from the head of its list first; the
// whole list follows once that is on screen, unless the user has gone on.
function drawWholeAfterHead(view, navigation) {
  if (navigation !== navigationCount || !drawnFromHeadOnly(view)) return;
  setTimeout(() => {
    if (navigation === navigationCount) navigateTo(view, { refresh: true });
  }, 0);
}

/**
 * Redraws the current view (the Settings panel excepted), then the counts.
 * `change`, when given, is the one item the page changed ({ item }).
 */
export async function refreshCurrentView(change = null) {
  try {
    const view = store.get("currentView");
    if (view !== "settings") await navigateTo(view, { refresh: true, change: change?.item ? change : null });
  } finally {
    await refreshCounts();
  }
}

/**
 * Recounts the items per view category and updates the sidebar badges. The
 * native side counts them by the categories' own rules, so that a change
 * costs five numbers rather than a second read of every item.
 */
export async function refreshCounts() {
  let native;
  try {
    native = await getViewCounts();
    if (typeof native !== "object" || native === null) throw new TypeError(`not counts: ${JSON.stringify(native)}`);
  } catch (error) {
    console.error(TEXT_COUNTS_FAILED, error);
    return;
  }
  const { inbox, today, upcoming, someday, done: history } = native;
  const counts = { inbox, today, upcoming, someday, history };
  store.set("counts", counts);
  for (const category of BADGED_CATEGORIES) {
    const badge = byId(`badge-${category}`);
    if (badge) badge.textContent = counts[category] ? String(counts[category]) : "";
  }
}

// ---- Onboarding ----------------------------------------------------------------

// Asks a first-time user for a name. The dialog stays until the name is
// saved; a failed save leaves it open and is reported by the global
// rejection toast.
function checkOnboarding() {
  if ((store.get("settings") ?? {}).user_name) return;

  const field = el("input", "input onboarding-field");
  field.id = "onboarding-name";
  field.type = "text";
  field.autocomplete = "off";
  field.placeholder = TEXT_NAME_PLACEHOLDER;

  const save = el("button", "btn btn-primary onboarding-save", TEXT_CONTINUE);
  save.id = "onboarding-save";
  save.type = "button";

  const tile = el("div", "onboarding-tile", ICONS.person());
  const heading = el("h2", "onboarding-title", TEXT_WELCOME);
  heading.id = "onboarding-title";
  const line = el("p", "onboarding-line", TEXT_WHAT_NAME);
  line.id = "onboarding-line";
  field.setAttribute("aria-labelledby", line.id);

  const panel = el("div", "modal-content", tile, heading, line, field, save);
  panel.setAttribute("role", "dialog");
  panel.setAttribute("aria-modal", "true");
  panel.setAttribute("aria-labelledby", heading.id);

  // Its layer, above the other dialogs, and its look are set in components.css.
  const overlay = el("div", "modal-overlay", panel);
  overlay.id = "onboarding-modal";
  document.body.append(overlay);
  // The page keeps Tab inside until a name is saved.
  let focusHold = null;
  setTimeout(() => {
    if (overlay.isConnected) focusHold = holdFocus(panel, { initial: field });
  }, ONBOARDING_FOCUS_DELAY_MS);

  const submit = async () => {
    const name = field.value.trim() || TEXT_DEFAULT_NAME;
    await saveSetting("user_name", name);
    const settings = store.get("settings") ?? {};
    settings.user_name = name;
    store.set("settings", settings);
    focusHold?.release();
    overlay.remove();
    if (store.get("currentView") === "home") await renderHomeDashboard();
  };
  // Left unhandled on purpose: the global rejection toast reports a failure.
  save.addEventListener("click", () => {
    submit();
  });
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") submit();
  });
}

// ---- Frame controls ---------------------------------------------------------------

function wireNavigation() {
  document.addEventListener("click", (event) => {
    const entry = event.target?.closest?.(".nav-item[data-view]");
    if (!entry) return;
    event.preventDefault();
    navigateTo(entry.dataset.view);
  });
  window.addEventListener("hashchange", () => {
    const view = fragmentView() || DEFAULT_VIEW;
    const ours = view === fragmentSetFor;
    fragmentSetFor = null;
    if (!ours) navigateTo(view);
  });
}

// Folded, the sidebar shows icons alone: each names itself in a tooltip.
function foldSidebar(sidebar, folded) {
  sidebar.classList.toggle("collapsed", folded);
  for (const entry of sidebar.querySelectorAll(".nav-item, #sidebar-add-btn")) {
    const label = entry.querySelector(".nav-label")?.textContent.trim();
    if (folded && label) entry.title = label;
    else entry.removeAttribute("title");
  }
}

function wireToggles() {
  byId("sidebar-toggle")?.addEventListener("click", () => {
    const sidebar = byId("sidebar");
    if (sidebar) foldSidebar(sidebar, !sidebar.classList.contains("collapsed"));
  });
  byId("btn-density-toggle")?.addEventListener("click", () => {
    const current = document.body.dataset.density || DEFAULT_DENSITY;
    const next = DENSITY_CYCLE[(DENSITY_CYCLE.indexOf(current) + 1) % DENSITY_CYCLE.length];
    document.body.dataset.density = next;
    showToast(TEXT_DENSITY_SET(next), "info");
  });
  byId("sidebar-add-btn")?.addEventListener("click", () => openQuickAdd());
  byId("error-retry")?.addEventListener("click", () => location.reload());
}

// Ctrl+K belongs to the command palette, which wires it itself once loaded;
// until then the page opens it.
function onKeyDown(event) {
  const { key } = event;
  if (!palette && (event.ctrlKey || event.metaKey) && typeof key === "string" && key.toLowerCase() === "k") {
    event.preventDefault();
    if (!event.repeat) openCommandPalette();
    return;
  }
  // Ctrl held may be the first half of Ctrl+K: the palette starts loading
  // then, and is ready by the K. A failure here is told at the opening.
  if (!palette && (key === "Control" || key === "Meta")) loadPalette().catch(() => {});
  if (event.ctrlKey && event.shiftKey && typeof key === "string" && key.toLowerCase() === "l") {
    event.preventDefault();
    openQuickAdd();
  }
  // Only the lower-case letters: Ctrl+Shift+N and Ctrl+Shift+F are left to the page.
  if (event.ctrlKey && key === "n") {
    event.preventDefault();
    openQuickAdd();
  }
  if (event.ctrlKey && key === "f") {
    event.preventDefault();
    openCommandPalette();
  }
  // One Escape closes the drawer and every sheet at once; the sheets keep
  // their pending items and snoozed id. The drawer and the snooze sheet
  // answer Escape themselves.
  if (key === "Escape") {
    hideScheduleSheet();
    if (isQuickAddOpen()) closeQuickAdd();
  }
}

function wireTitlebar() {
  if (!hasShell()) return;
  const buttons = {
    "titlebar-minimize": () => currentWindow.minimize(),
    "titlebar-maximize": () => currentWindow.toggleMaximize(),
    "titlebar-close": () => currentWindow.close(),
  };
  for (const [id, action] of Object.entries(buttons)) {
    byId(id)?.addEventListener("click", () => {
      action().catch((text) => console.error(`${id}:`, text));
    });
  }
}

// ---- Dropped files and links ------------------------------------------------------

// Each dropped path and dragged address becomes a pending item; the schedule
// sheet then asks when they should come back.
async function receiveDrop(payload) {
  // An address dropped on a text field is that field's text (the field
  // takes it itself), not a new item; files are items wherever they land.
  const { x, y } = payload?.position ?? {};
  const under = Number.isFinite(x) && Number.isFinite(y) ? document.elementFromPoint?.(x, y) : null;
  if (under?.closest?.("input, textarea, [contenteditable]:not([contenteditable='false'])")) payload = { ...payload, links: [] };
  const pending = await pendingFromDrop(payload);
  if (pending.length === 0) return;
  store.set("pendingItems", pending);
  // A drop made while the quick-add dialog is open takes its place.
  closeQuickAdd();
  showScheduleSheet();
}

function listenToNativeEvents() {
  listen("drag-over", () => showDropFeedback());
  listen("drag-leave", () => hideDropFeedback());
  // The shell sends no leave before a drop: the drop ends the drag too.
  listen("file-drop", (payload) => {
    hideDropFeedback();
    receiveDrop(payload);
  });
  listen("reminder-fired", () => {
    refreshCurrentView();
    showToast(TEXT_REMINDER_ARRIVED, "info");
  });
  // Another window (the quick-capture window) changed items: re-read, quietly.
  listen(ITEMS_CHANGED, () => refreshCurrentView());
  // A reminder's notification did what the card's buttons do (the native
  // side ran the command), or its click (or the tray's list) asks for the item.
  listen("item-action", (payload) => {
    const { action, item } = payload ?? {};
    if (action === "open") {
      if (item) openInspector(item);
      return;
    }
    refreshCurrentView();
    if (action === "done") showToast(TEXT_DONE_TOAST, "success");
    else if (action === "snooze") showToast(TEXT_SNOOZED, "success");
  });
}

// ---- Start-up --------------------------------------------------------------------

// What the first view does not need loads after it: the context menu and
// the date pickers (each module starts itself or is started here).
const laterModules = () => Promise.all([import("./components/context-menu.js"), import("./components/date-picker.js")]);
let later = null;
const loadLater = () => (later ??= laterModules());

// The command palette, with the time phrases it reads, loads at its first
// opening: many sessions never open it. Keys typed while it loads would
// reach the page's own shortcuts, so they are held for its field.
// The module once loaded, and its loading.
let palette = null;
let paletteLoading = null;
// A first opening waiting for the palette; asked again meanwhile, it is the one.
let paletteComing = false;

function loadPalette() {
  paletteLoading ??= import("./components/command-palette.js").then(
    (loaded) => (palette = loaded),
    (error) => {
      paletteLoading = null;
      throw error;
    },
  );
  return paletteLoading;
}

function openCommandPalette() {
  if (palette) {
    // Left unhandled on purpose: the page's global handler reports a failed read.
    palette.openCommandPalette();
    return;
  }
  if (paletteComing) return;
  paletteComing = true;
  let typed = "";
  let cancelled = false;
  const hold = (event) => {
    if (event.isComposing || event.ctrlKey || event.altKey || event.metaKey || typeof event.key !== "string") return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.key === "Escape") cancelled = true;
    else if (event.key.length === 1) typed += event.key;
  };
  document.addEventListener("keydown", hold, { capture: true });
  loadPalette()
    .then(
      (loaded) => {
        if (cancelled) return;
        // Left unhandled on purpose, as above.
        loaded.openCommandPalette();
        const field = byId("cp-input");
        if (typed && field) {
          field.value = typed;
          field.dispatchEvent(new window.Event("input", { bubbles: true }));
        }
      },
      (error) => console.error(TEXT_PALETTE_FAILED, error),
    )
    .finally(() => {
      document.removeEventListener("keydown", hold, { capture: true });
      paletteComing = false;
    });
}

async function start() {
  // Every time the page words follows the settings as they now stand.
  store.on("settings", followSettings);
  try {
    const settings = await getAllSettings();
    store.set("settings", settings);
    applyThemeOf(settings);
  } catch (error) {
    console.error(TEXT_SETTINGS_FAILED, error);
    applyThemeOf(null);
  }

  wireNavigation();
  const shared = { store, bus: appState };
  initDropZone(byId("main-content"));
  initQuickAdd(byId("quick-add-modal"), shared);
  initScheduleSheet(byId("schedule-modal"), shared);
  initSnoozeSheet(byId("snooze-modal"), shared);
  wireToggles();
  document.addEventListener("keydown", onKeyDown);
  initShortcuts(document, { openSearch: () => openCommandPalette() });
  wireTitlebar();
  byId("btn-global-search")?.addEventListener("click", () => {
    if (!palette) openCommandPalette();
  });
  listenToNativeEvents();
  appState.on(ITEMS_CHANGED, (change) => refreshCurrentView(change));

  // The counts follow the first view: at start they would only keep its
  // read waiting behind them.
  const firstView = navigateTo(fragmentView() || DEFAULT_VIEW);
  firstView.finally(refreshCounts);
  checkOnboarding();

  // Once the first view is on screen, what it did not need.
  try {
    await firstView.catch(() => {});
    await afterPaint();
    const [, datePicker] = await loadLater();
    for (const field of document.querySelectorAll('input[type="date"]')) datePicker.initDatePicker(field);
  } catch (error) {
    console.error(TEXT_LATER_FAILED, error);
  }
  // The shell holds its events until this, and tests wait for it before they act on the page.
  document.documentElement.dataset.ready = "true";
}

// After the next frame has been drawn.
function afterPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
else start();
