// The style sheets: every theme token in both colour sets with its value,
// every var() backed by a definition, the density order the cascade relies
// on, the classes the page scripts set, and nothing fetched from outside.
// The sheets are read as text and taken apart with a small brace parser.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { JSDOM } from "jsdom";

import { declarations, parseRules, selectors, SHEETS, sheetText, stripComments } from "./support/css.js";

const WEB = new URL("../../web/", import.meta.url);
const read = (path) => readFileSync(new URL(path, WEB), "utf8");

const text = Object.fromEntries(SHEETS.map((name) => [name, sheetText(name)]));

const normal = (value) => value.replace(/\s+/g, " ").replace(/\s*,\s*/g, ",").toLowerCase();
// Parsed on first use, so that a sheet that does not parse fails its own test.
const parsed = new Map();
function rulesOf(name) {
  if (!parsed.has(name)) parsed.set(name, parseRules(text[name]));
  return parsed.get(name);
}

function block(sheet, predicate, what) {
  const found = rulesOf(sheet).filter(predicate);
  assert.equal(found.length, 1, `exactly one ${what} block in ${sheet}`);
  return declarations(found[0].body);
}

// [token, light, dark]. Text colours are dark or light enough for AA
// contrast (contrast.test.js); the bright accent is kept for what is not
// text, --accent-strong carries text and what text sits on.
const COLOUR_TOKENS = [
  ["--bg-app", "#F5F5F3", "#151513"],
  ["--bg-sidebar", "#F0F0ED", "#151513"],
  ["--bg-surface", "#FFFFFF", "#1D1D1A"],
  ["--bg-surface-hover", "#FAFAF8", "#252521"],
  ["--bg-surface-active", "#EBEBE8", "#2D2D29"],
  ["--bg-input", "#FFFFFF", "#1D1D1A"],
  ["--bg-input-focus", "#FFFFFF", "#252521"],
  ["--bg-modal", "#FFFFFF", "#1D1D1A"],
  ["--bg-overlay", "rgba(23, 23, 20, 0.4)", "rgba(0, 0, 0, 0.6)"],
  ["--bg-badge", "#EBEBE8", "#2D2D29"],
  ["--bg-toast", "#FFFFFF", "#252521"],
  ["--border-default", "#E2E2DE", "#2D2D29"],
  ["--border-subtle", "#EBEBE8", "#252521"],
  ["--border-input", "#D5D5D1", "#3C3C37"],
  ["--border-focus", "var(--accent)", "var(--accent)"],
  ["--focus-ring", "var(--accent-strong)", "var(--accent)"],
  ["--text-primary", "#171714", "#F5F4F0"],
  ["--text-secondary", "#5C5D58", "#999A94"],
  ["--text-tertiary", "#6B6C67", "#8B8C88"],
  ["--text-toast", "#171714", "#F5F4F0"],
  ["--accent", "#E85D24", "#FF7033"],
  ["--accent-strong", "#B14113", "#FF8552"],
  ["--accent-hover", "#963710", "#FF9B70"],
  ["--accent-subtle", "rgba(232, 93, 36, 0.1)", "rgba(255, 112, 51, 0.15)"],
  ["--accent-text", "#FFFFFF", "#151513"],
  ["--success", "#34c759", "#30d158"],
  ["--danger", "#CB0B00", "#FF6B61"],
  ["--danger-bg", "rgba(255, 59, 48, 0.1)", "rgba(255, 69, 58, 0.15)"],
  ["--shadow-sm", "0 2px 4px rgba(0,0,0,0.02)", "0 2px 4px rgba(0,0,0,0.3)"],
  ["--shadow-md", "0 4px 12px rgba(0,0,0,0.06)", "0 4px 12px rgba(0,0,0,0.4)"],
  ["--shadow-lg", "0 12px 32px rgba(0,0,0,0.1)", "0 12px 32px rgba(0,0,0,0.5)"],
  ["--shadow-glass", "0 16px 48px rgba(0,0,0,0.15)", "0 16px 48px rgba(0,0,0,0.6)"],
  ["--scrollbar-track", "transparent", "transparent"],
  ["--scrollbar-thumb", "#D5D5D1", "#3C3C37"],
  ["--scrollbar-thumb-hover", "#A0A09B", "#6F706C"],
];

