// Type icons, short sources and extensions, as tables. Icons are checked by
// what they draw: tile colour, letters and their colour, or the outline
// drawing of a type.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { installPage } from "./support/page.js";

let getTypeIcon;
let getSourceDisplay;
let getFileExtension;

before(async () => {
  await installPage();
  ({ getTypeIcon, getSourceDisplay, getFileExtension } = await import("../../web/utils/file-utils.js"));
});

// extension, tile colour, letters (null for a picture), letter colour
const EXTENSION_ROWS = [
  [".psd", "#001E36", "Ps", "#31A8FF"],
  [".ai", "#330000", "Ai", "#FF9A00"],
  [".ae", "#00005B", "Ae", "#9999FF"],
  [".pr", "#2B0054", "Pr", "#EA77FF"],
  [".pdf", "#F40F02", "PDF", "#FFFFFF"],
  [".docx", "#185ABD", "W", "#FFFFFF"],
  [".doc", "#185ABD", "W", "#FFFFFF"],
  [".xlsx", "#107C41", "X", "#FFFFFF"],
  [".xls", "#107C41", "X", "#FFFFFF"],
  [".pptx", "#C13B1B", "P", "#FFFFFF"],
  [".ppt", "#C13B1B", "P", "#FFFFFF"],
  [".png", "#0078D7", null, null],
  [".jpg", "#0078D7", null, null],
  [".jpeg", "#0078D7", null, null],
  [".gif", "#0078D7", null, null],
  [".webp", "#0078D7", null, null],
  [".mp4", "#8B3DFF", null, null],
  [".mkv", "#8B3DFF", null, null],
  [".avi", "#8B3DFF", null, null],
  [".mov", "#8B3DFF", null, null],
];

const VIDEO_SITE_RED = "#FF0000";
const G_BLUE = "#4285F4";
const G_RED = "#EA4335";
const G_GREEN = "#34A853";
const G_YELLOW = "#FBBC05";
const WEB_GREEN = "#0F9D58";
const FOLDER_YELLOW = "#FFCA28";

const WHITE = "#FFFFFF";

function tileColour(svg) {
  return svg.querySelector("rect")?.getAttribute("fill") ?? null;
}

function painted(svg) {
  const colours = new Set();
  for (const node of svg.querySelectorAll("*")) {
    for (const name of ["fill", "stroke"]) {
      const value = node.getAttribute(name);
      if (value && value !== "none") colours.add(value.toUpperCase());
    }
  }
  return colours;
}

function isLineDrawing(svg) {
  return (
    svg.getAttribute("viewBox") === "0 0 24 24" &&
    svg.getAttribute("stroke") === "currentColor" &&
    svg.getAttribute("stroke-width") === "2" &&
    svg.getAttribute("fill") === "none"
  );
}

describe("getFileExtension", () => {
  const rows = [
    ["report.PDF", ".pdf"],
    ["C:\\Work\\plan.PSD", ".psd"],
    ["archive.tar.gz", ".gz"],
    ["D:\\Archive.old\\notes", ".old\\notes"],
    [".bashrc", ""],
    ["README", ""],
    ["", ""],
    [null, ""],
  ];
  for (const [path, expected] of rows) {
    test(`${JSON.stringify(path)} gives ${JSON.stringify(expected)}`, () => {
      assert.equal(getFileExtension(path), expected);
    });
  }
});

describe("getSourceDisplay", () => {
  const rows = [
    ["", ""],
    [null, ""],
    [undefined, ""],
    ["https://youtu.be/abc123", "youtu.be"],
    ["http://example.com:8080/a/b?c=d", "example.com"],
    ["https://bad host/page", "https://bad host/page"],
    ["C:\\Docs\\Report.pdf", "Report.pdf"],
    ["/home/ana/notes/todo.txt", "todo.txt"],
    ["C:\\Docs/mixed\\plan.txt", "plan.txt"],
    ["C:\\Docs\\", "C:\\Docs\\"],
    ["/home/ana/", "/home/ana/"],
    ["Buy milk", "Buy milk"],
  ];
  for (const [source, expected] of rows) {
    test(`${JSON.stringify(source)} gives ${JSON.stringify(expected)}`, () => {
      assert.equal(getSourceDisplay(source), expected);
    });
  }
});

