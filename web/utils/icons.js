// The page's drawn icons. Icons are built as SVG nodes rather than markup
// text, so that callers append them like any other node; each call answers a
// new node, marked with its name in `data-icon`.
//
// Line icons share one look: a drawing on the 24-unit grid, stroked 2 wide
// in the current text colour, so that they take the colour of their button.
// The type icons of items (tiles and outlines) are built in file-utils from
// the same pieces.

const SVG_NS = "http://www.w3.org/2000/svg";

/**
 * An SVG icon named `name`: the root gets `rootAttributes`, then one child
 * per shape. A shape is [tag, attributes] or [tag, attributes, text].
 */
export function drawSvg(name, rootAttributes, shapes) {
  const svg = document.createElementNS(SVG_NS, "svg");
  for (const [key, value] of Object.entries(rootAttributes)) svg.setAttribute(key, String(value));
  svg.setAttribute("data-icon", name);
  for (const [tag, attributes, text] of shapes) {
    const node = document.createElementNS(SVG_NS, tag);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
    if (text) node.textContent = text;
    svg.append(node);
  }
  return svg;
}

const LINE_DRAWING = {
  viewBox: "0 0 24 24",
  fill: "none",
  stroke: "currentColor",
  "stroke-width": 2,
  "stroke-linecap": "round",
  "stroke-linejoin": "round",
  "aria-hidden": "true",
};

/** A line drawing of `shapes` (as for drawSvg) in the common line look. */
export function lineIcon(name, shapes) {
  return drawSvg(name, LINE_DRAWING, shapes);
}

const CALENDAR = [
  ["rect", { x: 3, y: 4, width: 18, height: 17, rx: 2 }],
  ["path", { d: "M16 2v4M8 2v4M3 10h18" }],
];

// Each entry's key is also the name the icon is marked with.
const LINE_ICONS = {
  // The item actions: card buttons and context-menu entries.
  open: [["path", { d: "M18 13.5V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h5.5" }], ["path", { d: "M15 3h6v6" }], ["path", { d: "M10 14L21 3" }]],
  done: [["path", { d: "M20 6L9 17l-5-5" }]],
  snooze: [["circle", { cx: 12, cy: 12, r: 9 }], ["path", { d: "M12 7v5l3 2" }]],
  reschedule: [...CALENDAR, ["path", { d: "M11 13.5l2.5 2.5-2.5 2.5" }]],
  delete: [
    ["path", { d: "M3 6h18" }],
    ["path", { d: "M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6" }],
    ["path", { d: "M9 6V4a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2" }],
    ["path", { d: "M10 11v6M14 11v6" }],
  ],
  restore: [["path", { d: "M3 12a9 9 0 1 0 2.6-6.4L3 8" }], ["path", { d: "M3 3v5h5" }]],
  check: [["path", { d: "M20 6L9 17l-5-5" }]],
  // The text fields' menu.
  cut: [
    ["circle", { cx: 6, cy: 18, r: 3 }],
    ["circle", { cx: 6, cy: 6, r: 3 }],
    ["path", { d: "M8.1 8.1L20 20M8.1 15.9L20 4" }],
  ],
  copy: [
    ["rect", { x: 9, y: 9, width: 12, height: 12, rx: 2 }],
    ["path", { d: "M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1" }],
  ],
  paste: [
    ["rect", { x: 6, y: 4, width: 12, height: 17, rx: 2 }],
    ["path", { d: "M9 4V3a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v1" }],
  ],
  // The frame and Home.
  person: [
    ["circle", { cx: 12, cy: 8, r: 4 }],
    ["path", { d: "M4 21a8 8 0 0 1 16 0" }],
  ],
  upload: [
    ["path", { d: "M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" }],
    ["path", { d: "M17 8l-5-5-5 5" }],
    ["path", { d: "M12 3v12" }],
  ],
  "arrow-right": [
    ["path", { d: "M5 12h14" }],
    ["path", { d: "M13 6l6 6-6 6" }],
  ],
  drop: [
    ["path", { d: "M12 3v12" }],
    ["path", { d: "M7 10l5 5 5-5" }],
    ["path", { d: "M5 21h14" }],
  ],
  // The views' empty states.
  "inbox-empty": [
    ["path", { d: "M22 13h-6l-2 3h-4l-2-3H2" }],
    ["path", { d: "M5.5 6.1L2 13v6a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2v-6l-3.5-6.9" }],
    ["path", { d: "M12 2v9M8.5 5.5L12 2l3.5 3.5" }],
  ],
  "someday-empty": [["path", { d: "M12 2v20M17 5H9.5a3.5 3.5 0 0 0 0 7h5a3.5 3.5 0 0 1 0 7H6" }]],
  "upcoming-empty": [...CALENDAR, ["circle", { cx: 12, cy: 15.5, r: 2, fill: "currentColor" }]],
  "library-empty": [
    ["rect", { x: 3, y: 3, width: 7, height: 7, rx: 1 }],
    ["rect", { x: 14, y: 3, width: 7, height: 7, rx: 1 }],
    ["rect", { x: 3, y: 14, width: 7, height: 7, rx: 1 }],
    ["rect", { x: 14, y: 14, width: 7, height: 7, rx: 1 }],
  ],
};

/** The named line icons, each a function that draws a new node. */
export const ICONS = Object.freeze(
  Object.fromEntries(Object.entries(LINE_ICONS).map(([name, shapes]) => [name, () => lineIcon(name, shapes)])),
);