const LAYOUT_TOKENS = {
  "--sidebar-width": "240px",
  "--sidebar-width-collapsed": "68px",
  "--spacing-row": "12px",
  "--card-padding": "16px",
};

const MAIN_TOKENS = {
  "--font-stack": "'Inter', -apple-system, BlinkMacSystemFont, 'Segoe UI', 'Roboto', 'Helvetica Neue', Arial, sans-serif",
  "--font-mono": "'SF Mono', 'Cascadia Code', 'Consolas', monospace",
  "--fs-xs": "0.75rem",
  "--fs-sm": "0.8125rem",
  "--fs-base": "0.875rem",
  "--fs-md": "1rem",
  "--fs-lg": "1.125rem",
  "--fs-xl": "1.5rem",
  "--fs-2xl": "2rem",
  "--space-1": "4px",
  "--space-2": "8px",
  "--space-3": "12px",
  "--space-4": "16px",
  "--space-5": "20px",
  "--space-6": "24px",
  "--space-8": "32px",
  "--space-10": "40px",
  "--space-12": "48px",
  "--radius-sm": "6px",
  "--radius-md": "8px",
  "--radius-lg": "12px",
  "--radius-xl": "16px",
  "--radius-full": "9999px",
  "--transition-fast": "150ms cubic-bezier(0.4, 0, 0.2, 1)",
  "--transition-normal": "250ms cubic-bezier(0.4, 0, 0.2, 1)",
  "--transition-slow": "350ms cubic-bezier(0.4, 0, 0.2, 1)",
};

const light = () =>
  block(
    "themes.css",
    (r) => !r.media && selectors(r).includes(":root") && selectors(r).includes(':root[data-theme="light"]'),
    "light",
  );
const dark = () =>
  block("themes.css", (r) => !r.media && r.selector === ':root[data-theme="dark"]', "dark");
const systemDark = () =>
  block(
    "themes.css",
    (r) => /prefers-color-scheme:\s*dark/.test(r.media) && r.selector === ':root[data-theme="system"]',
    "system (dark preference)",
  );

const customProperties = (map) => [...map.keys()].filter((name) => name.startsWith("--")).sort();

test("every sheet's braces pair up", () => {
  for (const name of SHEETS) assert.doesNotThrow(() => parseRules(text[name]), name);
});

test("the light set, on the root and on light, holds every colour token with its value", () => {
  const set = light();
  for (const [token, value] of COLOUR_TOKENS) {
    assert.ok(set.has(token), `${token} missing from the light set`);
    assert.equal(normal(set.get(token)), normal(value), token);
  }
  assert.deepEqual(customProperties(set), COLOUR_TOKENS.map(([token]) => token).sort());
});

test("the dark set holds every colour token with its value", () => {
  const set = dark();
  for (const [token, , value] of COLOUR_TOKENS) {
    assert.ok(set.has(token), `${token} missing from the dark set`);
    assert.equal(normal(set.get(token)), normal(value), token);
  }
  assert.deepEqual(customProperties(set), COLOUR_TOKENS.map(([token]) => token).sort());
});

test("system under a dark preference is exactly the dark set", () => {
  assert.deepEqual([...systemDark()].sort(), [...dark()].sort());
});

test("the layout tokens are on the root once, the same for every theme", () => {
  const holders = rulesOf("themes.css").filter((r) => customProperties(declarations(r.body)).some((t) => t in LAYOUT_TOKENS));
  assert.equal(holders.length, 1, "one block holds the layout tokens");
  assert.equal(holders[0].selector, ":root");
  assert.equal(holders[0].media, "");
  const set = declarations(holders[0].body);
  for (const [token, value] of Object.entries(LAYOUT_TOKENS)) assert.equal(set.get(token), value, token);
});

test("main.css defines the type, spacing, radius and motion tokens on the root", () => {
  const set = block("main.css", (r) => r.selector === ":root", ":root");
  for (const [token, value] of Object.entries(MAIN_TOKENS)) {
    assert.equal(normal(set.get(token) ?? "(missing)"), normal(value), token);
  }
});

