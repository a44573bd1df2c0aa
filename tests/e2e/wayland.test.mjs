// Under Wayland with XWayland beside it, the program chooses the X11 backend
// itself when the user chose none, so that a start from the launcher or the
// sign-in entry has the global shortcut as `make run` does; a DISPLAY with no
// X server behind it leaves it on the Wayland display. The Wayland
// display here is a socket that accepts and never answers: a program that
// went to it would never show a window.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { test } from "node:test";

import { binary } from "./support/app.mjs";
import { isAlive, sleep, start, stop, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { QUICK_CAPTURE_KEYS, waitForQuickCapture, waitForWindow, xdotool } from "./support/x11.mjs";

test("with WAYLAND_DISPLAY and DISPLAY set and GDK_BACKEND unset, the program runs on X11 with its shortcut", async () => {
  const profile = makeProfile("wayland");
  const socket = "wayland-silent";
  let connections = 0;
  const compositor = createServer((connection) => {
    connections += 1;
    connection.on("error", () => {});
  });
  await new Promise((resolve) => compositor.listen(join(profile.runtime, socket), resolve));

  const env = { ...process.env, ...profile.env, WAYLAND_DISPLAY: socket, XDG_SESSION_TYPE: "wayland" };
  delete env.GDK_BACKEND;
  const program = start(binary, [], { env });
  try {
    await waitForWindow("Quorvel", program.pid, "IsViewable", { timeout: 30000 }).catch((error) =>
      assert.fail(`${error.message}; alive: ${isAlive(program.pid)}; output: ${program.output}`),
    );
    await sleep(500);
    xdotool("key", QUICK_CAPTURE_KEYS);
    await waitForQuickCapture(program.pid, "IsViewable");
    assert.equal(connections, 0, "nothing went to the Wayland display");
  } finally {
    await stop(program.pid);
    compositor.close();
  }
});

test("with a DISPLAY that has no X server behind it, the program runs on the Wayland display", async () => {
  const profile = makeProfile("wayland-stale-display");
  const compositor = start("weston", ["--backend=headless-backend.so", "--socket=wayland-real", "--no-config"], {
    env: { ...process.env, XDG_RUNTIME_DIR: profile.runtime },
  });
  let program = null;
  try {
    await waitFor(() => existsSync(join(profile.runtime, "wayland-real")), { what: "the compositor" });
    const env = { ...process.env, ...profile.env, WAYLAND_DISPLAY: "wayland-real", DISPLAY: ":987" };
    delete env.GDK_BACKEND;
    program = start(binary, [], { env });
    // The page's start-up writes the database; a failed start ends at once.
    await waitFor(() => existsSync(profile.dbPath), { timeout: 20000, what: "the database" });
    await sleep(3000);
    assert.ok(isAlive(program.pid), program.output);
    assert.doesNotMatch(program.output, /cannot open the display/);
  } finally {
    await stop(program?.pid);
    await stop(compositor.pid);
  }
});