describe("getTypeIcon", () => {
  test("each extension gets its tile, whatever the case of the name", () => {
    for (const [extension, tile, letters, letterColour] of EXTENSION_ROWS) {
      for (const source of [`C:\\Files\\sample${extension}`, `/home/ana/SAMPLE${extension.toUpperCase()}`]) {
        const svg = getTypeIcon("file", source);
        assert.equal(tileColour(svg), tile, source);
        const rect = svg.querySelector("rect");
        assert.deepEqual([rect.getAttribute("width"), rect.getAttribute("height"), rect.getAttribute("rx")], ["24", "24", "4"], source);
        const text = svg.querySelector("text");
        if (letters === null) {
          assert.equal(text, null, source);
          assert.ok(painted(svg).has(WHITE), `${source} has a white mark`);
        } else {
          assert.equal(text.textContent, letters, source);
          assert.equal(text.getAttribute("fill").toUpperCase(), letterColour, source);
        }
      }
    }
  });

  // type, source, expected icon
  const WEB_ROWS = [
    ["url", "https://www.youtube.com/watch?v=abc", "youtube"],
    ["video", "https://youtu.be/abc", "youtube"],
    ["url", "https://music.youtube.com/playlist", "youtube"],
    ["url", "https://www.google.com/search?q=later", "google"],
    ["document", "https://docs.google.com/document/d/1", "google"],
    ["url", "https://example.org/paper.pdf", "web"],
    ["url", "http://localhost:3000/", "web"],
  ];
  for (const [type, source, expected] of WEB_ROWS) {
    test(`${source} (${type}) gets the ${expected} icon`, () => {
      const svg = getTypeIcon(type, source);
      assert.equal(svg.getAttribute("data-icon"), expected);
      const colours = painted(svg);
      if (expected === "youtube") {
        assert.equal(tileColour(svg), VIDEO_SITE_RED);
        assert.ok(colours.has(WHITE));
      } else if (expected === "google") {
        for (const colour of [G_BLUE, G_RED, G_GREEN, G_YELLOW, WHITE]) assert.ok(colours.has(colour), colour);
      } else {
        assert.equal(tileColour(svg), WEB_GREEN);
        assert.ok(colours.has(WHITE));
      }
    });
  }

  // type, source, expected icon: what is left once no address or extension matched
  const FALLBACK_ROWS = [
    ["file", "https://bad host/report.pdf", "file"],
    ["folder", "https://bad host/", "folder"],
    ["folder", "/home/ana/Projects", "folder"],
    ["folder", "/home/ana/holiday.png", "png"],
    ["file", "D:\\Archive.old\\notes", "file"],
    ["task", "", "task"],
    ["url", null, "url"],
    ["image", "/home/ana/scan.tiff", "image"],
    ["video", "", "video"],
    ["document", "/home/ana/letter.odt", "document"],
    ["note", "", "note"],
    ["stack", "", "file"],
    ["constructor", "", "file"],
  ];
  for (const [type, source, expected] of FALLBACK_ROWS) {
    test(`${JSON.stringify(source)} (${type}) gets the ${expected} icon`, () => {
      const svg = getTypeIcon(type, source);
      assert.equal(svg.getAttribute("data-icon"), expected);
      if (expected === "folder") assert.ok(painted(svg).has(FOLDER_YELLOW));
      else if (expected !== "png") assert.ok(isLineDrawing(svg), "an outline drawn in the text colour");
    });
  }

  test("every type has a drawing of its own, and each call gives a new node", () => {
    const types = ["task", "file", "url", "image", "video", "document", "note"];
    const drawings = types.map((type) => getTypeIcon(type, "").innerHTML);
    assert.equal(new Set(drawings).size, types.length);
    assert.notEqual(getTypeIcon("task", ""), getTypeIcon("task", ""));
  });
});
