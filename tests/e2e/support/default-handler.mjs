// A stand-in for the desktop's default browser (and mail and telephone
// handler): a desktop entry in the profile's XDG_DATA_HOME, made the default
// with xdg-mime, whose script appends each address it is given to a log.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const SCHEMES = ["http", "https", "mailto", "tel"];
const ENTRY = "quorvel-e2e-handler.desktop";

export function installDefaultHandler(profile) {
  const log = join(profile.dir, "default-handler.log");
  const script = join(profile.dir, "default-handler.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);

  const applications = join(profile.data, "applications");
  mkdirSync(applications, { recursive: true });
  const types = SCHEMES.map((scheme) => `x-scheme-handler/${scheme};`).join("");
  writeFileSync(
    join(applications, ENTRY),
    `[Desktop Entry]\nType=Application\nName=E2E default handler\nExec=${script} %u\nMimeType=${types}\nNoDisplay=true\n`,
  );
  for (const scheme of SCHEMES) {
    execFileSync("xdg-mime", ["default", ENTRY, `x-scheme-handler/${scheme}`], {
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