// A component may keep a property of its own (a card's background, the
// timeline's label width), defined on the component's rule rather than on
// the root.
test("every var() in the sheets names a token defined on the root or by a component's rule, or gives a fallback", () => {
  const defined = new Set();
  for (const name of ["themes.css", "main.css"]) {
    for (const rule of rulesOf(name).filter((r) => r.selector.startsWith(":root"))) {
      for (const token of customProperties(declarations(rule.body))) defined.add(token);
    }
  }
  for (const rule of rulesOf("components.css")) {
    for (const token of customProperties(declarations(rule.body))) defined.add(token);
  }
  const missing = [];
  for (const name of SHEETS) {
    for (const match of stripComments(text[name]).matchAll(/var\(\s*(--[\w-]+)\s*(,)?/g)) {
      if (!match[2] && !defined.has(match[1])) missing.push(`${name}: ${match[1]}`);
    }
  }
  assert.deepEqual(missing, []);
});

test("compact rules all come before rich ones, so that rich wins where both apply", () => {
  const css = stripComments(text["components.css"]);
  const lastCompact = css.lastIndexOf('[data-density="compact"]');
  const firstRich = css.indexOf('[data-density="rich"]');
  assert.ok(lastCompact > 0 && firstRich > 0, "both densities are styled");
  assert.ok(lastCompact < firstRich, "rich follows compact");
  assert.ok(!css.includes("[data-density=comfortable]") && !css.includes('[data-density="comfortable"]'),
    "comfortable is the plain card");
});

test("every class the page scripts set has a rule", () => {
  const all = SHEETS.map((name) => stripComments(text[name])).join("\n");
  const classes = [
    // window layout
    "titlebar-button", "sidebar", "collapsed", "logo-full", "logo-icon", "nav-item", "active", "nav-label",
    "nav-section-title", "badge", "sidebar-footer", "top-command-bar", "page-title", "page-subtitle",
    "global-search-btn", "search-shortcut", "item-list-container", "item-list-container-inner", "item-group",
    "item-group-header", "home-grid", "home-main-col", "home-side-col", "detail-drawer", "open", "drawer-label",
    "empty-state", "empty-title", "empty-sub",
    // cards
    "item-card", "item-card-header", "completed", "inspector-active", "item-checkbox", "checked",
    "item-type-icon", "type-url", "item-body", "item-title", "item-subtitle", "item-meta", "item-meta-tag",
    "status-returned", "status-overdue", "item-actions", "item-action-btn", "action-done", "action-reschedule",
    "action-delete",
    // controls, sheets and messages
    "btn", "btn-primary", "btn-secondary", "btn-ghost", "btn-danger", "btn-sm", "btn-icon", "input",
    "modal-overlay", "modal", "modal-content", "modal-header", "modal-title", "schedule-options", "schedule-btn",
    "schedule-btn-custom", "custom-datetime", "schedule-note", "drop-zone", "drag-over", "toast-container",
    "toast", "toast-success", "toast-error", "toast-exit", "btn-undo", "context-menu", "context-menu-item",
    "danger", "context-menu-divider",
    // settings and the quick-capture window
    "settings-section", "settings-section-title", "setting-row", "setting-label", "setting-desc",
    "theme-option", "toggle", "about-section", "qc-container", "drag-region", "qc-input", "qc-actions", "qc-btn",
    "qc-clipboard-pill",
  ];
  const unstyled = classes.filter((name) => !new RegExp(`\\.${name}(?![\\w-])`).test(all));
  assert.deepEqual(unstyled, []);
});

test("the sheets fetch nothing: no imports, no url(), no web addresses", () => {
  for (const name of SHEETS) {
    const css = stripComments(text[name]);
    assert.doesNotMatch(css, /@import|url\(|https?:|@font-face/i, name);
  }
});

test("the icon and the word-mark are well-formed SVG that reference nothing outside", () => {
  const { window } = new JSDOM("");
  for (const name of ["icon.svg", "logo.svg"]) {
    const svg = read(`assets/${name}`);
    const doc = new window.DOMParser().parseFromString(svg, "image/svg+xml");
    assert.equal(doc.getElementsByTagName("parsererror").length, 0, `${name} parses`);
    assert.equal(doc.documentElement.localName, "svg", name);
    assert.ok(doc.documentElement.getAttribute("viewBox"), `${name} scales from its viewBox`);
    for (const element of doc.querySelectorAll("*")) {
      for (const attribute of element.attributes) {
        if (attribute.name === "xmlns") continue;
        assert.doesNotMatch(attribute.value, /https?:|url\((?!#)/, `${name}: ${element.localName} ${attribute.name}`);
      }
    }
    assert.equal(doc.querySelectorAll("image, script, foreignObject, style").length, 0, `${name} is plain shapes`);
  }
});
