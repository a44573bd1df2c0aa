// The library: one table of every item that has not been deleted, done ones
// included, with a toolbar that filters, sorts and selects what the table
// shows. The header keeps counting every item whatever the table shows.
//
// The toolbar's choices and the selection live as long as the document: every
// change to items redraws the view, and a filter must not vanish because of
// the action it was set up for. A reload starts afresh.

import { completeItems, deleteItems, putBackItems } from "../api.js";
import { announceItemsChanged } from "../state.js";
import { store } from "../store.js";
import { categorizeItem, formatDateAndTime } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { getTypeIcon, typeName } from "../utils/file-utils.js";
import { ICONS } from "../utils/icons.js";
import { windowList } from "../utils/windowed-list.js";
import { counted } from "../utils/wording.js";
import { emptyState, loadSourceList } from "./category-view.js";
import { openInspector } from "./inspector.js";
import { displayTitle, itemName, newestFirst, showsItem, TEXT_UNDO, UNDO_DURATION_MS } from "./item-list.js";
import { returnTime } from "./timeline.js";
import { showToast } from "./toast.js";

const TEXT_COUNT_LINE = (count) => `${counted(count, "item", "items")} in your library.`;
const TEXT_FILTER_PLACEHOLDER = "Filter library...";
const TEXT_FILTER_LABEL = "Filter library";
const TEXT_TYPE_LABEL = "Type";
const TEXT_STATUS_LABEL = "Status";
const TEXT_SORT_LABEL = "Sort";
const TEXT_TYPE_ALL = "Type: All";
const TEXT_TYPE_FILE = "Type: File";
const TEXT_TYPE_LINK = "Type: Link";
const TEXT_TYPE_TASK = "Type: Task";
const TEXT_STATUS_ALL = "Status: All";
const TEXT_STATUS_INBOX = "Status: Inbox";
const TEXT_STATUS_SCHEDULED = "Status: Scheduled";
const TEXT_STATUS_SOMEDAY = "Status: Someday";
const TEXT_STATUS_DONE = "Status: Done";
const TEXT_SORT_ADDED = "Sort: Added (Newest)";
const TEXT_SORT_NAME = "Sort: Name (A-Z)";
const TEXT_SORT_RETURN = "Sort: Return Date";
const TEXT_COL_NAME = "Name";
const TEXT_COL_TYPE = "Type";
const TEXT_COL_STATUS = "Status";
const TEXT_COL_RETURN = "Return Date";
const TEXT_COL_ADDED = "Added";
const TEXT_NO_TIME = "-";
const TEXT_RETURNED = "returned";
const TEXT_SOMEDAY = "someday";
const TEXT_EMPTY_TITLE = "Your library is empty.";
const TEXT_EMPTY_SUB = "Items you add will appear here.";
const TEXT_READ_FAILED_LOG = "Failed to load all items:";
const TEXT_READ_FAILED = "Failed to load items.";
const TEXT_NO_MATCH = "No items match these filters.";
const TEXT_MARK_DONE = "Mark done";
const TEXT_DELETE = "Delete";
const TEXT_SELECT_SHOWN = "Select all shown items";
const TEXT_SELECT_ROW = (title) => `Select ${title}`;
const TEXT_SELECTED = (count) => `${count} selected`;
const TEXT_MARKED_DONE = (count) => `Marked ${counted(count, "item", "items")} done.`;
const TEXT_DELETED = (count) => `Deleted ${counted(count, "item", "items")}.`;
const TEXT_MARKING_DONE = (done, total) => `Marking done ${done} of ${total}...`;
const TEXT_DELETING = (done, total) => `Deleting ${done} of ${total}...`;

const COLUMN_COUNT = 6;
const VIEW = "all";
// A row's height before it is measured: one line of text in its padding.
const ROW_ESTIMATE_PX = 40;

