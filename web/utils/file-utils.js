// What kind of thing an item is, as an icon, and the short forms of its
// source that cards and lists show.
//
// Type icons are SVG nodes drawn with the helpers of icons.js, so that
// callers append them like any other node: `box.append(getTypeIcon(type,
// source))`. Each call answers a new node.

import { drawSvg, lineIcon } from "./icons.js";

const WEB_PREFIXES = ["http://", "https://"];

// Host names are judged by what they contain, so subdomains count too.
const VIDEO_SITE_DOMAINS = ["youtube.com", "youtu.be"];
const SEARCH_SITE_DOMAINS = ["google.com"];

const VIDEO_SITE_RED = "#FF0000";
const G_BLUE = "#4285F4";
const G_RED = "#EA4335";
const G_GREEN = "#34A853";
const G_YELLOW = "#FBBC05";
const WEB_GREEN = "#0F9D58";
const FOLDER_YELLOW = "#FFCA28";

const WHITE = "#FFFFFF";

/**
 * Whether a source is a web address. Only these exact, lower-case schemes
 * count: "HTTPS://..." is not one.
 */
export function isWebAddress(source) {
  return typeof source === "string" && WEB_PREFIXES.some((prefix) => source.startsWith(prefix));
}

function asText(value) {
  return typeof value === "string" ? value : "";
}

// ---- Names of types -------------------------------------------------------

// One word for each kind of item wherever the page names it; a web address
// is a "Link", as the quick-add dialog and the library's filter call it.
const TYPE_NAMES = new Map([["url", "Link"]]);

/** The word for an item type: "Link" for "url", else the type with a capital first letter. */
export function typeName(itemType) {
  if (typeof itemType !== "string" || itemType === "") return "";
  return TYPE_NAMES.get(itemType) ?? itemType[0].toUpperCase() + itemType.slice(1);
}

// ---- What capture guesses -------------------------------------------------

// The native side's guess (detect_item_type_cmd) of what a source is for,
// made again here for items stored before their category was replaced:
// Someday lists such an item by what capture would have called it. Tests
// hold the two tables together.
const VIDEO_SERVICE_DOMAINS = ["youtube.com", "youtu.be", "vimeo.com", "netflix.com", "twitch.tv"];
const READ_EXTENSIONS = new Set(["md", "pdf", "doc", "docx", "txt", "rtf", "odt", "epub"]);
const WATCH_EXTENSIONS = new Set(["mp4", "mkv", "avi", "mov", "wmv", "flv", "m4v", "webm"]);
const CONTINUE_EXTENSIONS = new Set([
  "ai", "xd", "psd", "fig", "aep", "drp", "sln", "fcpx", "blend", "sketch", "prproj", "xcodeproj", "unitypackage",
]);

/**
 * The category capture guesses for a source: "watch" for a video service or
 * a video file, "visit" for any other web address, "continue" for a folder
 * (told by the stored item type, where capture asked the file system) or a
 * work file, "read" for a document to read, "do" for the rest.
 */
export function guessCategory(source, itemType) {
  const text = asText(source);
  const lower = text.toLowerCase();
  if (VIDEO_SERVICE_DOMAINS.some((domain) => lower.includes(domain))) return "watch";
  if (WEB_PREFIXES.some((prefix) => lower.startsWith(prefix))) return "visit";
  if (itemType === "folder") return "continue";
  const name = lastPathSegment(text);
  const dot = name.lastIndexOf(".");
  const extension = dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
  if (READ_EXTENSIONS.has(extension)) return "read";
  if (WATCH_EXTENSIONS.has(extension)) return "watch";
  if (CONTINUE_EXTENSIONS.has(extension)) return "continue";
  return "do";
}

// ---- Short forms ----------------------------------------------------------

/**
 * The text from the last "." to the end, in lower case; empty when there is
 * no "." or only a leading one. The whole text is looked at, so a dot in a
 * folder name counts when the file name has none.
 */
