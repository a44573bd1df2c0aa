// A stand-in for the desktop's default browser (and mail and telephone
// handler): a desktop entry in the profile's XDG_DATA_HOME, made the default
// with xdg-mime, whose script appends each address it is given to a log.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const SCHEMES = ["http", "https", "mailto", "tel"];
const ENTRY = "quorvel-e2e-handler.desktop";

/** `types` adds file types the handler opens too ("inode/directory": folders). */
export function installDefaultHandler(profile, { types: fileTypes = [] } = {}) {
  const log = join(profile.dir, "default-handler.log");
  const script = join(profile.dir, "default-handler.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);

  const applications = join(profile.data, "applications");
  mkdirSync(applications, { recursive: true });
  const handled = [...SCHEMES.map((scheme) => `x-scheme-handler/${scheme}`), ...fileTypes];
  const types = handled.map((type) => `${type};`).join("");
  writeFileSync(
    join(applications, ENTRY),
    `[Desktop Entry]\nType=Application\nName=E2E default handler\nExec=${script} %u\nMimeType=${types}\nNoDisplay=true\n`,
  );
  for (const type of handled) {
    execFileSync("xdg-mime", ["default", ENTRY, type], {
      env: { ...process.env, ...profile.env },
    });
  }
  return {
    log,
    /** The addresses handed over so far. */
    opened() {
      return existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
    },
  };
}
