// The Settings panel: the user's name, start-up and tray behaviour, the
// colour theme, the shortcut and reminder switches, backups, the data folder
// and clearing completed items, then a short about block.
//
// The panel keeps nothing of its own. Each drawing reads the store's settings
// and asks the system whether the program starts at sign-in; the handlers
// belong to the drawn controls and go with them. Every value saved here is
// also written into the store's settings, so that the rest of the page sees
// it at once.

import {
  clearCompleted,
  exportBackup,
  getAllSettings,
  importBackup,
  isAutostartEnabled,
  listBackups,
  openBackupsFolder,
  openDataLocation,
  restoreBackup,
  saveSetting,
  setAutostart,
} from "../api.js";
import { listen, shortcutAvailability } from "../shell.js";
import { announceItemsChanged } from "../state.js";
import { store } from "../store.js";
import { announceTheme, applyTheme, applyThemeOf, DEFAULT_THEME } from "../theme.js";
import { formatDayOf, formatTime } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import {
  CLOCK_STYLE_KEY,
  FOLLOW_LOCALE,
  localeClockStyle,
  localeFirstWeekday,
  WEEK_START_KEY,
} from "../utils/time-style.js";
import { counted } from "../utils/wording.js";
import { askUser } from "./dialog.js";
import { defaultSnoozeKey } from "./snooze-sheet.js";
import { showToast } from "./toast.js";

const TEXT_SECTION_GENERAL = "General";
const TEXT_SECTION_APPEARANCE = "Appearance";
const TEXT_SECTION_QUICK_CAPTURE = "Quick Capture";
const TEXT_SECTION_TIME = "Date & Time";
const TEXT_SECTION_NOTIFICATIONS = "Notifications";
const TEXT_SECTION_DATA = "Data";
const TEXT_NAME_LABEL = "Your Name";
const TEXT_NAME_DESC = "How Quorvel should greet you";
const TEXT_NAME_PLACEHOLDER = "Friend";
const TEXT_SAVE = "Save";
const TEXT_STARTUP_LABEL = "Launch at Startup";
const TEXT_STARTUP_DESC = "Start Quorvel when you log in";
const TEXT_TRAY_LABEL = "Close to System Tray";
const TEXT_TRAY_DESC = "Keep Quorvel running in the background when closed";
const TEXT_THEME_LABEL = "Theme";
const TEXT_THEME_LIGHT = "Light";
const TEXT_THEME_DARK = "Dark";
const TEXT_THEME_SYSTEM = "System";
const TEXT_SHORTCUT_LABEL = "Global Shortcut";
const TEXT_SHORTCUT_DESC = "Ctrl + Shift + L";
const TEXT_SHORTCUT_UNAVAILABLE = (reason) => `Ctrl + Shift + L is unavailable on this desktop. ${reason}`;
const TEXT_REMINDERS_LABEL = "Enable Reminders";
const TEXT_REMINDERS_DESC = "Show desktop notifications when items are due";
const TEXT_CLOCK_LABEL = "Clock";
const TEXT_CLOCK_DESC = "How times of day are written";
const TEXT_FOLLOW_LOCALE = (example) => `Follow Locale (${example})`;
const TEXT_CLOCK_12 = (example) => `12-hour (${example})`;
const TEXT_CLOCK_24 = (example) => `24-hour (${example})`;
const TEXT_WEEK_LABEL = "First Day of Week";
const TEXT_WEEK_DESC = "Where Upcoming's weeks begin";
const TEXT_SUNDAY = "Sunday";
const TEXT_MONDAY = "Monday";
const TEXT_SATURDAY = "Saturday";
const WEEKDAY_NAMES = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const TEXT_SNOOZE_LABEL = "Default Snooze";
const TEXT_SNOOZE_DESC = "What Snooze on a notification does";
// The snooze sheet's own names for its presets.
const SNOOZE_PRESETS = [
  ["30_min", "In 30 Mins"],
  ["1_hour", "In 1 Hour"],
  ["later_today", "This Evening"],
  ["tomorrow", "Tomorrow"],
  ["this_weekend", "This Weekend"],
  ["next_week", "Next Week"],
];
const TEXT_EXPORT_LABEL = "Export Backup";
const TEXT_EXPORT = "Export";
const TEXT_IMPORT_LABEL = "Import Backup";
const TEXT_IMPORT = "Import";
const TEXT_IMPORT_PROGRESS = (done, total) => `Restoring ${done} of ${total} items...`;
const TEXT_FOLDER_LABEL = "Open Data Location";
const TEXT_OPEN_FOLDER = "Open Folder";
const TEXT_CLEAR_LABEL = "Clear Completed Items";
const TEXT_CLEAR_DESC = "Permanently delete all completed items";
const TEXT_CLEAR = "Clear";
const TEXT_NAME_SAVED = "Name saved successfully.";
const TEXT_STARTUP_ENABLED = "Startup enabled.";
const TEXT_STARTUP_DISABLED = "Startup disabled.";
const TEXT_STARTUP_FAILED = "Failed to change startup setting.";
const TEXT_CLEAR_CONFIRM = "Permanently delete all completed items? This cannot be undone.";
const TEXT_CLEARED = (count) => `Cleared ${counted(count, "completed item", "completed items")}.`;
const TEXT_TAGLINE = "Drop it now. Deal with it later.";
const TEXT_SECTION_BACKUPS = "Backups";
const TEXT_AUTO_BACKUP_LABEL = "Automatic Backups";
const TEXT_LAST_BACKUP = (when) => `Last backup: ${when}`;
const TEXT_NO_BACKUP_YET = "No backup yet";
const TEXT_BACKUP_FAILED = (cause) => `The last backup failed: ${cause}`;
const TEXT_BACKUPS_UNLISTED = (cause) => `Backups could not be listed: ${cause}`;
const TEXT_TODAY = "Today";
const TEXT_YESTERDAY = "Yesterday";
const TEXT_RESTORE = "Restore";
const TEXT_RESTORE_CONFIRM = (day) =>
  `Restore the backup of ${day}? Its items replace the same items here and its settings replace yours; items added since stay.`;

