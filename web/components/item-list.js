// The item card, the one visual form of an item in every list of the main
// window; the ways a list of cards is drawn: `windowCards` for the views'
// lists, which draws only the cards on screen and near it, and `drawCards`
// for Home's short lists; and the completed list drawn with them.
//
// A card is drawn for one Item and a view name. Cards drawn for "done" or
// "history" are in completed mode: the checkbox restores, Restore replaces
// Snooze, Reschedule and Done, and Delete removes the item for good. The
// card keeps the Item object it was drawn from; every change is followed by
// a refresh that draws new cards in its place.

import { completeItem, deleteItem, hardDeleteItem, openItem, pickFile, relocateFile, restoreItem } from "../api.js";
import { writeClipboardText } from "../shell.js";
import { announceItemChanged, announceItemsChanged } from "../state.js";
import { formatRelativeDate, isOverdue, isToday } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { getSourceDisplay, getTypeIcon, isWebAddress, typeName } from "../utils/file-utils.js";
import { ICONS } from "../utils/icons.js";
import { sortedByKey } from "../utils/sorting.js";
import { windowList } from "../utils/windowed-list.js";
import { askUser } from "./dialog.js";
import { openInspector } from "./inspector.js";
import { showSnoozeSheet } from "./snooze-sheet.js";
import { showToast } from "./toast.js";
import { readBeforeChange, TEXT_UNDO, undoAction } from "./undo.js";

export { TEXT_UNDO };

const TEXT_RESTORE = "Restore";
const TEXT_MARK_DONE = "Mark done";
const TEXT_UNTITLED = "Untitled Item";
const TEXT_SOMEDAY = "Someday";
const TEXT_DONE_AT = "Done";
const TEXT_OPEN = "Open";
const TEXT_SNOOZE = "Snooze";
const TEXT_RESCHEDULE = "Reschedule";
const TEXT_DONE = "Done";
const TEXT_DELETE = "Delete";
const TEXT_ITEM_RESTORED = "Item restored.";
const TEXT_PERMANENTLY_DELETED = "Permanently deleted.";
const TEXT_DELETED = "Deleted.";
export const TEXT_DONE_TOAST = "Done!";
const MISSING_FILE_MARK = "not found";
const TEXT_LOCATE = "Would you like to locate this file?";
const TEXT_LOCATE_BUTTON = "Locate File";
const TEXT_RELOCATED = "File relocated.";
const TEXT_LINK_COPIED = "Link copied.";
const TEXT_PATH_COPIED = "Path copied.";
const TEXT_INBOX = "Inbox";
// The name a button reads out: what it does, and to which item.
const TEXT_ACTION_NAME = (label, title) => `${label}: ${title}`;
// The name of a card or row: its title, its kind and when it comes back.
const TEXT_ITEM_NAME = (title, kind, when) => [title, kind, when].filter(Boolean).join(", ");

/** How long a toast that offers to undo stays. */
export const UNDO_DURATION_MS = 5000;
/** The view names drawn as the completed list. */
export const COMPLETED_VIEWS = new Set(["done", "history"]);

// The tooltip says what the button does; its name also says to which item,
// so that a list of cards does not read as the same words over and over.
function button(className, label, icon, title) {
  const node = el("button", className, icon);
  node.type = "button";
  node.title = label;
  node.setAttribute("aria-label", TEXT_ACTION_NAME(label, title));
  return node;
}

// ---- What a card shows ------------------------------------------------------

/** The title an item shows: the title, else the file name, else the short source. */
export function displayTitle(item) {
  const title = (item.title ?? "").trim();
  if (title) return title;
  if (item.file_name) return item.file_name;
  if (item.source_path) return getSourceDisplay(item.source_path);
  return TEXT_UNTITLED;
}

// The note, else the short source when the item's own title says something
// else; null when there is nothing to add.
function subtitleText(item) {
  if (item.note) return item.note;
  const title = (item.title ?? "").trim();
  if (!item.source_path || !title) return null;
  const short = getSourceDisplay(item.source_path);
  return title === short ? null : short;
}

// A finished item says when it was finished; its old time no longer matters.
function metaTag(item, completedMode) {
  if (completedMode && item.completed_at) {
    return el("span", "item-meta-tag", `${TEXT_DONE_AT} ${formatRelativeDate(item.completed_at)}`);
  }
  if (item.scheduled_at) {
    // The tag words the time the item comes back, and is marked by it: a
    // snoozed item is not overdue by the time it was snoozed from.
    const comesBack = item.snoozed_until || item.scheduled_at;
    const tag = el("span", "item-meta-tag", formatRelativeDate(comesBack));
    if (!completedMode) {
      // A time earlier today is both overdue and back today.
      if (isOverdue(comesBack)) tag.classList.add("status-overdue");
      if (isToday(comesBack)) tag.classList.add("status-returned");
    }
    return tag;
  }
  if (item.category === "someday") return el("span", "item-meta-tag", TEXT_SOMEDAY);
  return null;
}

/**
 * When the item comes back, in the words its card shows: the time, "Someday",
 * "Done" and when for a finished item, or "Inbox" for one with no time yet.
 */
