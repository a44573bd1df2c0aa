// The timeline Today and Upcoming draw their items on: a column of groups
// along a vertical rule, each group with a marker label and a dot on the
// rule, each card with its time to the left of the rule. Positions and
// colours live in components.css; this module builds the nodes and, once
// they are laid out, widens the time column to its longest label.

import { formatDayOf, formatTime } from "../utils/date-utils.js";
import { el } from "../utils/dom.js";
import { windowList } from "../utils/windowed-list.js";

/** When an item comes back: its snooze time when set, else its scheduled time. */
export function returnTime(item) {
  return item.snoozed_until || item.scheduled_at || null;
}

// The narrowest the time column gets, and the clock times that are the
// widest in some locale's wording (two-digit hours, the longer day periods).
const MIN_LABEL_PX = 50;
const WIDE_CLOCKS = [0, 10, 12, 20, 22, 23].map((hour) => new Date(2000, 0, 1, hour, 58));

/**
 * The label beside a card: the clock time, under the day it falls on when
 * that is not today, so that a time of another day never passes for one of
 * today.
 */
function timeLabel(moment) {
  const label = el("div", "timeline-time");
  const day = formatDayOf(moment);
  if (day) label.append(el("span", "timeline-day", day));
  label.append(el("span", "timeline-clock", formatTime(moment)));
  return label;
}

// One card in its wrapper, which also holds the time label. A rich group's
// wrapper carries the density; any other gets the plain look.
function entry(item, group) {
  const wrapper = el("div", "timeline-entry");
  const moment = group.time(item);
  if (moment) wrapper.append(timeLabel(moment));
  wrapper.append(group.card(item));
  if (group.look === "rich") wrapper.dataset.density = "rich";
  else wrapper.classList.add("timeline-plain");
  return wrapper;
}

// A group's frame, with the element its entries go in.
function drawGroup(group, headingId) {
  const marker = el("div", "timeline-marker", group.label);
  marker.id = headingId;
  const body = el("div", "timeline-items");
  const node = el("div", group.danger ? "timeline-group timeline-danger" : "timeline-group", marker, el("div", "timeline-dot"), body);
  node.dataset.group = group.label;
  // A group of the one list the timeline is, named by its marker.
  node.setAttribute("role", "group");
  node.setAttribute("aria-labelledby", headingId);
  return { node, body, items: group.items, group };
}

/**
 * A new timeline with the given id. Each group is { label, items, look
 * ("rich" or "plain"), danger, card(item) → card node, time(item) → the
 * moment its label shows, or null for none }; groups are drawn in the order
 * given, and one without items draws nothing at all.
 */
export function renderTimeline(id, groups) {
  const parts = groups.filter((group) => group.items.length > 0).map((group, index) => drawGroup(group, `${id}-group-${index}`));
  const timeline = el("div", "upcoming-timeline", ...parts.map((part) => part.node));
  timeline.id = id;
  // The days the labels name, drawn or not, for the column's width.
  const days = new Set();
  for (const part of parts) {
    for (const item of part.items) {
      const moment = part.group.time(item);
      const day = moment ? formatDayOf(moment) : null;
      if (day) days.add(day);
    }
  }
  timeline.dayLabels = [...days];
  // One list across the groups, walked from the first card to the last;
  // each entry is drawn with its group's card and look.
  const groupOf = (index) => {
    let at = index;
    for (const part of parts) {
      if (at < part.items.length) return part.group;
      at -= part.items.length;
    }
    return parts.at(-1).group;
  };
  windowList(timeline, {
    sections: parts,
    draw: (item, index) => entry(item, groupOf(index)),
    itemOf: (node) => node.querySelector(".item-card"),
    name: id,
    labelledBy: "view-title",
  });
  return timeline;
}

/**
 * Widens the placed timeline's time column to its longest label, and at
 * least to the locale's widest clock time, so that no label runs out of its
 * box and the column keeps its width from view to view.
 */
export function fitTimeLabels(timeline) {
  // The cards not drawn have labels too: their days are measured as well.
  const days = (timeline.dayLabels ?? []).map((day) => el("div", "timeline-time timeline-probe", el("span", "timeline-day", day)));
  const probes = [...WIDE_CLOCKS.map((moment) => el("div", "timeline-time timeline-probe", formatTime(moment))), ...days];
  timeline.append(...probes);
  let widest = MIN_LABEL_PX;
  for (const label of timeline.querySelectorAll(".timeline-time")) {
    for (const line of label.children.length > 0 ? label.children : [label]) {
      widest = Math.max(widest, Math.ceil(line.scrollWidth));
    }
  }
  for (const probe of probes) probe.remove();
  timeline.style.setProperty("--timeline-label", `${widest}px`);
}