// Each select's options as [value, label]; the first is the starting choice.
const TYPE_CHOICES = [["all", TEXT_TYPE_ALL], ["file", TEXT_TYPE_FILE], ["link", TEXT_TYPE_LINK], ["task", TEXT_TYPE_TASK]];
const STATUS_CHOICES = [
  ["all", TEXT_STATUS_ALL],
  ["inbox", TEXT_STATUS_INBOX],
  ["scheduled", TEXT_STATUS_SCHEDULED],
  ["someday", TEXT_STATUS_SOMEDAY],
  ["done", TEXT_STATUS_DONE],
];
const SORT_CHOICES = [["added", TEXT_SORT_ADDED], ["name", TEXT_SORT_NAME], ["return", TEXT_SORT_RETURN]];

const TYPES_OF = new Map([
  ["file", new Set(["file", "document", "image", "video", "folder"])],
  ["link", new Set(["url"])],
  ["task", new Set(["task", "note", "stack"])],
]);

// Someday is a place, not a stored status: most items put aside for someday
// are "inbox" items of the someday category.
const STATUS_TESTS = new Map([
  ["inbox", (item) => item.status === "inbox"],
  ["scheduled", (item) => item.status === "scheduled"],
  ["someday", (item) => categorizeItem(item) === "someday"],
  ["done", (item) => item.status === "done"],
]);

const choices = { query: "", type: "all", status: "all", sort: "added" };
const selected = new Set();
// How many bulk actions and undos are running their commands: while any is,
// no bulk action starts.
let running = 0;
// What the selection bar says while a long bulk action runs, instead of the
// count; and the drawing's way to show it (a redraw meanwhile takes it over).
let progressLine = null;
let showBar = () => {};
// Where the caret stood in the filter when a redraw took the field away; the
// next drawing of the table puts it back, so that typing goes on.
let typingCaret = null;

function keepCaret(container) {
  const field = container.querySelector(".all-filter");
  if (field && field === document.activeElement) typingCaret = [field.selectionStart, field.selectionEnd];
}

// ---- What a row shows --------------------------------------------------------

const instant = (text) => {
  if (!text) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : time;
};

// When the item comes back, as a number to compare; null for none (a text
// that does not read as a time counts as none).
const returnInstant = (item) => instant(returnTime(item));

/**
 * The status as the badge words it, before upper-casing. An item put aside
 * for someday is stored as an inbox item; it is shown where it is listed.
 */
export function statusLabel(item) {
  if (categorizeItem(item) === "someday") return TEXT_SOMEDAY;
  if (item.status === "scheduled") {
    const time = returnInstant(item);
    if (time !== null && time <= Date.now()) return TEXT_RETURNED;
  }
  return item.status ?? "";
}

/** The return time as local short date and time, or "-" when there is none. */
export function formatReturnDate(item) {
  const time = returnInstant(item);
  if (time === null) return TEXT_NO_TIME;
  return formatDateAndTime(time);
}

/** The creation date as local short date, without a time. */
export function formatAddedDate(item) {
  const time = instant(item.created_at);
  if (time === null) return TEXT_NO_TIME;
  return new Date(time).toLocaleDateString([], { month: "short", day: "numeric" });
}

// ---- What the table shows ------------------------------------------------------

function matchesQuery(item, query) {
  if (!query) return true;
  const fields = [displayTitle(item), item.note, item.source_path, item.tags];
  return fields.some((field) => typeof field === "string" && field.toLocaleLowerCase().includes(query));
}

const collator = new Intl.Collator(undefined, { numeric: true });

// Newest first underneath every sort, so that ties keep that order.
const SORTS = new Map([
  ["added", () => 0],
  ["name", (a, b) => collator.compare(displayTitle(a), displayTitle(b))],
  [
    "return",
    (a, b) => {
      const [ta, tb] = [returnInstant(a), returnInstant(b)];
      if (ta === tb) return 0;
      if (ta === null) return 1;
      if (tb === null) return -1;
      return ta - tb;
    },
  ],
]);