const TEXT_VERSION = "Quorvel 1.0.0";
const TEXT_MAKER = "Made by Talvenor";
const TEXT_STAYS_LOCAL = "Your items stay on this computer.";

const THEMES = [
  ["light", TEXT_THEME_LIGHT],
  ["dark", TEXT_THEME_DARK],
  ["system", TEXT_THEME_SYSTEM],
];

// Backup rejections carry this word when the user closed the file dialog.
const CANCELLED = "cancelled";

// ---- Values ----------------------------------------------------------------

function storedSettings() {
  return store.get("settings") ?? {};
}

/** Puts a saved value into the store's settings, so that every reader sees it. */
function remember(key, value) {
  const settings = storedSettings();
  settings[key] = value;
  store.set("settings", settings);
}

/** The theme button drawn as active for a stored value. */
function activeTheme(value) {
  // The style sheets fall back to the default's colours for any other value.
  return THEMES.some(([theme]) => theme === value) ? value : DEFAULT_THEME;
}

// Failures travel as the native side's own text, which is shown unchanged.
function showFailure(error) {
  showToast(String(error), "error");
}

// ---- Building blocks ---------------------------------------------------------

function section(title, ...rows) {
  return el("section", "settings-section", el("h2", "settings-section-title", title), ...rows);
}

/** A row: the label (and description) on the left, the controls on the right. */
function row(id, label, description, ...controls) {
  const name = el("div", "setting-label", label);
  name.id = `${id}-label`;
  const info = el("div", "setting-info", name);
  if (description) info.append(el("div", "setting-desc", description));
  for (const control of controls) {
    const target = control.matches("input, select") ? control : control.querySelector("input, select");
    if (target) target.setAttribute("aria-labelledby", name.id);
  }
  return el("div", "setting-row", info, el("div", "setting-control", ...controls));
}

function button(id, className, text) {
  const node = el("button", `btn btn-sm ${className}`, text);
  node.type = "button";
  node.id = id;
  return node;
}

/** A switch: a check box inside the toggle track. */
function toggle(id, on) {
  const input = el("input");
  input.type = "checkbox";
  input.id = id;
  input.checked = on;
  input.setAttribute("role", "switch");
  return { input, control: el("label", "toggle", input) };
}

// A button stays disabled while its call runs, so that a second click does
// not start a second dialog or a second removal behind the first.
function onClickWhileIdle(node, task) {
  node.addEventListener("click", async () => {
    if (node.disabled) return;
    node.disabled = true;
    try {
      await task();
    } finally {
      node.disabled = false;
    }
  });
}

