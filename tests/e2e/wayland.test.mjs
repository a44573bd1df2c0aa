// Under Wayland with XWayland beside it, the program chooses the X11 backend
// itself when the user chose none, so that a start from the launcher or the
// sign-in entry has the global shortcut as `make run` does. The Wayland
// display here is a socket that accepts and never answers: a program that
// went to it would never show a window.
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { join } from "node:path";
import { test } from "node:test";

import { binary } from "./support/app.mjs";
import { isAlive, sleep, start, stop } from "./support/processes.mjs";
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