/** The rows the toolbar's choices leave, in their order. */
function shownItems(items) {
  const query = choices.query.trim().toLocaleLowerCase();
  const types = TYPES_OF.get(choices.type);
  const statusTest = STATUS_TESTS.get(choices.status);
  return newestFirst(items)
    .filter((item) => (!types || types.has(item.item_type)) && (!statusTest || statusTest(item)) && matchesQuery(item, query))
    .sort(SORTS.get(choices.sort) ?? SORTS.get("added"));
}

// ---- Bulk actions ----------------------------------------------------------------

// How many items one command changes. A longer selection goes in parts, one
// command and one transaction each, so that the bar can tell how far the run
// has come.
const BATCH_SIZE = 500;

/**
 * Hands `entries` to `act` part by part and stops at the first part that
 * fails, which is shown as it came; a failed part changes nothing.
 * `progress(done, total)` hears after each part. Answers what the parts
 * answered: the items changed and the ids left alone.
 */
async function inParts(entries, act, progress = () => {}) {
  const changed = [];
  const skipped = [];
  let done = 0;
  while (done < entries.length) {
    const part = entries.slice(done, done + BATCH_SIZE);
    let answer;
    try {
      answer = await act(part);
    } catch (reason) {
      showToast(String(reason), "error");
      break;
    }
    changed.push(...(answer.earlier ?? answer.items));
    skipped.push(...answer.skipped);
    done += part.length;
    progress(done, entries.length);
  }
  return { changed, skipped, complete: done === entries.length };
}

// Puts the changed items back exactly as they were just before the change:
// their status, times and reminder mark, so that nothing shown is announced
// again.
function undoAction(earlier) {
  return {
    text: TEXT_UNDO,
    callback: async () => {
      running += 1;
      showBar();
      await inParts(earlier, putBackItems);
      running -= 1;
      announceItemsChanged();
    },
  };
}

async function runBulk(targets, act, progressText, successText, successType) {
  if (running > 0 || targets.length === 0) return;
  running += 1;
  // Told only when there is more than one part: a short run ends before a
  // count could be read.
  const progress = (done, total) => {
    if (total <= BATCH_SIZE || done === total) return;
    progressLine = progressText(done, total);
    showBar();
  };
  progress(0, targets.length);
  const { changed, skipped, complete } = await inParts(targets.map((item) => item.id), act, progress);
  running -= 1;
  progressLine = null;
  // What was changed, or was found done or gone already, is spent; what the
  // failure stopped stays selected to try again.
  for (const id of [...changed.map((item) => item.id), ...skipped]) selected.delete(id);
  if (changed.length > 0) showToast(successText(changed.length), successType, UNDO_DURATION_MS, undoAction(changed));
  if (complete) selected.clear();
  showBar();
  // The shell redraws the view and the counts.
  announceItemsChanged();
}

const markDone = (rows) =>
  runBulk(rows.filter((item) => item.status !== "done"), completeItems, TEXT_MARKING_DONE, TEXT_MARKED_DONE, "success");

const remove = (rows) => runBulk(rows, deleteItems, TEXT_DELETING, TEXT_DELETED, "info");

// ---- Drawing -----------------------------------------------------------------------

function button(className, label) {
  const node = el("button", className, label);
  node.type = "button";
  return node;
}

function select(className, name, options, value, onChange) {
  const node = el("select", `input ${className}`, ...options.map(([optionValue, label]) => {
    const option = el("option", "", label);
    option.value = optionValue;
    return option;
  }));
  node.value = value;
  node.setAttribute("aria-label", name);
  node.addEventListener("change", () => onChange(node.value));
  return node;
}

function checkBox(label) {
  const box = el("input", "all-check");
  box.type = "checkbox";
  box.setAttribute("aria-label", label);
  return box;
}

// The box's cell belongs to the box: a label filling the cell ticks it from
// anywhere inside.
const boxHit = (box) => el("label", "all-check-hit", box);