// ---- Handlers ------------------------------------------------------------------

// An empty name is not saved: the name cannot be cleared from here.
async function saveName(field) {
  const name = field.value.trim();
  if (!name) return;
  try {
    await saveSetting("user_name", name);
  } catch (error) {
    showFailure(error);
    return;
  }
  remember("user_name", name);
  showToast(TEXT_NAME_SAVED, "success");
}

function bindSettingSwitch(input, key) {
  input.addEventListener("change", async () => {
    const value = input.checked ? "true" : "false";
    try {
      await saveSetting(key, value);
    } catch (error) {
      showFailure(error);
      return;
    }
    remember(key, value);
  });
}

// The switch stays where the user put it on failure; the next drawing asks
// the system again and shows the truth.
function bindAutostartSwitch(input) {
  input.addEventListener("change", async () => {
    const enabled = input.checked;
    try {
      await setAutostart(enabled);
    } catch (error) {
      console.error(TEXT_STARTUP_FAILED, error);
      showToast(TEXT_STARTUP_FAILED, "error");
      return;
    }
    showToast(enabled ? TEXT_STARTUP_ENABLED : TEXT_STARTUP_DISABLED, "info");
  });
}

// The theme changes at once; it is kept (and marked active) only once saved.
async function chooseTheme(theme, buttons) {
  applyTheme(theme);
  try {
    await saveSetting("theme", theme);
  } catch (error) {
    showFailure(error);
    return;
  }
  remember("theme", theme);
  announceTheme(theme);
  for (const node of buttons) {
    const chosen = node.dataset.theme === theme;
    node.classList.toggle("active", chosen);
    node.setAttribute("aria-pressed", String(chosen));
  }
}

/** Runs a backup command: its answer as a success toast, silence when the user cancelled. */
async function runBackup(command) {
  let message;
  try {
    message = await command();
  } catch (error) {
    if (!String(error).includes(CANCELLED)) showFailure(error);
    return false;
  }
  showToast(message, "success");
  return true;
}

// The import under way, if any: one for the whole page, whichever drawing of
// the panel started it, so that a panel drawn again meanwhile shows its
// progress and cannot start a second one. null, or how many of how many
// items are written.
let importing = null;

function drawImportState() {
  const starts = document.querySelectorAll("#btn-import, #backup-list .btn-restore");
  for (const start of starts) start.disabled = importing !== null;
  const progress = document.getElementById("import-progress");
  if (!progress) return;
  progress.hidden = !importing?.total;
  if (progress.hidden) return;
  progress.querySelector(".import-progress-text").textContent = TEXT_IMPORT_PROGRESS(importing.done, importing.total);
  const bar = progress.querySelector("progress");
  bar.max = importing.total;
  bar.value = importing.done;
}

// An import from a file the user picks, or a restore of an automatic backup:
// the same path, the same progress, one at a time.
async function runImport(command = importBackup) {
  if (importing) return;
  importing = { done: 0, total: 0 };
  drawImportState();
  let restored = false;
  try {
    restored = await runBackup(() =>
      command((done, total) => {
        importing = { done, total };
        drawImportState();
      }),
    );
  } finally {
    importing = null;
    drawImportState();
  }
  if (restored) await reloadAfterImport();
}

function importProgress() {
  const progress = el("div", "import-progress", el("span", "import-progress-text"), el("progress"));
  progress.id = "import-progress";
  progress.hidden = true;
  return progress;
}

// An import may have replaced items and settings: the counts and the open
// view are read again, and so are the settings, with the theme and this panel
// following them.
async function reloadAfterImport() {
  announceItemsChanged();
  let settings;
  try {
    settings = await getAllSettings();
  } catch (error) {
    showFailure(error);
    return;
  }
  store.set("settings", settings);
  applyThemeOf(settings);
  announceTheme(settings?.theme || DEFAULT_THEME);
  if (store.get("currentView") === "settings") await renderSettings();
}

async function clearDone() {
  if (!(await askUser({ message: TEXT_CLEAR_CONFIRM, confirm: TEXT_CLEAR, danger: true }))) return;
  let removed;
  try {
    removed = await clearCompleted();
  } catch (error) {
    showFailure(error);
    return;
  }
  showToast(TEXT_CLEARED(removed), "info");
  announceItemsChanged();
}

