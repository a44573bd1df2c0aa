// Each document names every module its scripts import, so that the engine
// fetches them all at once instead of one level of imports after another.
// The list must follow the imports: a module imported and not named loads
// late, one named and no longer imported loads for nothing.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, normalize } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const WEB = fileURLToPath(new URL("../../web/", import.meta.url));

// Static imports only: a view loaded on demand is named where it is wanted at start.
const IMPORT = /^\s*(?:import|export)\s(?:[^;"']*?\sfrom\s*)?["'](\.{1,2}\/[^"']+)["']/gm;

function importedFrom(entries) {
  const seen = new Set();
  const visit = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    const text = readFileSync(join(WEB, name), "utf8");
    for (const [, target] of text.matchAll(IMPORT)) visit(normalize(join(dirname(name), target)));
  };
  for (const entry of entries) visit(entry);
  for (const entry of entries) seen.delete(entry);
  return seen;
}

const attributes = (html, pattern) => [...html.matchAll(pattern)].map(([, name]) => normalize(name));

for (const [document, alsoWanted] of [
  // The Inbox is the view the main window opens on.
  ["index.html", ["components/inbox.js"]],
  ["quick-capture.html", []],
]) {
  test(`${document} names every module its scripts import, and nothing else`, () => {
    const html = readFileSync(join(WEB, document), "utf8");
    const entries = attributes(html, /<script type="module" src="\.\/([^"]+)"/g);
    assert.ok(entries.length > 0);
    const named = attributes(html, /<link rel="modulepreload" href="\.\/([^"]+)"/g);
    assert.equal(new Set(named).size, named.length, "each named once");
    assert.deepEqual(new Set(named), new Set([...importedFrom(entries), ...alsoWanted]));
  });
}
