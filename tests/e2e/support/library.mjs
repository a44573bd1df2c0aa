// The realistic library: a database filled by the project's own tool
// (tools/library), through the program's schema and store code, with items
// of every kind and state whose times are set from the moment it runs.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";

import { binary } from "./app.mjs";

/** The library tool: $QUORVEL_LIBRARY, or the one built beside the program. */
export const libraryTool =
  process.env.QUORVEL_LIBRARY ?? join(dirname(binary), "..", "tools", "library", "quorvel_library");

/**
 * Fills the profile's database (made if missing) with the realistic library
 * and the given settings, before the program starts on it.
 */
export function makeLibrary(profile, settings = {}) {
  if (!existsSync(libraryTool)) throw new Error(`no library tool at ${libraryTool} (build it: make test-e2e)`);
  const args = ["--db", profile.dbPath];
  for (const [key, value] of Object.entries(settings)) args.push("--setting", `${key}=${value}`);
  execFileSync(libraryTool, args, { env: { ...process.env, ...profile.env }, encoding: "utf8" });
}