async function openDataFolder() {
  try {
    await openDataLocation();
  } catch (error) {
    showFailure(error);
  }
}

// ---- Run from elsewhere -----------------------------------------------------------

// The panel's actions, for the command palette: each does what the panel's
// own control does, and a panel on screen shows the outcome.

/** Chooses and saves a theme ("light", "dark", "system"). */
export function chooseThemeFromOutside(theme) {
  return chooseTheme(theme, [...document.querySelectorAll("#setting-theme .theme-option")]);
}

/** Writes a backup where the user chooses. */
export function exportFromOutside() {
  return runBackup(exportBackup);
}

/** Reads a backup the user chooses, then everything it may have replaced. */
export async function importFromOutside() {
  if (await runBackup(importBackup)) await reloadAfterImport();
}

/** Shows the data folder in the file manager. */
export function openDataFolderFromOutside() {
  return openDataFolder();
}

/** Asks, then deletes every completed item for good. */
export function clearDoneFromOutside() {
  return clearDone();
}

// ---- Sections ------------------------------------------------------------------

function generalSection(settings, autostartOn) {
  const name = el("input", "input");
  name.type = "text";
  name.id = "setting-user-name";
  name.autocomplete = "off";
  name.placeholder = TEXT_NAME_PLACEHOLDER;
  name.value = typeof settings.user_name === "string" ? settings.user_name : "";
  const save = button("btn-save-name", "btn-secondary", TEXT_SAVE);
  save.addEventListener("click", () => saveName(name));

  const autostart = toggle("setting-autostart", autostartOn);
  bindAutostartSwitch(autostart.input);

  const tray = toggle("setting-close-tray", settings.close_to_tray === "true");
  bindSettingSwitch(tray.input, "close_to_tray");

  return section(
    TEXT_SECTION_GENERAL,
    row("setting-user-name", TEXT_NAME_LABEL, TEXT_NAME_DESC, name, save),
    row("setting-autostart", TEXT_STARTUP_LABEL, TEXT_STARTUP_DESC, autostart.control),
    row("setting-close-tray", TEXT_TRAY_LABEL, TEXT_TRAY_DESC, tray.control),
  );
}

function appearanceSection(settings) {
  const active = activeTheme(settings.theme);
  const buttons = THEMES.map(([theme, label]) => {
    const node = el("button", "theme-option", label);
    node.type = "button";
    node.dataset.theme = theme;
    node.classList.toggle("active", theme === active);
    node.setAttribute("aria-pressed", String(theme === active));
    return node;
  });
  for (const node of buttons) node.addEventListener("click", () => chooseTheme(node.dataset.theme, buttons));
  const group = el("div", "theme-options", ...buttons);
  group.setAttribute("role", "group");
  group.id = "setting-theme";
  group.setAttribute("aria-labelledby", "setting-theme-label");
  return section(TEXT_SECTION_APPEARANCE, row("setting-theme", TEXT_THEME_LABEL, null, group));
}

// ---- Choices from a list ---------------------------------------------------------

/**
 * A list of choices for a setting, as [value, label] pairs. A stored value
 * the list does not hold shows as its first choice. A choice is saved, and
 * kept in the store, on change; when saving fails the list goes back.
 */
function settingChoice(id, key, stored, choices) {
  const select = el("select", "input");
  select.id = id;
  for (const [value, label] of choices) {
    const option = el("option", null, label);
    option.value = value;
    select.append(option);
  }
  const known = choices.some(([value]) => value === stored);
  select.value = known ? stored : choices[0][0];
  let saved = select.value;
  select.addEventListener("change", async () => {
    const value = select.value;
    try {
      await saveSetting(key, value);
    } catch (error) {
      select.value = saved;
      showFailure(error);
      return;
    }
    saved = value;
    remember(key, value);
  });
  return select;
}

// Nine in the evening, which shows the two styles apart.
function eveningIn(style) {
  return new Date(2000, 0, 1, 21, 0).toLocaleTimeString([], {
    hour: "numeric",
    minute: "2-digit",
    hourCycle: style === "12" ? "h12" : "h23",
  });
}

