// Sample items for working on the page without the native side. Only the
// bridge reads the switch; while it is false nothing here is ever shown.
//
// When it is on, the samples stand in for the native side, so they are
// selected and ordered by the native view rules (all, inbox, today,
// upcoming, someday, done) rather than by the page's categories, and
// counted as the native side counts them: by the page's categories.

import { categorizeItem } from "./date-utils.js";

export const USE_MOCK_DATA = false;

export const MOCK_DELAY_MS = 50;

const HOUR_MS = 3_600_000;
const DAY_MS = 24 * HOUR_MS;

const FIELDS = [
  "id",
  "title",
  "item_type",
  "source_path",
  "note",
  "category",
  "priority",
  "status",
  "scheduled_at",
  "reminder_fired",
  "snoozed_until",
  "completed_at",
  "created_at",
  "updated_at",
  "file_name",
  "file_extension",
  "file_size",
  "tags",
];

function sample(fields) {
  const item = {};
  for (const field of FIELDS) item[field] = field in fields ? fields[field] : null;
  return item;
}

function localDayAt(now, days, hour) {
  const date = new Date(now.getTime());
  date.setDate(date.getDate() + days);
  date.setHours(hour, 0, 0, 0);
  return date.toISOString();
}

/** The sample items, with times placed around `now` so that every view has some. */
export function sampleItems(now = new Date()) {
  const ago = (ms) => new Date(now.getTime() - ms).toISOString();
  const common = { priority: 0, reminder_fired: false };
  return [
    sample({
      ...common,
      id: "5b7c0d1e-2f3a-4b5c-8d6e-7f8091a2b3c4",
      title: "Quarterly report.pdf",
      item_type: "document",
      source_path: "/home/user/Documents/Quarterly report.pdf",
      category: "read",
      status: "scheduled",
      scheduled_at: localDayAt(now, 0, 18),
      created_at: ago(3 * DAY_MS),
      updated_at: ago(3 * DAY_MS),
      file_name: "Quarterly report.pdf",
      file_extension: ".pdf",
      file_size: 482_113,
    }),
    sample({
      ...common,
      id: "0e1f2a3b-4c5d-4e6f-9a0b-1c2d3e4f5a6b",
      title: "Renew the passport",
      status: "scheduled",
      category: "do",
      item_type: "task",
      scheduled_at: ago(2 * DAY_MS),
      created_at: ago(9 * DAY_MS),
      updated_at: ago(9 * DAY_MS),
    }),
    sample({
      ...common,
      id: "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
      title: "https://example.com/talks/keynote",
      item_type: "video",
      source_path: "https://example.com/talks/keynote",
      category: "watch",
      status: "scheduled",
      scheduled_at: localDayAt(now, 1, 9),
      created_at: ago(HOUR_MS),
      updated_at: ago(HOUR_MS),
    }),
    sample({
      ...common,
      id: "c3d4e5f6-a7b8-4c9d-ae0f-1a2b3c4d5e6f",
      title: "Holiday photos",
      item_type: "folder",
      source_path: "/home/user/Pictures/Holiday",
      category: "files",
      status: "scheduled",
      scheduled_at: localDayAt(now, 5, 10),
      created_at: ago(2 * DAY_MS),
      updated_at: ago(2 * DAY_MS),
      file_name: "Holiday",
    }),
    sample({
      ...common,
      id: "d4e5f6a7-b8c9-4d0e-9f1a-2b3c4d5e6f7a",
      title: "Plan the garden",
      item_type: "note",
      note: "Beds along the fence; ask about soil.",
      category: "do",
      status: "scheduled",
      scheduled_at: localDayAt(now, 20, 9),
      created_at: ago(6 * DAY_MS),
      updated_at: ago(6 * DAY_MS),
    }),
    sample({
      ...common,
      id: "e5f6a7b8-c9d0-4e1f-8a2b-3c4d5e6f7a8b",
      title: "https://example.org/articles/slow-software",
      item_type: "url",
      source_path: "https://example.org/articles/slow-software",
      category: "read",
      status: "inbox",
      created_at: ago(30 * 60_000),
      updated_at: ago(30 * 60_000),
    }),
    sample({
      ...common,
      id: "f6a7b8c9-d0e1-4f2a-9b3c-4d5e6f7a8b9c",
      title: "Call the plumber",
      item_type: "task",
      category: "do",
      status: "inbox",
      created_at: ago(5 * HOUR_MS),
      updated_at: ago(5 * HOUR_MS),
    }),
    sample({
      ...common,
      id: "a7b8c9d0-e1f2-4a3b-8c4d-5e6f7a8b9c0d",
      title: "Learn to sail",
      item_type: "task",
      category: "someday",
      status: "inbox",
      created_at: ago(12 * DAY_MS),
      updated_at: ago(12 * DAY_MS),
    }),
    sample({
      ...common,
      id: "b8c9d0e1-f2a3-4b4c-9d5e-6f7a8b9c0d1e",
      title: "Invoice 2291.pdf",
      item_type: "document",
      source_path: "/home/user/Downloads/Invoice 2291.pdf",
      category: "do",
      status: "done",
      scheduled_at: ago(DAY_MS),
      completed_at: ago(20 * HOUR_MS),
      created_at: ago(4 * DAY_MS),
      updated_at: ago(20 * HOUR_MS),
      file_name: "Invoice 2291.pdf",
      file_extension: ".pdf",
      file_size: 91_204,
    }),
    sample({
      ...common,
      id: "c9d0e1f2-a3b4-4c5d-8e6f-7a8b9c0d1e2f",
      title: "Old draft",
      item_type: "note",
      category: "do",
      status: "deleted",
      created_at: ago(15 * DAY_MS),
      updated_at: ago(DAY_MS),
    }),
  ];
}

