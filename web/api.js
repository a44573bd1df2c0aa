// The command bridge: one function per native command. Arguments travel
// under the camel-case keys the native side expects; answers and rejection
// texts come back unchanged (rejections are strings, as shell.js gives them).
// Nothing here retries, catches or shows a message: callers decide.

import { invoke, listen, openUrl } from "./shell.js";
import { isWebAddress } from "./utils/file-utils.js";
import { USE_MOCK_DATA, mockGetItems, mockViewCounts } from "./utils/mock-data.js";

// The page calls the completed list "history"; the native side knows it as
// "done". This is the only place that maps one to the other.
function nativeViewName(view) {
  return view === "history" ? "done" : view;
}

// ---- Items ----------------------------------------------------------------

export async function addItem(item) {
  return invoke("add_item", { item });
}

/**
 * One view's items: "all", "history", "done_today" (finished today) or a
 * sidebar category, whose items are the ones its badge counts, in the view's
 * own order. `limit` keeps the first so many; `order` lists them by when they
 * come back, earliest first ("return"), or last changed first ("changed").
 */
export async function getItems(view, { limit = null, order = null } = {}) {
  const name = nativeViewName(view);
  const options = {};
  if (limit !== null) options.limit = limit;
  if (order !== null) options.order = order;
  if (USE_MOCK_DATA) return mockGetItems(name, options);
  return invoke("get_items", { view: name, ...options });
}

export async function getItem(id) {
  return invoke("get_item", { id });
}

export async function updateItem(update) {
  return invoke("update_item_cmd", { update });
}

export async function completeItem(id) {
  return invoke("complete_item", { id });
}

export async function restoreItem(id) {
  return invoke("restore_item", { id });
}

/** `until`: the new time as UTC RFC 3339 text. */
export async function snoozeItem(id, until) {
  return invoke("snooze_item", { id, until });
}

/**
 * Takes a change back: writes the item's status, category, times, fired mark
 * and last change as `earlier` (the item as read before the change) has them.
 */
export async function putBackItem(earlier) {
  return invoke("put_back_item", { item: earlier });
}

export async function deleteItem(id) {
  return invoke("delete_item", { id });
}

// The bulk forms change at most 1000 items in one command and answer
// { earlier, skipped }: the items they changed as they were just before (what
// an undo puts back), and the ids they left alone (already done or deleted,
// or no longer there).

export async function completeItems(ids) {
  return invoke("complete_items", { ids });
}

export async function deleteItems(ids) {
  return invoke("delete_items", { ids });
}

/** putBackItem for each earlier item; answers { items, skipped }: the items as now stored, the ids no longer there. */
export async function putBackItems(earlier) {
  return invoke("put_back_items", { items: earlier });
}

export async function hardDeleteItem(id) {
  return invoke("hard_delete_item", { id });
}

export async function clearCompleted() {
  return invoke("clear_completed");
}

export async function getViewCounts() {
  if (USE_MOCK_DATA) return mockViewCounts();
  return invoke("get_view_counts");
}

export async function searchItems(query) {
  return invoke("search", { query });
}

// ---- Sources and files ----------------------------------------------------

/**
 * Web addresses (exact lower-case "http://" or "https://") open in the
 * default browser; files, folders and the rest, "HTTPS://" included, through
 * open_item. Either way a failure rejects with text (shell.js turns
 * the opener's failure into its message), which callers show and test.
 */
export async function openItem(sourcePath) {
  if (isWebAddress(sourcePath)) return openUrl(sourcePath);
  return invoke("open_item", { sourcePath });
}

export async function checkFileExists(sourcePath) {
  return invoke("check_file_exists", { sourcePath });
}

export async function checkDuplicate(sourcePath) {
  return invoke("check_duplicate", { sourcePath });
}

export async function relocateFile(id, newPath) {
  return invoke("relocate_file", { id, newPath });
}

/** `source`: a path or a web address. */
export async function detectItemType(source) {
  return invoke("detect_item_type_cmd", { source });
}

export async function getFileMetadata(path) {
  return invoke("get_file_metadata_cmd", { path });
}

/** The chosen path, or null when the user cancels. */
export async function pickFile() {
  return invoke("pick_file");
}

/** The chosen path, or null when the user cancels. */
export async function pickFolder() {
  return invoke("pick_folder");
}

// ---- Settings, sign-in launch, backups ------------------------------------

export async function getAllSettings() {
  return invoke("get_all_settings");
}

export async function saveSetting(key, value) {
  return invoke("save_setting", { key, value });
}

export async function setAutostart(enabled) {
  return invoke("set_autostart", { enabled });
}

export async function isAutostartEnabled() {
  return invoke("is_autostart_enabled");
}

export async function exportBackup() {
  return invoke("export_backup");
}

// Runs an import-like command while `onProgress(done, total)`, when given,
// hears how many of the file's items are written (the native
// "import-progress" event).
async function withImportProgress(onProgress, run) {
  const stop = onProgress
    ? listen("import-progress", (payload) => {
        if (Number.isInteger(payload?.done) && Number.isInteger(payload?.total)) onProgress(payload.done, payload.total);
      })
    : null;
  try {
    return await run();
  } finally {
    stop?.();
  }
}

/** Asks for a backup file and restores it; `onProgress(done, total)` as the write goes. */
export async function importBackup(onProgress = null) {
  return withImportProgress(onProgress, () => invoke("import_backup"));
}

/**
 * The automatic backups: { last_backup_at, failure, backups: [{ name, date,
 * modified_at, size }] }, newest first; `failure` is the last one's cause
 * while backups fail.
 */
export async function listBackups() {
  return invoke("list_backups");
}

export async function openBackupsFolder() {
  return invoke("open_backups_folder");
}

/** Restores one automatic backup by its file name, through the import. */
export async function restoreBackup(name, onProgress = null) {
  return withImportProgress(onProgress, () => invoke("restore_backup", { name }));
}

export async function openDataLocation() {
  return invoke("open_data_location");
}
