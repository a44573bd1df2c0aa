// The Home dashboard: a greeting by name, what returned today, what waits in
// the inbox, what comes next, a drop target for new files, the next return
// and a way into Someday. It keeps nothing between drawings: every call
// reads the full list afresh and replaces the whole content in one step, so
// the drawing whose read completes last is the one on screen.

import { getItems } from "../api.js";
import { goToView } from "../navigation.js";
import { store } from "../store.js";
import { categorizeItem } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { getTypeIcon } from "../utils/file-utils.js";
import { ICONS } from "../utils/icons.js";
import { walkList } from "../utils/list-walk.js";
import { counted } from "../utils/wording.js";
import { drawCards, renderItemCard } from "./item-list.js";
import { pendingFromPickedFile } from "./quick-add.js";
import { showScheduleSheet } from "./schedule-sheet.js";
import { shellTakesDrag, watchShellDrags } from "./shell-drags.js";
import { returnTime } from "./timeline.js";

const TEXT_MORNING = "Good morning";
const TEXT_AFTERNOON = "Good afternoon";
const TEXT_EVENING = "Good evening";
/** The name a user goes by until they give one. */
export const TEXT_DEFAULT_NAME = "Friend";
const TEXT_ATTENTION = "Here is what needs your attention.";
const TEXT_RETURNED_TODAY = "Returned Today";
const TEXT_WAITING_INBOX = "Waiting in Inbox";
const TEXT_WAITING_FOR_YOU = "WAITING FOR YOU";
const TEXT_NOTHING_TODAY = "Nothing returned for today.";
const TEXT_COMING_UP = "COMING UP";
const TEXT_VIEW_TIMELINE = "View Full Timeline →";
const TEXT_TIMELINE_CLEAR = "Your timeline is clear.";
const TEXT_QUICK_DROP = "QUICK DROP";
const TEXT_DROP_HERE = "Drop files or links here";
const TEXT_DROP_PROMISE = "Quorvel will safely store them until you're ready to deal with them.";
const TEXT_BROWSE = "Browse Files";
const TEXT_NEXT_RETURN = "NEXT RETURN";
const TEXT_NOTHING_SCHEDULED = "Nothing scheduled";
const TEXT_SOMEDAY_OPEN = "SOMEDAY (";
const TEXT_SOMEDAY_CLOSE = ")";
const TEXT_NOTHING_SOMEDAY = "Nothing saved for someday.";
const TEXT_MORE = "+";
const TEXT_LOAD_FAILED = "Failed to load home dashboard:";
const TEXT_PICK_FAILED = "Failed to pick file:";

const VIEW = "home";
const TODAY_CARDS = 5;
const UPCOMING_CARDS = 4;
const TILE_ICONS = 3;
const SOMEDAY_ICONS = 4;
// Hours of the day (local) at which the afternoon and the evening begin.
const AFTERNOON_HOUR = 12;
const EVENING_HOUR = 17;

function greetingFor(hour) {
  if (hour < AFTERNOON_HOUR) return TEXT_MORNING;
  if (hour < EVENING_HOUR) return TEXT_AFTERNOON;
  return TEXT_EVENING;
}

function userName() {
  const name = store.get("settings")?.user_name;
  return typeof name === "string" && name !== "" ? name : TEXT_DEFAULT_NAME;
}

// By the time each item comes back (a snoozed one by its snooze, not by the
// time it was snoozed from); unreadable times go last, equal ones keep
// their source order.
function byReturnTime(a, b) {
  const time = (item) => {
    const value = Date.parse(returnTime(item));
    return Number.isNaN(value) ? Infinity : value;
  };
  const [ta, tb] = [time(a), time(b)];
  return ta === tb ? 0 : ta < tb ? -1 : 1;
}

/** The full list split by view category: upcoming earliest first, the others in source order. */
function splitItems(items) {
  const lists = { today: [], inbox: [], upcoming: [], someday: [] };
  for (const item of items) lists[categorizeItem(item)]?.push(item);
  lists.upcoming.sort(byReturnTime);
  return lists;
}

// ---- Pieces -------------------------------------------------------------------

/** The type icons of the first `limit` items, then "+N" for the rest. */
function typeIcons(items, limit) {
  const icons = items.slice(0, limit).map((item) => el("span", "home-icon-box", getTypeIcon(item.item_type, item.source_path)));
  if (items.length > limit) icons.push(el("span", "home-icon-more", `${TEXT_MORE}${items.length - limit}`));
  return icons;
}

function greeting() {
  const title = el("h1", "home-greeting-title", `${greetingFor(new Date().getHours())}, ${userName()}.`);
  return el("div", "home-greeting", title, el("p", "home-greeting-sub", TEXT_ATTENTION));
}

// `dotLook` is the class that colours the tile's dot.
function tile(label, dotLook, items) {
  const dot = el("span", `home-tile-dot ${dotLook}`);
  const text = el(
    "div",
    "home-tile-text",
    el("div", "home-tile-label", label),
    el("div", "home-tile-count", counted(items.length, "Item", "Items")),
  );
  return el("div", "home-tile", dot, text, el("div", "home-tile-icons", ...typeIcons(items, TILE_ICONS)));
}

// A list inside names itself by the group's heading.
function group(heading, headingClass, ...content) {
  const title = el("h2", `item-group-header ${headingClass}`, heading);
  const list = content.find((node) => node.walk);
  if (list) {
    title.id = `${list.id}-title`;
    list.setAttribute("aria-labelledby", title.id);
  }
  return el("section", "item-group", title, ...content);
}