// ---- The native view rules, over the samples -----------------------------

const instant = (text) => (text ? Date.parse(text) : NaN);

// Stored time texts sort as text, with nulls first in ascending order.
function byText(field, direction) {
  return (a, b) => {
    const x = a[field] ?? "";
    const y = b[field] ?? "";
    return direction * (x < y ? -1 : x > y ? 1 : 0);
  };
}

const CATEGORIES = new Set(["inbox", "today", "upcoming", "someday"]);

function keepOf(view, now) {
  if (view === "all") return (item) => item.status !== "deleted";
  if (view === "done") return (item) => item.status === "done";
  if (view === "done_today") {
    const today = new Date(now.getTime()).toDateString();
    return (item) =>
      item.status === "done" && !Number.isNaN(instant(item.completed_at)) && new Date(item.completed_at).toDateString() === today;
  }
  if (CATEGORIES.has(view)) return (item) => item.status !== "deleted" && categorizeItem(item) === view;
  return null;
}

// Each view's own order unless another is asked for; equal places in the
// full list's order (last changed first).
function orderOf(view, order, now) {
  const changed = byText("updated_at", -1);
  const own = { inbox: "created", today: "return", upcoming: "return", done: "created" };
  const chosen = order ?? own[view] ?? "changed";
  if (view === "done_today" && order === null) return (a, b) => instant(b.completed_at) - instant(a.completed_at);
  if (chosen === "return") {
    const back = (item) => instant(item.snoozed_until || item.scheduled_at);
    return (a, b) => back(a) - back(b) || changed(a, b);
  }
  if (chosen === "created") return (a, b) => instant(b.created_at) - instant(a.created_at) || changed(a, b);
  if (chosen === "waiting") {
    // Added more than a day before now first (no time at all among them, last), then the rest.
    const recent = (item) => Number(now.getTime() - instant(item.created_at) <= DAY_MS);
    const created = (item) => (Number.isFinite(instant(item.created_at)) ? instant(item.created_at) : -Infinity);
    return (a, b) => recent(a) - recent(b) || created(b) - created(a) || changed(a, b);
  }
  return changed;
}

/**
 * One native view's answer over `items`, by the native side's rules: "all",
 * "done", "done_today" or a sidebar category (the items the counts count in
 * it), in the view's own order or, with `order`, by return time ("return")
 * or last change ("changed") or as the Inbox shows them ("waiting": added over
 * a day before `now` first), at most `limit` of them.
 * Undefined for a view the native side does not know.
 */
export function viewAnswer(items, { view, limit = null, order = null }, now = new Date()) {
  const keep = keepOf(view, now);
  if (!keep) return undefined;
  const kept = items.filter(keep).sort(orderOf(view, order, now));
  return limit === null ? kept : kept.slice(0, limit);
}

/**
 * The samples of one native view name, answered after a short delay as a
 * native call would be. Rejects like the native side for unknown names.
 */
export function mockGetItems(view, options = {}) {
  return new Promise((resolve, reject) => {
    setTimeout(() => {
      const answer = viewAnswer(sampleItems(new Date()), { view, ...options });
      if (answer === undefined) reject(`Unknown view: ${view}`);
      else resolve(answer);
    }, MOCK_DELAY_MS);
  });
}

/**
 * The five counts of the samples, as the native side counts them: each item
 * in the one category the page puts it in, done items as "done".
 */
export function mockViewCounts() {
  return countsOf(sampleItems(new Date()));
}

/** The five counts of `items`, as the native side counts them. */
export function countsOf(items) {
  const counts = { inbox: 0, today: 0, upcoming: 0, someday: 0, done: 0 };
  for (const item of items) {
    if (item.status === "deleted") continue;
    const category = categorizeItem(item);
    counts[category === "history" ? "done" : category] += 1;
  }
  return counts;
}