function timeSection(settings) {
  const localeClock = localeClockStyle();
  const clock = settingChoice("setting-clock-style", CLOCK_STYLE_KEY, settings[CLOCK_STYLE_KEY], [
    [FOLLOW_LOCALE, TEXT_FOLLOW_LOCALE(eveningIn(localeClock))],
    ["12", TEXT_CLOCK_12(eveningIn("12"))],
    ["24", TEXT_CLOCK_24(eveningIn("24"))],
  ]);
  const week = settingChoice("setting-week-start", WEEK_START_KEY, settings[WEEK_START_KEY], [
    [FOLLOW_LOCALE, TEXT_FOLLOW_LOCALE(WEEKDAY_NAMES[localeFirstWeekday()])],
    ["sunday", TEXT_SUNDAY],
    ["monday", TEXT_MONDAY],
    ["saturday", TEXT_SATURDAY],
  ]);
  return section(
    TEXT_SECTION_TIME,
    row("setting-clock-style", TEXT_CLOCK_LABEL, TEXT_CLOCK_DESC, clock),
    row("setting-week-start", TEXT_WEEK_LABEL, TEXT_WEEK_DESC, week),
  );
}

function snoozeRow(settings) {
  const choice = settingChoice("setting-snooze-default", "snooze_default", defaultSnoozeKey(settings), SNOOZE_PRESETS);
  return row("setting-snooze-default", TEXT_SNOOZE_LABEL, TEXT_SNOOZE_DESC, choice);
}

// Missing counts as on for these two: only "false" switches them off.
function switchSection(settings, title, id, key, [label, description], { unavailable = null } = {}) {
  const control = toggle(id, settings[key] !== "false");
  bindSettingSwitch(control.input, key);
  // A switch that could do nothing on this desktop says why instead.
  if (unavailable) control.input.disabled = true;
  return section(title, row(id, label, unavailable ?? description, control.control));
}

// Outside the program, or from a shell that cannot tell, the shortcut counts
// as available.
async function shortcutUnavailableText() {
  try {
    const answer = await shortcutAvailability();
    return answer && answer.available === false ? TEXT_SHORTCUT_UNAVAILABLE(answer.reason) : null;
  } catch {
    return null;
  }
}

function notificationsSection(settings) {
  const notifications = switchSection(
    settings,
    TEXT_SECTION_NOTIFICATIONS,
    "setting-notifications",
    "notifications_enabled",
    [TEXT_REMINDERS_LABEL, TEXT_REMINDERS_DESC],
  );
  notifications.append(snoozeRow(settings));
  return notifications;
}

function dataSection() {
  const exportButton = button("btn-export", "btn-secondary", TEXT_EXPORT);
  onClickWhileIdle(exportButton, () => runBackup(exportBackup));

  const importButton = button("btn-import", "btn-secondary", TEXT_IMPORT);
  importButton.addEventListener("click", () => runImport());
  const importRow = row("btn-import", TEXT_IMPORT_LABEL, null, importButton);
  importRow.querySelector(".setting-info").append(importProgress());

  const folderButton = button("btn-data-location", "btn-secondary", TEXT_OPEN_FOLDER);
  onClickWhileIdle(folderButton, openDataFolder);

  const clearButton = button("btn-clear-done", "btn-danger", TEXT_CLEAR);
  onClickWhileIdle(clearButton, clearDone);

  return section(
    TEXT_SECTION_DATA,
    row("btn-export", TEXT_EXPORT_LABEL, null, exportButton),
    importRow,
    row("btn-data-location", TEXT_FOLDER_LABEL, null, folderButton),
    row("btn-clear-done", TEXT_CLEAR_LABEL, TEXT_CLEAR_DESC, clearButton),
  );
}

// ---- Automatic backups -------------------------------------------------------------

// A local date ("2026-12-19") as the list words it: "Today", "Yesterday", or
// the short weekday and date.
function backupDay(date) {
  const [year, month, day] = String(date).split("-").map(Number);
  const local = new Date(year, month - 1, day, 12);
  const words = formatDayOf(local.toISOString());
  if (words === null) return TEXT_TODAY;
  if (words === TEXT_YESTERDAY) return words;
  return local.toLocaleDateString([], { weekday: "short", month: "short", day: "numeric" });
}

function lastBackupText(listing) {
  if (listing.failure) return TEXT_BACKUP_FAILED(listing.failure);
  const last = listing.last_backup_at;
  if (!last || Number.isNaN(new Date(last).getTime())) return TEXT_NO_BACKUP_YET;
  return TEXT_LAST_BACKUP(`${formatDayOf(last) ?? TEXT_TODAY}, ${formatTime(last)}`);
}