export function getFileExtension(path) {
  const text = asText(path);
  const dot = text.lastIndexOf(".");
  return dot > 0 ? text.slice(dot).toLowerCase() : "";
}

/** The text after a path's last slash or backslash; empty when the path ends with one. */
export function lastPathSegment(path) {
  return path.slice(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);
}

/** A web address's host name, or a path's last segment (the whole path when that is empty). */
export function getSourceDisplay(source) {
  const text = asText(source);
  if (!text) return "";
  if (isWebAddress(text)) {
    try {
      return new URL(text).hostname;
    } catch {
      return text;
    }
  }
  return lastPathSegment(text) || text;
}

// ---- Outline type icons ----------------------------------------------------

const PAGE = ["path", { d: "M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" }];
const PAGE_FOLD = ["path", { d: "M14 3v5h5" }];

const TYPE_ICONS = new Map([
  ["task", [["rect", { x: 3, y: 3, width: 18, height: 18, rx: 3 }], ["path", { d: "M8 12.5l3 3 5-6" }]]],
  ["file", [PAGE, PAGE_FOLD]],
  [
    "url",
    [
      ["path", { d: "M10 13.5a4.5 4.5 0 0 0 6.4.4l2.8-2.8a4.5 4.5 0 0 0-6.4-6.4l-1.5 1.5" }],
      ["path", { d: "M14 10.5a4.5 4.5 0 0 0-6.4-.4l-2.8 2.8a4.5 4.5 0 0 0 6.4 6.4l1.5-1.5" }],
    ],
  ],
  [
    "image",
    [
      ["rect", { x: 3, y: 3, width: 18, height: 18, rx: 2 }],
      ["circle", { cx: 8.5, cy: 8.5, r: 1.5 }],
      ["path", { d: "M21 15l-5-5L5 21" }],
    ],
  ],
  ["video", [["rect", { x: 2, y: 6, width: 14, height: 12, rx: 2 }], ["path", { d: "M16 10.5l6-3.5v10l-6-3.5z" }]]],
  ["document", [PAGE, PAGE_FOLD, ["path", { d: "M9 13h6" }], ["path", { d: "M9 17h6" }]]],
  [
    "note",
    [
      ["rect", { x: 4, y: 3, width: 16, height: 18, rx: 2 }],
      ["path", { d: "M8 9h8" }],
      ["path", { d: "M8 13h5" }],
    ],
  ],
]);

function outlineTypeIcon(itemType) {
  const name = TYPE_ICONS.has(itemType) ? itemType : "file";
  return lineIcon(name, TYPE_ICONS.get(name));
}

// ---- Tiles ------------------------------------------------------------------

// Filled drawings on the 24-unit grid: each brings its own colours.
const FILLED = { viewBox: "0 0 24 24", "aria-hidden": "true" };

const TILE = (colour) => ["rect", { width: 24, height: 24, rx: 4, fill: colour }];

const HEAVY_SANS = { "font-family": "Arial, Helvetica, sans-serif", "font-weight": 800, "text-anchor": "middle" };

function letterMark(letters, colour) {
  const size = letters.length > 1 ? 11 : 14;
  return [["text", { ...HEAVY_SANS, x: 12, y: 12, "dominant-baseline": "central", "font-size": size, fill: colour }, letters]];
}

// A white swoosh above the letters.
function pdfMark(letters) {
  return [
    ["path", { d: "M7 10c2-4 8-4 10 0", fill: "none", stroke: WHITE, "stroke-width": 2, "stroke-linecap": "round" }],
    ["text", { ...HEAVY_SANS, x: 12, y: 18.5, "font-size": 7, fill: WHITE }, letters],
  ];
}

const PICTURE_MARK = [
  ["circle", { cx: 8, cy: 8, r: 2.25, fill: WHITE }],
  ["path", { d: "M3.5 19l5.5-7 3.5 4.5 2.5-3 5.5 5.5z", fill: WHITE }],
];

const PLAY_MARK = [["path", { d: "M9.5 7.5v9l7.5-4.5z", fill: WHITE }]];

