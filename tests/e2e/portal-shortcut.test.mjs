// Where the program cannot take Ctrl+Shift+L itself (no X server, or another
// client holds the keys), the shortcut comes from the desktop's
// GlobalShortcuts portal, here a fake one on the private bus; where neither
// works, the program says so and why. The keys are held by a second copy of
// the program started without a session bus, which takes them from the X
// server first.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { binary, launchApp, launchWithSettings } from "./support/app.mjs";
import { isAlive, start, stop, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { startPortal } from "./support/services.mjs";
import { navigate, shoot, waitOnPage } from "./support/views.mjs";
import { waitForQuickCapture, waitForWindow } from "./support/x11.mjs";

let holder;
before(async () => {
  const profile = makeProfile("key-holder");
  holder = start(binary, [], {
    env: { ...process.env, ...profile.env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${profile.dir}/no-bus` },
  });
  await waitForWindow("Quorvel", holder.pid, "IsViewable", { timeout: 30000 }).catch((error) =>
    assert.fail(`${error.message}; alive: ${isAlive(holder.pid)}; output: ${holder.output}`),
  );
});
after(async () => {
  await stop(holder?.pid);
});

const availability = (app) =>
  app.script(`const shell = await import("./shell.js"); return await shell.shortcutAvailability();`);

describe("with a GlobalShortcuts portal", () => {
  let portal;
  let app;
  before(async () => {
    portal = await startPortal({ shortcuts: true });
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
  });

  test("the program binds its shortcut there, with Ctrl+Shift+L as the keys it would like", async () => {
    await waitFor(() => portal.shortcutCalls().length >= 2, { what: "the portal calls" });
    assert.deepEqual(portal.shortcutCalls(), ["CreateSession", "BindShortcuts quick-capture CTRL+SHIFT+l"]);
    await waitFor(async () => (await availability(app)).available, { what: "the shortcut to be available" });
    assert.deepEqual(await availability(app), { available: true, reason: null });
  });

  test("each press the portal reports toggles the quick-capture window", async () => {
    await portal.activate("quick-capture");
    await waitForQuickCapture(app.pid, "IsViewable");
    await portal.activate("quick-capture");
    await waitForQuickCapture(app.pid, "IsUnMapped");
  });

  test("switching the shortcut off closes the session, and on again binds it anew", async () => {
    assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "false" }), { value: null });
    await waitFor(() => portal.shortcutCalls().at(-1) === "Close", { what: "the session to close" });
    assert.deepEqual(await app.call("save_setting", { key: "quick_capture_enabled", value: "true" }), { value: null });
    await waitFor(() => portal.shortcutCalls().length === 5, { what: "a new session" });
    assert.deepEqual(portal.shortcutCalls().slice(3), ["CreateSession", "BindShortcuts quick-capture CTRL+SHIFT+l"]);
    await waitFor(async () => (await availability(app)).available, { what: "the shortcut to be available" });
    await portal.activate("quick-capture");
    await waitForQuickCapture(app.pid, "IsViewable");
  });
});

describe("where nothing gives the shortcut", () => {
  for (const { portal: kind, reason } of [
    { portal: "refusing", reason: "Another program already uses these keys. The desktop did not grant the shortcut." },
    { portal: "none", reason: "Another program already uses these keys." },
  ]) {
    test(`with ${kind === "none" ? "no portal" : "a portal that refuses"}, the program says why the shortcut is unavailable`, async () => {
      const portal = kind === "none" ? null : await startPortal({ shortcuts: true, refuseShortcuts: true });
      const app = await launchWithSettings({ user_name: "Robin" });
      try {
        const answer = await waitFor(async () => {
          const now = await availability(app);
          return now.available ? null : now;
        }, { timeout: 10000, what: "the shortcut to count as unavailable" });
        assert.deepEqual(answer, { available: false, reason });
        await navigate(app, "settings");
        const row = await waitOnPage(
          app,
          `const input = document.getElementById("setting-quick-capture");
           return input && { disabled: input.disabled, text: input.closest(".setting-row").querySelector(".setting-desc").textContent };`,
          "the Settings panel",
        );
        assert.deepEqual(row, { disabled: true, text: `Ctrl + Shift + L is unavailable on this desktop. ${reason}` });
        const main = await waitForWindow("Quorvel", app.pid, "IsViewable");
        await shoot(app, `settings-shortcut-unavailable-${kind}.png`, {
          area: main,
          prepare: `document.getElementById("setting-quick-capture").closest(".setting-row").scrollIntoView({ block: "center" });`,
        });
      } finally {
        await app.quit();
        await portal?.stop();
      }
    });
  }
});

describe("on Wayland without an X server (a headless compositor)", () => {
  test("the shortcut comes from the portal", async () => {
    const profile = makeProfile("wayland-only");
    const compositor = start("weston", ["--backend=headless-backend.so", "--socket=wayland-e2e", "--no-config"], {
      env: { ...process.env, XDG_RUNTIME_DIR: profile.runtime },
    });
    const portal = await startPortal({ shortcuts: true });
    let program = null;
    try {
      await waitFor(() => existsSync(join(profile.runtime, "wayland-e2e")), { what: "the compositor" });
      const env = { ...process.env, ...profile.env, WAYLAND_DISPLAY: "wayland-e2e" };
      delete env.DISPLAY;
      delete env.GDK_BACKEND;
      program = start(binary, [], { env });
      await waitFor(() => portal.shortcutCalls().length >= 2, { timeout: 30000, what: "the portal calls" }).catch(
        (error) => assert.fail(`${error.message}; alive: ${isAlive(program.pid)}; output: ${program.output}`),
      );
      assert.deepEqual(portal.shortcutCalls(), ["CreateSession", "BindShortcuts quick-capture CTRL+SHIFT+l"]);
      assert.ok(isAlive(program.pid));
    } finally {
      await stop(program?.pid);
      await portal.stop();
      await stop(compositor.pid);
    }
  });
});
