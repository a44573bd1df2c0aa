// The sign-in launch switch through the bridge: an autostart entry in the
// user's configuration folder that starts this program with --minimized.
import assert from "node:assert/strict";
import { appendFileSync, existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { binary, launchApp } from "./support/app.mjs";

let app;
let entry;
before(async () => {
  app = await launchApp();
  entry = join(app.profile.config, "autostart", "Quorvel.desktop");
});
after(async () => {
  await app?.quit();
});

// The entry's keys in its [Desktop Entry] group.
function entryKeys() {
  const keys = {};
  let group = null;
  for (const line of readFileSync(entry, "utf8").split("\n")) {
    if (line.startsWith("[")) group = line;
    else if (group === "[Desktop Entry]" && line.includes("=")) {
      const at = line.indexOf("=");
      keys[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return keys;
}

test("switching on writes an entry that starts this program minimized, and asking answers true", async () => {
  assert.deepEqual(await app.call("is_autostart_enabled", {}), { value: false });
  assert.deepEqual(await app.call("set_autostart", { enabled: true }), { value: null });
  assert.ok(existsSync(entry), `${entry} exists`);
  const keys = entryKeys();
  assert.equal(keys.Type, "Application");
  // The path holds no character that needs escaping inside the quotes.
  assert.equal(keys.Exec, `"${binary}" --minimized`);
  assert.deepEqual(await app.call("is_autostart_enabled", {}), { value: true });
});

test("an entry the desktop marked hidden counts as off; switching on again re-enables it", async () => {
  appendFileSync(entry, "Hidden=true\n");
  assert.deepEqual(await app.call("is_autostart_enabled", {}), { value: false });
  assert.deepEqual(await app.call("set_autostart", { enabled: true }), { value: null });
  assert.equal(entryKeys().Hidden, undefined);
  assert.deepEqual(await app.call("is_autostart_enabled", {}), { value: true });
});

test("switching off removes the entry; switching off again is refused with a text", async () => {
  assert.deepEqual(await app.call("set_autostart", { enabled: false }), { value: null });
  assert.ok(!existsSync(entry), "the entry is gone");
  assert.deepEqual(await app.call("is_autostart_enabled", {}), { value: false });

  const again = await app.call("set_autostart", { enabled: false });
  assert.equal(again.type, "string", JSON.stringify(again));
  assert.match(again.error, /Quorvel\.desktop.*No such file or directory/);

  // The switch is the entry itself, never the stored setting.
  const settings = await app.call("get_all_settings", {});
  assert.equal(settings.value.launch_at_startup, "false");
});
