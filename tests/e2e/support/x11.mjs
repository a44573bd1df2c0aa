// The X server's view of the program's windows, through xdotool and
// xwininfo. Keys and pointer go through XTest (plain `xdotool key`, never
// `--window`).
import { execFileSync } from "node:child_process";

export function xdotool(...args) {
  return execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();
}

export function windowIds({ name, pid }) {
  const args = ["search", "--all"];
  if (pid) args.push("--pid", pid);
  args.push("--name", name);
  try {
    return xdotool(...args).split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

/** Geometry and map state, or null when the window no longer exists. */
export function windowInfo(id) {
  let text;
  try {
    text = execFileSync("xwininfo", ["-id", String(id)], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return null;
  }
  const number = (label) => Number(text.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    id,
    x: number("Absolute upper-left X"),
    y: number("Absolute upper-left Y"),
    width: number("Width"),
    height: number("Height"),
    mapState: text.match(/Map State:\s+(\w+)/)[1],
  };
}

/**
 * The program's toplevel with this title: GDK also names its hidden leader
 * window after the program, so the real one is the largest.
 */
export function findWindow(title, pid) {
  const infos = windowIds({ name: `^${title}$`, pid })
    .map(windowInfo)
    .filter(Boolean);
  infos.sort((a, b) => b.width * b.height - a.width * a.height);
  return infos[0] ?? null;
}

export function screenSize() {
  const [width, height] = xdotool("getdisplaygeometry").split(/\s+/).map(Number);
  return { width, height };
}

/**
 * The program's XEmbed tray icon (GtkStatusIcon's plug, which waits for a
 * system tray to take it), or null when it shows none.
 */
export function trayIconWindow(pid) {
  for (const id of windowIds({ name: "", pid })) {
    let text = "";
    try {
      text = execFileSync("xprop", ["-id", String(id), "_XEMBED_INFO"], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "ignore"],
      });
    } catch {
      continue; // gone meanwhile
    }
    if (/^_XEMBED_INFO\(_XEMBED_INFO\) = /m.test(text)) return id;
  }
  return null;
}
