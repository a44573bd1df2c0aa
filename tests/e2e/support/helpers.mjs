// Small Python helpers (Debian's /usr/bin/python3, which has python3-gi and
// sqlite3) for what Node cannot do by itself here.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

export const PYTHON = "/usr/bin/python3";
export const supportDir = dirname(fileURLToPath(import.meta.url));

export function python(script, ...args) {
  // A whole table of ten thousand rows is read in one answer.
  return execFileSync(PYTHON, [join(supportDir, script), ...args.map(String)], { encoding: "utf8", maxBuffer: 256 * 1024 * 1024 });
}

/** Runs a read-only query on a database file; answers the rows as arrays. */
export function query(dbPath, sql) {
  return JSON.parse(python("query.py", dbPath, sql));
}

/** Saves what the X screen shows, or only the rectangle `area` ({ x, y, width, height }) of it, as a PNG file. */
export function screenshot(path, area = null) {
  if (area) python("screenshot.py", path, area.x, area.y, area.width, area.height);
  else python("screenshot.py", path);
}

/**
 * Where the screenshot `name` goes: $QUORVEL_SCREENSHOTS, or else
 * build/screenshots/ of the tree; the folder is made when first wanted.
 */
export function screenshotPath(name) {
  const folder = process.env.QUORVEL_SCREENSHOTS ?? join(supportDir, "..", "..", "..", "build", "screenshots");
  const path = join(folder, name);
  mkdirSync(dirname(path), { recursive: true });
  return path;
}