function sizeText(bytes) {
  if (!(bytes >= 1024)) return `${bytes ?? 0} bytes`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

async function openBackups() {
  try {
    await openBackupsFolder();
  } catch (error) {
    showFailure(error);
  }
}

async function restoreFrom(backup) {
  if (importing) return;
  const day = backupDay(backup.date);
  if (!(await askUser({ message: TEXT_RESTORE_CONFIRM(day), confirm: TEXT_RESTORE }))) return;
  await runImport((onProgress) => restoreBackup(backup.name, onProgress));
}

function backupRow(backup) {
  const restore = button(`btn-restore-${backup.date}`, "btn-secondary btn-restore", TEXT_RESTORE);
  restore.dataset.backup = backup.name;
  restore.addEventListener("click", () => restoreFrom(backup));
  const made = backup.modified_at ? `${formatTime(backup.modified_at)} · ` : "";
  const node = row(`backup-${backup.date}`, backupDay(backup.date), `${made}${sizeText(backup.size)}`, restore);
  node.classList.add("backup-row");
  return node;
}

/** The section as the native side lists the backups; `listing` is null when it could not. */
function backupsSection(listing, failure = null) {
  const folder = button("btn-backups-folder", "btn-secondary", TEXT_OPEN_FOLDER);
  onClickWhileIdle(folder, openBackups);
  const status = failure ? TEXT_BACKUPS_UNLISTED(failure) : lastBackupText(listing);
  const rows = [row("btn-backups-folder", TEXT_AUTO_BACKUP_LABEL, status, folder)];
  // Each copy to restore from, newest first; no list at all before the first.
  const backups = listing?.backups ?? [];
  if (backups.length > 0) {
    const list = el("div", "backup-list", ...backups.map(backupRow));
    list.id = "backup-list";
    list.setAttribute("role", "list");
    for (const item of list.children) item.setAttribute("role", "listitem");
    rows.push(list);
  }
  const node = section(TEXT_SECTION_BACKUPS, ...rows);
  node.id = "settings-backups";
  return node;
}

async function drawnBackupsSection() {
  try {
    return backupsSection((await listBackups()) ?? {});
  } catch (error) {
    return backupsSection(null, String(error));
  }
}

// A backup made while the panel shows is listed at once.
let listeningForBackups = false;
function followBackups() {
  if (listeningForBackups) return;
  listeningForBackups = true;
  listen("backups-changed", async () => {
    const shown = document.getElementById("settings-backups");
    if (!shown) return;
    const fresh = await drawnBackupsSection();
    // The panel may have been drawn again meanwhile.
    document.getElementById("settings-backups")?.replaceWith(fresh);
    drawImportState();
  });
}

function aboutSection() {
  return el(
    "div",
    "about-section",
    el("p", "about-version", TEXT_VERSION),
    el("p", "about-tagline", TEXT_TAGLINE),
    el("p", "about-maker", TEXT_MAKER),
    el("p", "about-note", TEXT_STAYS_LOCAL),
  );
}

// ---- Drawing ---------------------------------------------------------------------

/** Draws the panel into `settings-panel` and binds its controls. */
export async function renderSettings() {
  const panel = document.getElementById("settings-panel");
  if (!panel) return;

  // A failed question draws the switch as off, silently.
  let autostartOn = false;
  try {
    autostartOn = (await isAutostartEnabled()) === true;
  } catch {
    autostartOn = false;
  }
  const shortcutUnavailable = await shortcutUnavailableText();
  const backups = await drawnBackupsSection();
  followBackups();
  // Read after the questions, so that a value saved meanwhile is drawn too.
  const settings = storedSettings();

  panel.replaceChildren(
    generalSection(settings, autostartOn),
    appearanceSection(settings),
    switchSection(
      settings,
      TEXT_SECTION_QUICK_CAPTURE,
      "setting-quick-capture",
      "quick_capture_enabled",
      [TEXT_SHORTCUT_LABEL, TEXT_SHORTCUT_DESC],
      { unavailable: shortcutUnavailable },
    ),
    timeSection(settings),
    notificationsSection(settings),
    dataSection(),
    backups,
    aboutSection(),
  );
  drawImportState();
}
