// The style sheets read as text and taken apart with a small brace parser,
// for the tests that check what the sheets say.
import { readFileSync } from "node:fs";

/** The program's three sheets, in the order the documents load them. */
export const SHEETS = ["themes.css", "main.css", "components.css"];

/** A sheet's text, by its file name under web/styles/. */
export function sheetText(name) {
  return readFileSync(new URL(`../../../web/styles/${name}`, import.meta.url), "utf8");
}

export function stripComments(css) {
  return css.replace(/\/\*[\s\S]*?\*\//g, "");
}

/**
 * The rules of a sheet as { selector, body, media }, at-rule bodies opened
 * up (media is the prelude of the enclosing @media or @container, or "").
 * Throws on braces that do not pair up.
 */
export function parseRules(css, media = "") {
  const source = stripComments(css);
  const rules = [];
  let depth = 0;
  let start = 0;
  let preludeStart = 0;
  for (let i = 0; i < source.length; i += 1) {
    const c = source[i];
    if (c === "{") {
      if (depth === 0) start = i;
      depth += 1;
    } else if (c === "}") {
      depth -= 1;
      if (depth < 0) throw new Error(`unmatched "}" at offset ${i}`);
      if (depth === 0) {
        const prelude = source.slice(preludeStart, start).trim();
        const body = source.slice(start + 1, i);
        if (/^@(media|container)/.test(prelude)) rules.push(...parseRules(body, prelude));
        else rules.push({ selector: prelude, body, media });
        preludeStart = i + 1;
      }
    } else if (c === ";" && depth === 0) {
      preludeStart = i + 1;
    }
  }
  if (depth !== 0) throw new Error("unclosed \"{\"");
  return rules;
}

/** A rule body's declarations, by property name. */
export function declarations(body) {
  const found = new Map();
  for (const part of body.split(";")) {
    const colon = part.indexOf(":");
    if (colon < 0) continue;
    found.set(part.slice(0, colon).trim(), part.slice(colon + 1).trim());
  }
  return found;
}

/** The selectors of a rule's selector list (commas inside :is() and the like do not split). */
export function selectors(rule) {
  const parts = [];
  let depth = 0;
  let start = 0;
  const text = rule.selector;
  for (let i = 0; i < text.length; i += 1) {
    if (text[i] === "(") depth += 1;
    else if (text[i] === ")") depth -= 1;
    else if (text[i] === "," && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(text.slice(start).trim());
  return parts;
}