// Extensions, tile colour, mark.
const EXTENSION_TILES = [
  [[".psd"], "#001E36", letterMark("Ps", "#31A8FF")],
  [[".ai"], "#330000", letterMark("Ai", "#FF9A00")],
  [[".ae"], "#00005B", letterMark("Ae", "#9999FF")],
  [[".pr"], "#2B0054", letterMark("Pr", "#EA77FF")],
  [[".pdf"], "#F40F02", pdfMark("PDF")],
  [[".docx", ".doc"], "#185ABD", letterMark("W", "#FFFFFF")],
  [[".xlsx", ".xls"], "#107C41", letterMark("X", "#FFFFFF")],
  [[".pptx", ".ppt"], "#C13B1B", letterMark("P", "#FFFFFF")],
  [[".png", ".jpg", ".jpeg", ".gif", ".webp"], "#0078D7", PICTURE_MARK],
  [[".mp4", ".mkv", ".avi", ".mov"], "#8B3DFF", PLAY_MARK],
];

const TILE_BY_EXTENSION = new Map(
  EXTENSION_TILES.flatMap(([extensions, colour, mark]) =>
    extensions.map((extension) => [extension, { name: extensions[0].slice(1), colour, mark }]),
  ),
);

function tileIcon(name, colour, mark) {
  return drawSvg(name, FILLED, [TILE(colour), ...mark]);
}

function videoSiteIcon() {
  return tileIcon("youtube", VIDEO_SITE_RED, PLAY_MARK);
}

// Four arcs of one ring, with the bar of the G.
function searchSiteIcon() {
  const arc = (d, colour) => ["path", { d, fill: "none", stroke: colour, "stroke-width": 2.6 }];
  return drawSvg("google", FILLED, [
    ["circle", { cx: 12, cy: 12, r: 12, fill: WHITE }],
    arc("M16.6 7.4A6.5 6.5 0 0 0 7.4 7.4", G_RED),
    arc("M7.4 7.4A6.5 6.5 0 0 0 7.4 16.6", G_YELLOW),
    arc("M7.4 16.6A6.5 6.5 0 0 0 16.6 16.6", G_GREEN),
    arc("M16.6 16.6A6.5 6.5 0 0 0 18.5 12H12", G_BLUE),
  ]);
}

function webIcon() {
  return drawSvg("web", FILLED, [
    TILE(WEB_GREEN),
    ["circle", { cx: 12, cy: 12, r: 7, fill: WHITE }],
    ["circle", { cx: 12, cy: 12, r: 3.5, fill: WEB_GREEN }],
  ]);
}

function folderIcon() {
  return drawSvg("folder", FILLED, [
    ["path", { d: "M2 6.5A2.5 2.5 0 0 1 4.5 4h4.6l2.2 2.5h8.2A2.5 2.5 0 0 1 22 9v9.5a2.5 2.5 0 0 1-2.5 2.5h-15A2.5 2.5 0 0 1 2 18.5z", fill: FOLDER_YELLOW }],
  ]);
}

function hostIcon(host) {
  if (VIDEO_SITE_DOMAINS.some((domain) => host.includes(domain))) return videoSiteIcon();
  if (SEARCH_SITE_DOMAINS.some((domain) => host.includes(domain))) return searchSiteIcon();
  return webIcon();
}

/**
 * The icon for an item: a web address by its host, any other source by its
 * extension, then a folder, then the outline of the item's type (a type
 * without one of its own gets the file's).
 */
export function getTypeIcon(itemType, source) {
  const text = asText(source);
  if (text && isWebAddress(text)) {
    let host = null;
    try {
      host = new URL(text).hostname;
    } catch {
      // An address that does not parse is judged by the item's type alone.
    }
    if (host !== null) return hostIcon(host);
  } else if (text) {
    const tile = TILE_BY_EXTENSION.get(getFileExtension(text));
    if (tile) return tileIcon(tile.name, tile.colour, tile.mark);
  }
  if (itemType === "folder") return folderIcon();
  return outlineTypeIcon(itemType);
}