function emptyLibrary() {
  return emptyState(ICONS["library-empty"](), TEXT_EMPTY_TITLE, TEXT_EMPTY_SUB);
}

const HOVER_BACKGROUND = "var(--bg-surface-hover)";

function row(item, onOpen) {
  const box = checkBox(TEXT_SELECT_ROW(displayTitle(item)));
  box.checked = selected.has(item.id);
  box.dataset.id = item.id;

  const icon = el("span", "all-type-icon", getTypeIcon(item.item_type, item.source_path ?? ""));
  const title = el("span", "all-title", displayTitle(item));
  title.dir = "auto";
  const name = el("div", "all-name", icon, title);
  const badge = el("span", "all-status-badge", statusLabel(item).toUpperCase());
  const cells = [
    el("td", "all-cell-check", boxHit(box)),
    el("td", "all-cell-name", name),
    el("td", "all-cell-type", typeName(item.item_type)),
    el("td", "all-cell-status", badge),
    el("td", "all-cell-return", formatReturnDate(item)),
    el("td", "all-cell-added", formatAddedDate(item)),
  ];
  const node = el("tr", "all-row", ...cells);
  node.dataset.id = item.id;
  node.setAttribute("aria-label", itemName(item));
  showsItem(node, item);
  node.addEventListener("mouseenter", () => (node.style.backgroundColor = HOVER_BACKGROUND));
  node.addEventListener("mouseleave", () => (node.style.backgroundColor = "transparent"));
  node.addEventListener("click", (event) => {
    // The check box's cell selects, nothing more; what the label does not
    // cover of the cell passes the click on to the box.
    const cell = event.target.closest(".all-cell-check");
    if (!cell) onOpen(node, item);
    else if (event.target === cell) box.click();
  });
  return node;
}

function openRow(node, item) {
  for (const other of node.parentElement?.children ?? []) other.style.backgroundColor = "transparent";
  node.style.backgroundColor = HOVER_BACKGROUND;
  openInspector(item);
}

function table(headBox) {
  const heading = (className, ...children) => el("th", className, ...children);
  const head = el(
    "thead",
    "",
    el(
      "tr",
      "",
      heading("all-col-check", boxHit(headBox)),
      heading("all-col-name", TEXT_COL_NAME),
      heading("all-col-type", TEXT_COL_TYPE),
      heading("all-col-status", TEXT_COL_STATUS),
      heading("all-col-return", TEXT_COL_RETURN),
      heading("all-col-added", TEXT_COL_ADDED),
    ),
  );
  const body = el("tbody", "");
  body.id = "all-table-body";
  const tableNode = el("table", "all-table", head, body);
  tableNode.setAttribute("aria-labelledby", "view-title");
  return { node: el("div", "table-container", tableNode), table: tableNode, body };
}

