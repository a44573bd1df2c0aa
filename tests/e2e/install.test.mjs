// The program as people get it: installed into a prefix (`cmake --install`)
// and as the Debian package. Its application entry and metainfo pass the
// desktop's validators, the package's fields and files are what they should
// be, and the program started from either place finds its icon through the
// icon theme.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { isAlive, start, stop, waitFor } from "./support/processes.mjs";
import { APP_ID, makeProfile, work } from "./support/profile.mjs";
import { startTrayWatcher, trayHost } from "./support/services.mjs";
import { waitForWindow } from "./support/x11.mjs";

const installed = process.env.QUORVEL_INSTALLED;
const deb = process.env.QUORVEL_DEB;
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];

function run(command, ...args) {
  return execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

function entryKeys(path) {
  const keys = {};
  for (const line of readFileSync(path, "utf8").split("\n")) {
    const at = line.indexOf("=");
    if (at > 0) keys[line.slice(0, at)] = line.slice(at + 1);
  }
  return keys;
}

// Width and height from a PNG's header.
function pngSize(path) {
  const bytes = readFileSync(path);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function checkTree(share, program) {
  const entryPath = join(share, "applications", `${APP_ID}.desktop`);
  run("desktop-file-validate", entryPath);
  const entry = entryKeys(entryPath);
  assert.deepEqual(
    {
      Name: entry.Name, Comment: entry.Comment, Exec: entry.Exec, Icon: entry.Icon,
      StartupWMClass: entry.StartupWMClass, StartupNotify: entry.StartupNotify,
    },
    {
      Name: "Quorvel", Comment: "Drop it now. Deal with it later.", Exec: program, Icon: APP_ID,
      StartupWMClass: APP_ID, StartupNotify: "true",
    },
  );
  assert.ok(entry.Categories && entry.Keywords, "categories and keywords");

  const metainfo = join(share, "metainfo", `${APP_ID}.metainfo.xml`);
  run("appstreamcli", "validate", "--no-net", metainfo);
  const text = readFileSync(metainfo, "utf8");
  assert.match(text, /<release version="1\.0\.0"/);
  assert.match(text, /<screenshot type="default">/);
  assert.match(text, /<description>/);

  const hicolor = join(share, "icons", "hicolor");
  for (const size of ICON_SIZES) {
    assert.deepEqual(pngSize(join(hicolor, `${size}x${size}`, "apps", `${APP_ID}.png`)), [size, size], `${size} px`);
  }
  assert.match(readFileSync(join(hicolor, "scalable", "apps", `${APP_ID}.svg`), "utf8"), /<svg/);
  assert.match(readFileSync(join(hicolor, "symbolic", "apps", `${APP_ID}-symbolic.svg`), "utf8"), /<svg/);
}

/**
 * Starts the installed program (no WebDriver: it is the product, which
 * allows no automation) with `share` among the data folders, and checks what
 * a desktop sees of it: its window, its window class, its tray icon by name.
 */
async function startsAndShowsItsIcon(program, share, profile) {
  const watcher = await startTrayWatcher();
  const child = start(program, [], {
    env: { ...process.env, ...profile.env, XDG_DATA_DIRS: `${share}:${process.env.XDG_DATA_DIRS}` },
  });
  try {
    const main = await waitForWindow("Quorvel", child.pid, "IsViewable", { timeout: 30000 }).catch((error) =>
      assert.fail(`${error.message}; alive: ${isAlive(child.pid)}; output: ${child.output}`),
    );
    assert.match(run("xprop", "-id", String(main.id), "WM_CLASS"), new RegExp(`= "${APP_ID}", "${APP_ID}"`));
    const props = await waitFor(() => {
      try {
        return trayHost(child.pid, "props");
      } catch {
        return null;
      }
    }, { timeout: 15000, what: "the tray item" });
    assert.equal(props.IconName, `${APP_ID}-symbolic`, "the tray names the themed icon it found");
    assert.ok(isAlive(child.pid));
  } finally {
    await stop(child.pid);
    await watcher.stop();
  }
}

describe("installed into a prefix", { skip: !installed && "QUORVEL_INSTALLED is not set" }, () => {
  test("the entry, the metainfo and the icons are in place and valid", () => {
    checkTree(join(installed, "share"), join(installed, "bin", "quorvel"));
  });

  test("the program starts from there, finds its icon, and a sign-in entry left by a removed copy follows it", async () => {
    const profile = makeProfile("installed");
    const autostart = join(profile.config, "autostart");
    mkdirSync(autostart, { recursive: true });
    const entry = join(autostart, "Quorvel.desktop");
    writeFileSync(entry, "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"/gone/bin/quorvel\" --minimized\n");

    await startsAndShowsItsIcon(join(installed, "bin", "quorvel"), join(installed, "share"), profile);
    assert.equal(entryKeys(entry).Exec, `"${join(installed, "bin", "quorvel")}" --minimized`);
  });
});

describe("the Debian package", { skip: !deb && "QUORVEL_DEB is not set" }, () => {
  let root;
  before(() => {
    root = mkdtempSync(join(work, "deb-"));
    run("dpkg-deb", "-x", deb, root);
  });

  test("its fields: name, version, and dependencies found from the program's libraries", () => {
    const field = (name) => run("dpkg-deb", "-f", deb, name).trim();
    assert.equal(field("Package"), "quorvel");
    assert.equal(field("Version"), "1.0.0");
    assert.equal(field("Architecture"), run("dpkg", "--print-architecture").trim());
    assert.ok(field("Maintainer") && field("Description"));
    const depends = field("Depends").split(/,\s*/).map((dep) => dep.split(" ")[0]);
    for (const library of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libdbusmenu-glib4", "libkeybinder-3.0-0"]) {
      assert.ok(depends.includes(library), `depends on ${library}: ${depends.join(", ")}`);
    }
  });

  test("its files are the program, the entry, the icons and the metainfo, and no script runs at removal", () => {
    const files = run("dpkg-deb", "-c", deb)
      .split("\n")
      .filter((line) => line && !line.startsWith("d"))
      .map((line) => line.split(/\s+/).slice(5).join(" ").replace(/^\.\//, ""))
      .sort();
    const expected = [
      "usr/bin/quorvel",
      `usr/share/applications/${APP_ID}.desktop`,
      ...ICON_SIZES.map((size) => `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`),
      `usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
      `usr/share/icons/hicolor/symbolic/apps/${APP_ID}-symbolic.svg`,
      `usr/share/metainfo/${APP_ID}.metainfo.xml`,
    ].sort();
    assert.deepEqual(files, expected);

    const control = mkdtempSync(join(work, "deb-control-"));
    run("dpkg-deb", "-e", deb, control);
    assert.deepEqual(readdirSync(control).sort(), ["control", "md5sums"], "no maintainer scripts");
  });

  test("the extracted package's entry and metainfo are valid, and its program starts and finds its icon", async () => {
    checkTree(join(root, "usr", "share"), "/usr/bin/quorvel");
    await startsAndShowsItsIcon(join(root, "usr", "bin", "quorvel"), join(root, "usr", "share"), makeProfile("deb"));
  });
});