function emptyBox(text, className) {
  return el("div", `home-empty ${className}`, text);
}

function cardList(id, density, items) {
  const list = drawCards(el("div", "home-card-list"), items, VIEW);
  list.id = id;
  list.dataset.density = density;
  return walkList(list, { name: id });
}

function waitingForYou(today) {
  const content = today.length
    ? cardList("home-today-list", "rich", today.slice(0, TODAY_CARDS))
    : emptyBox(TEXT_NOTHING_TODAY, "home-empty-dashed");
  return group(TEXT_WAITING_FOR_YOU, "home-heading-major", content);
}

function comingUp(upcoming) {
  if (upcoming.length === 0) {
    return group(TEXT_COMING_UP, "home-heading-major", emptyBox(TEXT_TIMELINE_CLEAR, "home-empty-solid"));
  }
  const timeline = el("button", "btn btn-ghost home-timeline-btn", TEXT_VIEW_TIMELINE);
  timeline.type = "button";
  timeline.addEventListener("click", () => goToView("upcoming"));
  return group(TEXT_COMING_UP, "home-heading-major", cardList("home-upcoming-list", "compact", upcoming.slice(0, UPCOMING_CARDS)), timeline);
}

// The zone only shows that something is over it: a drop anywhere on the
// window, here included, is taken in by the window's native drop handling.
// A drag with nothing to add (plain words) is not shown.
function watchDrags(zone) {
  watchShellDrags();
  const show = () => {
    if (shellTakesDrag()) zone.classList.add("drag-over");
  };
  const hide = (event) => {
    // Moving onto the zone's own text is not leaving it. WebKit gives drag
    // events no related target, so the point under the pointer decides.
    if (event.type === "dragleave") {
      const under = event.relatedTarget ?? document.elementFromPoint?.(event.clientX, event.clientY);
      if (zone.contains(under)) return;
    }
    zone.classList.remove("drag-over");
  };
  zone.addEventListener("dragenter", show);
  zone.addEventListener("dragover", show);
  zone.addEventListener("dragleave", hide);
  zone.addEventListener("drop", hide);
}

// A picked file waits for the schedule sheet as the quick-add dialog's does.
async function browseFiles() {
  let pending;
  try {
    pending = await pendingFromPickedFile();
  } catch (error) {
    console.error(TEXT_PICK_FAILED, error);
    return;
  }
  if (!pending) return;
  store.set("pendingItems", [pending]);
  showScheduleSheet();
}

function quickDrop() {
  const browse = el("button", "btn btn-secondary btn-sm home-browse-btn", TEXT_BROWSE);
  browse.id = "home-browse-btn";
  browse.type = "button";
  browse.addEventListener("click", () => {
    browseFiles();
  });
  const zone = el(
    "div",
    "drop-zone home-drop-zone",
    el("span", "home-drop-icon", ICONS.upload()),
    el("div", "home-drop-title", TEXT_DROP_HERE),
    el("p", "home-drop-text", TEXT_DROP_PROMISE),
    browse,
  );
  zone.id = "home-drop-zone";
  watchDrags(zone);
  return group(TEXT_QUICK_DROP, "home-heading-drop", zone);
}

function nextReturn(upcoming) {
  const box = el(
    "div",
    "home-next-return",
    upcoming.length ? renderItemCard(upcoming[0], VIEW) : el("p", "home-next-empty", TEXT_NOTHING_SCHEDULED),
  );
  box.id = "home-next-return";
  if (upcoming.length) walkList(box, { name: box.id });
  return group(TEXT_NEXT_RETURN, "home-heading-minor", box);
}

function somedayBar(someday) {
  const left = el(
    "span",
    "home-someday-icons",
    ...(someday.length ? typeIcons(someday, SOMEDAY_ICONS) : [el("span", "home-someday-empty", TEXT_NOTHING_SOMEDAY)]),
  );
  const bar = el("button", "home-someday-bar", left, el("span", "home-someday-arrow", ICONS["arrow-right"]()));
  bar.id = "home-someday-bar";
  bar.type = "button";
  bar.addEventListener("click", () => goToView("someday"));
  return group(`${TEXT_SOMEDAY_OPEN}${someday.length}${TEXT_SOMEDAY_CLOSE}`, "home-heading-minor", bar);
}

// ---- Drawing ------------------------------------------------------------------

/** Draws the dashboard into `home-dashboard-content`. */
export async function renderHomeDashboard() {
  const container = document.getElementById("home-dashboard-content");
  if (!container) return;

  let items;
  try {
    items = await getItems("all");
  } catch (error) {
    // Whatever was shown stays: a failed refresh must not blank the page.
    console.error(TEXT_LOAD_FAILED, error);
    return;
  }

  const { today, inbox, upcoming, someday } = splitItems(items);
  const summary = el(
    "div",
    "home-summary",
    tile(TEXT_RETURNED_TODAY, "home-tile-dot-accent", today),
    tile(TEXT_WAITING_INBOX, "home-tile-dot-muted", inbox),
  );
  const grid = el(
    "div",
    "home-grid",
    el("div", "home-main-col", waitingForYou(today), comingUp(upcoming)),
    el("div", "home-side-col", quickDrop(), nextReturn(upcoming), somedayBar(someday)),
  );
  container.replaceChildren(el("div", "home-header", greeting(), summary), grid);
}
