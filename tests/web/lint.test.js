// The page lint itself: an import cycle among page modules fails it, and the
// same modules without the cycle pass. The modules are written to a
// temporary folder laid out like the project and linted with its own config.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, test } from "node:test";

import { ESLint } from "eslint";

const CONFIG = fileURLToPath(new URL("../../eslint.config.mjs", import.meta.url));
const folder = mkdtempSync(join(tmpdir(), "quorvel-lint-"));
after(() => rmSync(folder, { recursive: true, force: true }));

/** Lints `modules` ({ name: text }) written under web/; answers the rules reported, as "file: rule". */
async function lint(modules) {
  const web = join(folder, "web");
  rmSync(web, { recursive: true, force: true });
  mkdirSync(web);
  for (const [name, text] of Object.entries(modules)) writeFileSync(join(web, name), text);
  const eslint = new ESLint({ cwd: folder, overrideConfigFile: CONFIG });
  const results = await eslint.lintFiles(["web"]);
  return results.flatMap((result) =>
    result.messages.map((message) => `${result.filePath.slice(web.length + 1)}: ${message.ruleId}`),
  );
}

const SHELL = `import { showPanel } from "./panel.js";\nexport const openView = (name) => showPanel(name);\n`;

test("a module importing the frame back is a cycle, reported on both sides", async () => {
  const reported = await lint({
    "app.js": SHELL,
    "panel.js": `import { openView } from "./app.js";\nexport const showPanel = (name) => name && openView;\n`,
  });
  assert.deepEqual(reported.sort(), ["app.js: import-x/no-cycle", "panel.js: import-x/no-cycle"]);
});

test("the same modules without the import back pass", async () => {
  const reported = await lint({
    "app.js": SHELL,
    "panel.js": `export const showPanel = (name) => name;\n`,
  });
  assert.deepEqual(reported, []);
});
