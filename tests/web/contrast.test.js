// Contrast of text, computed from the style sheets: every colour that text
// is drawn in, on every surface it is drawn on, in both themes, meets WCAG
// AA for normal-size text (4.5:1).
//
// Where text sits is read from the rules: a rule that gives text a colour
// and a background is that pair; a rule that gives only a colour may sit on
// any of the page's grounds (the window, the sidebar, cards, fields, sheets,
// toasts); a rule that puts text on any other surface (a badge, the accent,
// a tint) says the text's colour in the same rule, so that the pair is
// checked. Translucent surfaces are laid over each ground first.
import assert from "node:assert/strict";
import { test } from "node:test";

import { declarations, parseRules, SHEETS, selectors, sheetText } from "./support/css.js";

const AA = 4.5;

// Where any text may sit.
const GROUNDS = [
  "--bg-app",
  "--bg-sidebar",
  "--bg-surface",
  "--bg-surface-hover",
  "--bg-input",
  "--bg-input-focus",
  "--bg-modal",
  "--bg-toast",
];

// Elements that hold no text of their own: icons and their buttons (their
// glyphs are graphics), dots, rules, switches, the drop feedback's frame.
const NO_TEXT = [
  /svg\b/,
  /\.(item-action-btn|btn-icon|item-checkbox|titlebar-button|item-type-icon|home-icon-box|all-type-icon)\b/,
  /\.(cp-search-icon|home-drop-icon|home-someday-arrow|timeline-dot|home-tile-dot[\w-]*|toggle|type-[\w-]+)\b/,
  /#titlebar-(close|minimize|maximize)\b/,
  /#drop-zone\b(?![\w-])/,
  /^\.modal-overlay$/,
  /\.(context-menu-divider|onboarding-tile)\b/,
  /::(before|after|selection|-webkit-scrollbar[\w-]*)/,
  /^\.drop-zone/,
];

// A component's own name for its background, which is always a ground (a
// card's, and what lies over the card in its colour).
const COMPONENT_GROUNDS = ["--card-bg"];
const isGround = (surface) => [...GROUNDS, ...COMPONENT_GROUNDS].some((token) => surface === `var(${token})`);

const rules = SHEETS.flatMap((name) => parseRules(sheetText(name)).map((rule) => ({ ...rule, sheet: name })));

// ---- Colours --------------------------------------------------------------------

function tokensOf(predicate) {
  const found = rules.filter((rule) => !rule.media && predicate(rule));
  assert.equal(found.length, 1, "one block of colour tokens");
  return declarations(found[0].body);
}

const THEMES = {
  light: tokensOf((rule) => selectors(rule).includes(':root[data-theme="light"]')),
  dark: tokensOf((rule) => rule.selector === ':root[data-theme="dark"]'),
};

/** A colour value as [r, g, b, a] (0..255, 0..1), resolving var(); null for what is no colour. */
function colour(value, tokens) {
  const text = value.trim();
  const reference = /^var\(\s*(--[\w-]+)\s*\)$/.exec(text);
  if (reference) return tokens.has(reference[1]) ? colour(tokens.get(reference[1]), tokens) : null;
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join("") : hex[1];
    return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)).concat(1);
  }
  const rgb = /^rgba?\(([^)]*)\)$/i.exec(text);
  if (rgb) {
    const [r, g, b, a = 1] = rgb[1].split(",").map(Number);
    return [r, g, b, a];
  }
  return null;
}

/** `top` laid over the opaque `under`. */
function over(top, under) {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1);
}

