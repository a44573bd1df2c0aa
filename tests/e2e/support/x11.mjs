// The X server's view of the program's windows, through xdotool and
// xwininfo. Keys and pointer go through XTest (plain `xdotool key`, never
// `--window`).
import { execFileSync } from "node:child_process";
import { join } from "node:path";

import { PYTHON, supportDir } from "./helpers.mjs";
import { sleep, start, stop, waitFor } from "./processes.mjs";

/** The global shortcut that toggles the quick-capture window, as xdotool names it. */
export const QUICK_CAPTURE_KEYS = "ctrl+shift+l";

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

/**
 * Waits until the program's toplevel with this title is in map `state`
 * ("IsViewable" or "IsUnMapped"); answers its geometry and state.
 */
export function waitForWindow(title, pid, state = "IsViewable", { timeout } = {}) {
  return waitFor(
    () => {
      const found = findWindow(title, pid);
      return found?.mapState === state ? found : null;
    },
    { timeout, what: `the window "${title}" to be ${state === "IsViewable" ? "shown" : "hidden"}` },
  );
}

/** Waits until the program's quick-capture window is in map `state`. */
export function waitForQuickCapture(pid, state) {
  return waitForWindow("Quick Capture", pid, state, { timeout: 10000 });
}

/** Opens the quick-capture window with the shortcut and waits until it has the keyboard. */
export async function openQuickCapture(pid) {
  xdotool("key", QUICK_CAPTURE_KEYS);
  const window = await waitForQuickCapture(pid, "IsViewable");
  await waitFor(() => Number(xdotool("getwindowfocus")) === window.id, {
    timeout: 5000,
    what: "the quick-capture window to take the keyboard",
  });
  await sleep(200); // the page focuses its field when it hears the window opened
  return window;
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

/**
 * Drags `files` out of another program's window (drag_source.py, in the
 * screen's top-left corner) through the screen points `waypoints` and lets go
 * at the last one; `beforeRelease` runs while the pointer rests there.
 * Answers once the drag has ended at the source, when the target has the
 * files.
 */
export async function dragFiles(files, waypoints, options = {}) {
  await dragFromSource(files, waypoints, options);
}

/**
 * Drags a web address with its page's title as a browser offers it
 * (text/uri-list, text/x-moz-url, text/plain), as dragFiles drags files.
 */
export async function dragLink(url, title, waypoints, options = {}) {
  await dragFromSource(["--link", url, title], waypoints, options);
}

/**
 * Drags plain text out of another program, as dragFiles drags files: in
 * every form GTK offers it, or in `options.form` alone. Answers whether the
 * drop was refused.
 */
export async function dragText(text, waypoints, options = {}) {
  return (await dragFromSource(["--text", text, ...(options.form ? [options.form] : [])], waypoints, options)).includes("refused");
}

async function dragFromSource(args, waypoints, { beforeRelease } = {}) {
  const source = start(PYTHON, [join(supportDir, "drag_source.py"), ...args]);
  try {
    await waitFor(() => source.output.includes("ready"), { what: "the drag source window" });
    xdotool("mousemove", 60, 40);
    await sleep(100);
    xdotool("mousedown", 1);
    // Out of the source's window first, then along the way.
    for (const [x, y] of [[70, 45], [90, 60], [200, 150], ...waypoints]) {
      await sleep(80);
      xdotool("mousemove", x, y);
    }
    await beforeRelease?.();
    xdotool("mouseup", 1);
    await waitFor(() => source.output.includes("ended"), { timeout: 10000, what: "the drag to end at its source" });
    return source.output;
  } finally {
    await stop(source.pid);
  }
}

/**
 * Makes xclip own the clipboard with `text`, once it answers with it; the
 * owner keeps it until it is stopped.
 */
export async function holdClipboard(text) {
  const owner = start("xclip", ["-selection", "clipboard", "-quiet"], { stdio: ["pipe", "pipe", "pipe"] });
  owner.stdin.end(text);
  try {
    await waitFor(
      () => {
        try {
          return execFileSync("xclip", ["-selection", "clipboard", "-o"], {
            encoding: "utf8",
            timeout: 2000,
            stdio: ["ignore", "pipe", "ignore"],
          }) === text;
        } catch {
          return false;
        }
      },
      { what: "xclip to hold the clipboard" },
    );
  } catch (error) {
    await stop(owner.pid);
    throw error;
  }
  return owner;
}