export function comesBackText(item, completedMode = item.status === "done") {
  if (completedMode && item.completed_at) return `${TEXT_DONE_AT} ${formatRelativeDate(item.completed_at)}`;
  if (completedMode || item.status === "done") return TEXT_DONE_AT;
  const comesBack = item.snoozed_until || item.scheduled_at;
  if (comesBack) return formatRelativeDate(comesBack);
  if (item.category === "someday" || item.status === "someday") return TEXT_SOMEDAY;
  return TEXT_INBOX;
}

/** The accessible name of the element that shows an item: title, type, when it comes back. */
export function itemName(item, completedMode = item.status === "done") {
  return TEXT_ITEM_NAME(displayTitle(item), typeName(item.item_type ?? ""), comesBackText(item, completedMode));
}

// ---- Actions ----------------------------------------------------------------

/** Completes the item and offers to undo it. */
export async function markItemDone(item) {
  const earlier = await readBeforeChange(item);
  let done;
  try {
    done = await completeItem(item.id);
  } catch (reason) {
    showToast(String(reason), "error");
    return;
  }
  showToast(TEXT_DONE_TOAST, "success", UNDO_DURATION_MS, undoAction(earlier));
  announceItemChanged(done);
}

/**
 * Deletes the item, and offers to undo it for a few seconds. `permanently`
 * removes it for good once the toast has gone without UNDO: until then it is
 * only marked deleted, so that it has left every view and can still come back.
 */
export async function removeItem(item, { permanently }) {
  const earlier = await readBeforeChange(item);
  try {
    await deleteItem(item.id);
  } catch (reason) {
    showToast(String(reason), "error");
    return;
  }
  const undo = undoAction(earlier);
  if (permanently) {
    undo.onExpire = () => hardDeleteItem(item.id).catch((reason) => showToast(String(reason), "error"));
  }
  showToast(permanently ? TEXT_PERMANENTLY_DELETED : TEXT_DELETED, "info", UNDO_DURATION_MS, undo);
  announceItemsChanged();
}

async function restoreWithMessage(item) {
  try {
    await restoreItem(item.id);
  } catch (reason) {
    showToast(String(reason), "error");
    return;
  }
  showToast(TEXT_ITEM_RESTORED, "info");
  announceItemsChanged();
}

// The file's path or the web address, on the clipboard.
async function copySource(item) {
  try {
    await writeClipboardText(item.source_path);
  } catch (reason) {
    showToast(String(reason), "error");
    return;
  }
  showToast(isWebAddress(item.source_path) ? TEXT_LINK_COPIED : TEXT_PATH_COPIED, "success");
}

// A missing file may be looked for again and the item pointed at it. What
// follows the question is not guarded: a failing picker or relocation is
// reported by the page's global rejection handler.
async function openSource(item) {
  try {
    await openItem(item.source_path);
    return;
  } catch (reason) {
    const text = String(reason);
    if (!text.includes(MISSING_FILE_MARK)) {
      showToast(text, "error");
      return;
    }
    if (!(await askUser({ message: `${text}\n\n${TEXT_LOCATE}`, confirm: TEXT_LOCATE_BUTTON }))) return;
  }
  const path = await pickFile();
  if (!path) return;
  await relocateFile(item.id, path);
  showToast(TEXT_RELOCATED, "success");
  announceItemsChanged();
}

// Opening the drawer unmarks the card it was last opened from; only then is
// this one marked.
function selectCard(card, item) {
  openInspector(item);
  card.classList.add("inspector-active");
}

// ---- The card ---------------------------------------------------------------

// The item each card or row on screen was drawn from, for what acts on the
// element later (the context menu, the keys) without reading the list again,
// and how it was drawn: in completed mode, and whether it deletes for good.
const itemsShown = new WeakMap();

/**
 * Records that `node` (a card or a row) shows `item`. A row left without
 * `completed` acts as the item's status says: a finished one is restored, and
 * deleted for good.
 */
export function showsItem(node, item, { completed = item.status === "done", deleteForGood = completed } = {}) {
  itemsShown.set(node, { item, completed, deleteForGood });
}

/** The item a card or row was drawn from, or null. */
export function itemShownBy(node) {
  return itemsShown.get(node)?.item ?? null;
}

/**
 * What can be done to the item a card or row shows, by the name of the
 * action (the card's own `data-action` names, and `copy`); each runs as the
 * card's button does. Only the actions that make sense for the item as drawn
 * are there: a finished one is restored rather than done or snoozed.
 */
export function itemActions(node) {
  const shown = itemsShown.get(node);
  if (!shown) return {};
  const { item, completed, deleteForGood } = shown;
  const actions = {};
  if (item.source_path) {
    actions.open = () => openSource(item);
    actions.copy = () => copySource(item);
  }
  if (completed) {
    actions.restore = () => restoreWithMessage(item);
  } else {
    actions.snooze = () => showSnoozeSheet(item.id, "snooze");
    if (item.scheduled_at) actions.reschedule = () => showSnoozeSheet(item.id, "reschedule");
    actions.done = () => markItemDone(item);
  }
  actions.delete = () => removeItem(item, { permanently: deleteForGood });
  return actions;
}