function luminance([r, g, b]) {
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// ---- Where text sits ------------------------------------------------------------------

const holdsNoText = (selector) => NO_TEXT.some((pattern) => pattern.test(selector));
// Inactive controls are exempt, as WCAG exempts them.
const textSelectors = (rule) => selectors(rule).filter((selector) => !holdsNoText(selector) && !selector.includes(":disabled"));

function background(body) {
  const found = declarations(body);
  return found.get("background-color") ?? found.get("background") ?? null;
}

/** Every pair of text colour and surface the sheets set, as { where, text, surface } (values as written). */
function textPairs() {
  const pairs = [];
  for (const rule of rules) {
    const where = textSelectors(rule);
    if (where.length === 0) continue;
    const text = declarations(rule.body).get("color");
    const surface = background(rule.body);
    if (!text || /^(inherit|currentcolor|transparent)$/i.test(text)) continue;
    const own = surface && !/^(none|transparent)$/.test(surface) && !isGround(surface);
    const surfaces = own ? [surface] : GROUNDS.map((token) => `var(${token})`);
    for (const under of surfaces) pairs.push({ where: `${rule.sheet}: ${where.join(", ")}`, text, surface: under });
  }
  return pairs;
}

test("the sheets give text a colour on some surface in many places (the pairs are found)", () => {
  const pairs = textPairs();
  assert.ok(pairs.length > 100, `${pairs.length} pairs`);
  for (const token of ["--text-primary", "--text-secondary", "--text-tertiary", "--accent-strong", "--accent-text", "--danger"]) {
    assert.ok(pairs.some((pair) => pair.text === `var(${token})`), `${token} is drawn as text`);
  }
});

test("a rule that puts text on a surface other than the grounds says the text's colour", () => {
  const unsaid = [];
  for (const rule of rules) {
    const where = textSelectors(rule);
    const surface = background(rule.body);
    if (where.length === 0 || !surface || /^(none|transparent)$/.test(surface)) continue;
    if (!isGround(surface) && !declarations(rule.body).has("color")) unsaid.push(`${rule.sheet}: ${rule.selector} on ${surface}`);
  }
  assert.deepEqual(unsaid, []);
});

for (const [theme, tokens] of Object.entries(THEMES)) {
  test(`${theme}: every text colour meets ${AA}:1 on every surface it is drawn on`, () => {
    const grounds = GROUNDS.map((token) => colour(`var(${token})`, tokens));
    assert.ok(grounds.every((ground) => ground && ground[3] === 1), "the grounds are opaque colours");
    const failures = new Map();
    for (const { where, text, surface } of textPairs()) {
      const ink = colour(text, tokens);
      const under = colour(surface, tokens);
      assert.ok(ink, `${where}: the colour ${text} is read`);
      assert.ok(under, `${where}: the surface ${surface} is read`);
      const laid = under[3] === 1 ? [under] : grounds.map((ground) => over(under, ground));
      for (const paper of laid) {
        const ratio = contrast(over(ink, paper), paper);
        if (ratio < AA) {
          const key = `${text} on ${surface}`;
          const worst = failures.get(key);
          if (!worst || ratio < worst.ratio) failures.set(key, { ratio: Number(ratio.toFixed(2)), where });
        }
      }
    }
    assert.deepEqual(Object.fromEntries(failures), {});
  });
}

// The ring on the item the keys are on is a graphic that must be told from
// what lies around it: 3:1 against every ground (WCAG's non-text contrast).
const NON_TEXT = 3;

test("focused cards and rows wear the focus ring's token", () => {
  const ringed = rules.filter((rule) => /outline/.test(rule.body) && declarations(rule.body).get("outline")?.includes("var(--focus-ring)"));
  const where = ringed.flatMap((rule) => selectors(rule));
  for (const selector of [".item-card:focus-visible", ".all-row:focus-visible"]) assert.ok(where.includes(selector), selector);
});

for (const [theme, tokens] of Object.entries(THEMES)) {
  test(`${theme}: the focus ring stands out ${NON_TEXT}:1 from every ground`, () => {
    const ring = colour("var(--focus-ring)", tokens);
    assert.ok(ring, "the ring's colour is read");
    const weak = GROUNDS.map((token) => [token, contrast(ring, colour(`var(${token})`, tokens))]).filter(([, ratio]) => ratio < NON_TEXT);
    assert.deepEqual(weak, []);
  });
}
