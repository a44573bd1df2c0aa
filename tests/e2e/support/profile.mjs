// A fresh home and XDG folders for one start of the program, so that every
// test begins from a machine that has never seen it.
import { chmodSync, mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const APP_ID = "dev.talvenor.quorvel";
export const work = process.env.QUORVEL_E2E_WORK ?? tmpdir();

export function makeProfile(name = "profile") {
  const dir = mkdtempSync(join(work, `${name}-`));
  const folders = {
    home: join(dir, "home"),
    data: join(dir, "data"),
    config: join(dir, "config"),
    cache: join(dir, "cache"),
    state: join(dir, "state"),
    runtime: join(dir, "runtime"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  chmodSync(folders.runtime, 0o700);
  const dataDir = join(folders.data, APP_ID);
  return {
    dir,
    ...folders,
    dataDir,
    dbPath: join(dataDir, "quorvel.db"),
    env: {
      HOME: folders.home,
      XDG_DATA_HOME: folders.data,
      XDG_CONFIG_HOME: folders.config,
      XDG_CACHE_HOME: folders.cache,
      XDG_STATE_HOME: folders.state,
      XDG_RUNTIME_DIR: folders.runtime,
    },
  };
}