// Whether a title shows less than all of itself: cut on its one line, or
// held to its lines (which the engine reports as fitting), told by laying
// out a copy of it without the limit.
function isCut(node) {
  if (node.scrollWidth > node.clientWidth + 1) return true;
  const whole = node.cloneNode(true);
  whole.removeAttribute("title");
  whole.style.cssText = `position:absolute;visibility:hidden;display:block;-webkit-line-clamp:none;width:${node.clientWidth}px`;
  node.parentElement.append(whole);
  const cut = whole.offsetHeight > node.clientHeight + 1;
  whole.remove();
  return cut;
}

// A title cut short shows whole in its tooltip; one that fits has none.
function offerWholeTitle(node, text) {
  node.addEventListener("mouseenter", () => {
    if (isCut(node)) node.title = text;
    else node.removeAttribute("title");
  });
}

/**
 * A new card for the item as drawn in the named view; not yet placed. A card
 * of the completed list deletes for good unless `deleteForGood` is false.
 */
export function renderItemCard(item, viewName, { deleteForGood = COMPLETED_VIEWS.has(viewName) } = {}) {
  const completedMode = COMPLETED_VIEWS.has(viewName);
  const card = el("div", item.status === "done" ? "item-card completed" : "item-card");
  card.dataset.id = item.id;
  // The context menu deletes as the card does.
  card.dataset.deleteForGood = String(deleteForGood);
  showsItem(card, item, { completed: completedMode, deleteForGood });
  const titleText = displayTitle(item);
  card.setAttribute("aria-label", itemName(item, completedMode));

  const checkboxLabel = completedMode ? TEXT_RESTORE : TEXT_MARK_DONE;
  const checkbox = button(completedMode ? "item-checkbox checked" : "item-checkbox", checkboxLabel, ICONS.check(), titleText);
  checkbox.dataset.action = completedMode ? "restore" : "done";

  const icon = el("div", `item-type-icon type-${item.item_type}`, getTypeIcon(item.item_type, item.source_path));

  const subtitle = subtitleText(item);
  const subtitleNode = el("div", "item-subtitle", subtitle ?? "");
  // Each text runs in its own direction (a Hebrew note, an Arabic title).
  subtitleNode.dir = "auto";
  subtitleNode.hidden = subtitle === null;
  const title = el("div", "item-title", titleText);
  title.dir = "auto";
  offerWholeTitle(title, titleText);
  const body = el("div", "item-body", title, subtitleNode);
  const tag = metaTag(item, completedMode);
  if (tag) body.append(el("div", "item-meta", tag));

  const actions = el("div", "item-actions");
  const addAction = (kind, label) => {
    const node = button(`item-action-btn action-${kind}`, label, ICONS[kind](), titleText);
    node.dataset.action = kind;
    actions.append(node);
  };
  if (item.source_path) addAction("open", TEXT_OPEN);
  if (completedMode) {
    addAction("restore", TEXT_RESTORE);
  } else {
    addAction("snooze", TEXT_SNOOZE);
    if (item.scheduled_at) addAction("reschedule", TEXT_RESCHEDULE);
    addAction("done", TEXT_DONE);
  }
  addAction("delete", TEXT_DELETE);

  card.append(el("div", "item-card-header", checkbox, icon, body, actions));

  const run = itemActions(card);
  card.addEventListener("click", (event) => {
    // The buttons and the checkbox act on their own, not as a card click.
    const pressed = event.target.closest("[data-action]");
    if (pressed && card.contains(pressed)) run[pressed.dataset.action]();
    else selectCard(card, item);
  });
  return card;
}

/**
 * The items newest first by creation time, as a new list. A creation time
 * that does not read as a time counts as the oldest; items created at the
 * same moment keep their order.
 */
export function newestFirst(items) {
  return sortedByKey(items, (item) => Date.parse(item.created_at), { descending: true, missing: -Infinity });
}

/**
 * Fills `container` with the items' cards as drawn in the named view, in the
 * order given, in place of what it held; answers the container.
 */
export function drawCards(container, items, viewName) {
  container.replaceChildren(...items.map((item) => renderItemCard(item, viewName)));
  return container;
}

/**
 * Draws the items' cards as drawn in the named view on `host`, as one list
 * in sections ({ body, items }: the element of each section that holds its
 * cards), only those on screen and near it (windowed-list.js); `name` and
 * `labelledBy` are the list's. Answers the list's handle.
 */
export function windowCards(host, sections, viewName, { name = viewName, labelledBy = "view-title", options } = {}) {
  return windowList(host, { sections, draw: (item) => renderItemCard(item, viewName, options), name, labelledBy });
}

/** Draws the completed list into `item-list-inner`, newest first. */
export function renderItemList(items, viewName) {
  const inner = document.getElementById("item-list-inner");
  if (!inner) return;
  windowCards(inner, [{ body: inner, items: newestFirst(items) }], viewName);
}