/** Draws the view into `all-content`. */
export async function renderAllItems() {
  const container = document.getElementById("all-content");
  if (!container) return;

  keepCaret(container);
  container.replaceChildren();
  const items = await loadSourceList(container, TEXT_READ_FAILED_LOG, TEXT_READ_FAILED);
  if (!items) {
    typingCaret = null;
    return;
  }
  store.set("items", items);

  if (items.length === 0) {
    selected.clear();
    typingCaret = null;
    container.replaceChildren(emptyLibrary());
    return;
  }

  // The top bar names the view; the header only counts.
  const header = el("div", "all-header", el("p", "page-subtitle", TEXT_COUNT_LINE(items.length)));

  const filter = el("input", "input all-filter");
  filter.type = "text";
  filter.placeholder = TEXT_FILTER_PLACEHOLDER;
  filter.setAttribute("aria-label", TEXT_FILTER_LABEL);
  filter.value = choices.query;
  filter.addEventListener("input", () => {
    choices.query = filter.value;
    drawRows();
  });
  const choose = (key) => (value) => {
    choices[key] = value;
    drawRows();
  };

  const count = el("span", "all-selection-count");
  const doneButton = button("btn btn-secondary btn-sm all-bulk-done", TEXT_MARK_DONE);
  const deleteButton = button("btn btn-danger btn-sm all-bulk-delete", TEXT_DELETE);
  const bar = el("div", "all-selection-bar", count, doneButton, deleteButton);

  const toolbar = el(
    "div",
    "all-toolbar",
    filter,
    select("all-type-select", TEXT_TYPE_LABEL, TYPE_CHOICES, choices.type, choose("type")),
    select("all-status-select", TEXT_STATUS_LABEL, STATUS_CHOICES, choices.status, choose("status")),
    select("all-sort-select", TEXT_SORT_LABEL, SORT_CHOICES, choices.sort, choose("sort")),
    bar,
  );

  const headBox = checkBox(TEXT_SELECT_SHOWN);
  const { node: tableNode, table: rowsTable, body } = table(headBox);

  let shown = [];
  const selectedRows = () => shown.filter((item) => selected.has(item.id));

  // The check boxes and the bar follow the selection; the rows' look does not.
  function showSelection() {
    const picked = selectedRows();
    headBox.checked = shown.length > 0 && picked.length === shown.length;
    headBox.indeterminate = picked.length > 0 && picked.length < shown.length;
    headBox.disabled = shown.length === 0;
    bar.hidden = picked.length === 0;
    count.textContent = progressLine ?? TEXT_SELECTED(picked.length);
    doneButton.disabled = running > 0 || !picked.some((item) => item.status !== "done");
    deleteButton.disabled = running > 0;
  }

  showBar = showSelection;

  function drawRows() {
    shown = shownItems(items);
    // Only what is on screen stays selected: an action never reaches a row
    // the user cannot see, nor one that is gone.
    const visible = new Set(shown.map((item) => item.id));
    for (const id of [...selected]) if (!visible.has(id)) selected.delete(id);
    if (shown.length === 0) {
      const cell = el("td", "all-no-match", TEXT_NO_MATCH);
      cell.colSpan = COLUMN_COUNT;
      rowsTable.windowed?.stop();
      body.replaceChildren(el("tr", "", cell));
    } else {
      // Only the rows on screen and near it are drawn; the selection holds
      // every row's id, drawn or not.
      windowList(rowsTable, {
        sections: [{ body, items: shown }],
        draw: (item) => row(item, openRow),
        name: VIEW,
        table: true,
        columns: COLUMN_COUNT,
        estimate: ROW_ESTIMATE_PX,
      });
    }
    showSelection();
  }

  // Space on a focused row ticks its box, as a click on the box does.
  body.addEventListener("keydown", (event) => {
    if (event.key !== " " || event.ctrlKey || event.altKey || event.metaKey || !event.target.matches?.(".all-row")) return;
    event.preventDefault();
    event.target.querySelector(".all-check")?.click();
  });
  body.addEventListener("change", (event) => {
    const box = event.target;
    if (!box.matches?.(".all-check") || !box.dataset.id) return;
    if (box.checked) selected.add(box.dataset.id);
    else selected.delete(box.dataset.id);
    showSelection();
  });
  headBox.addEventListener("change", () => {
    for (const item of shown) {
      if (headBox.checked) selected.add(item.id);
      else selected.delete(item.id);
    }
    for (const box of body.querySelectorAll(".all-check")) box.checked = headBox.checked;
    showSelection();
  });
  doneButton.addEventListener("click", () => {
    const running = markDone(selectedRows());
    showSelection();
    return running;
  });
  deleteButton.addEventListener("click", () => {
    const running = remove(selectedRows());
    showSelection();
    return running;
  });

  drawRows();
  // An overlapping call may have drawn meanwhile, its field in use.
  keepCaret(container);
  container.replaceChildren(header, toolbar, tableNode);
  if (typingCaret) {
    filter.focus();
    filter.setSelectionRange(...typingCaret);
    typingCaret = null;
  }
}
