// The timeline Today and Upcoming draw their items on: a column of groups
// along a vertical rule, each group with a marker label and a dot on the
// rule, each card with its clock time to the left of the rule. Positions and
// colours live in components.css; this module only builds the nodes.

import { el } from "../utils/dom.js";

/** When an item comes back: its snooze time when set, else its scheduled time. */
export function returnTime(item) {
  return item.snoozed_until || item.scheduled_at || null;
}

// One card in its wrapper, which also holds the time label. A rich group's
// wrapper carries the density; any other gets the plain look.
function entry(item, group) {
  const wrapper = el("div", "timeline-entry");
  const label = group.time(item);
  if (label) wrapper.append(el("div", "timeline-time", label));
  wrapper.append(group.card(item));
  if (group.look === "rich") wrapper.dataset.density = "rich";
  else wrapper.classList.add("timeline-plain");
  return wrapper;
}

function drawGroup(group) {
  const node = el(
    "div",
    group.danger ? "timeline-group timeline-danger" : "timeline-group",
    el("div", "timeline-marker", group.label),
    el("div", "timeline-dot"),
    el("div", "timeline-items", ...group.items.map((item) => entry(item, group))),
  );
  node.dataset.group = group.label;
  return node;
}

/**
 * A new timeline with the given id. Each group is { label, items, look
 * ("rich" or "plain"), danger, card(item) → card node, time(item) → label
 * text or null }; groups are drawn in the order given, and one without items
 * draws nothing at all.
 */
export function renderTimeline(id, groups) {
  const timeline = el("div", "upcoming-timeline", ...groups.filter((group) => group.items.length > 0).map(drawGroup));
  timeline.id = id;
  return timeline;
}
