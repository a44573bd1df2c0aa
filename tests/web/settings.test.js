// The Settings panel in the real main document: the controls' first states
// from the stored settings, the theme buttons, the switches, the name, the
// start-up switch, backups, the data folder, clearing completed items and
// the about block. The shell is a fake that answers commands from a table.
/* global window, document -- the jsdom page installed below */
const assert = (await import("node:assert/strict")).default;
const { beforeEach, describe, test } = await import("node:test");
const { holdBack } = await import("./support/fake-shell.js");
const { answerCommands, answerDialogs, click, commandNames, installMainDocument, makeItem, settle, toasts, until } =
  await import("./support/page.js");

installMainDocument();

// The rows a fresh database holds.
const DEFAULTS = {
  theme: "system",
  close_to_tray: "true",
  launch_at_startup: "false",
  notifications_enabled: "true",
  default_reminder: "tomorrow_9am",
  snooze_default: "1_hour",
  shortcut_quick_capture: "CmdOrCtrl+Shift+L",
  quick_capture_enabled: "true",
  onboarding_complete: "false",
  clock_style: "locale",
  week_start: "locale",
};

// Mutated by the tests; the fake shell looks answers up in it on every call.
const answers = {};
const sent = answerCommands(answers);
const START_ANSWERS = {
  get_all_settings: { ...DEFAULTS, user_name: "Ann" },
  get_items: ({ view }) => (view === "all" ? [makeItem({ id: "a", title: "Waiting" })] : []),
  is_autostart_enabled: false,
};
Object.assign(answers, START_ANSWERS);

const app = await import("../../web/app.js");
const { store } = await import("../../web/store.js");
const { renderSettings } = await import("../../web/components/settings-panel.js");
await until(() => document.documentElement.dataset.ready === "true", "start-up");
await app.navigateTo("settings");
await settle();

const byId = (id) => document.getElementById(id);
const panel = () => byId("settings-panel");
const themeButton = (theme) => panel().querySelector(`.theme-option[data-theme="${theme}"]`);
const activeThemes = () => [...panel().querySelectorAll(".theme-option.active")].map((node) => node.dataset.theme);
const shown = () => toasts().map(({ text, type }) => [text, type]);
const saves = () => sent.filter((r) => r.command === "save_setting").map((r) => r.args);
const announced = () => sent.filter((r) => r.service === "event" && r.event === "theme-changed").map((r) => r.payload);

/** Draws the panel from `settings` with the system answering `autostart`; then forgets what was sent. */
async function draw(settings, autostart = false) {
  store.set("settings", settings);
  answers.is_autostart_enabled = autostart;
  await renderSettings();
  await settle();
  sent.length = 0;
}

function flip(input) {
  input.checked = !input.checked;
  input.dispatchEvent(new window.Event("change", { bubbles: true }));
}

let confirmations = [];
function answerConfirm(answer) {
  confirmations = answerDialogs(() => answer);
}

beforeEach(async () => {
  await settle();
  for (const key of Object.keys(answers)) delete answers[key];
  Object.assign(answers, START_ANSWERS);
  byId("toast-container").replaceChildren();
  confirmations = [];
  sent.length = 0;
});

// ---- Drawing ---------------------------------------------------------------------

describe("drawing", () => {
  test("the sections, rows, descriptions and buttons in order, and the about block", async () => {
    await draw({ ...DEFAULTS });
    const rows = [...panel().querySelectorAll(".settings-section")].map((section) => [
      section.querySelector(".settings-section-title").textContent,
      [...section.querySelectorAll(".setting-row")].map((row) => [
        row.querySelector(".setting-label").textContent,
        row.querySelector(".setting-desc")?.textContent ?? null,
        [...row.querySelectorAll("button")].map((node) => node.textContent).join("|"),
      ]),
    ]);
    assert.deepEqual(rows, [
      ["General", [
        ["Your Name", "How Quorvel should greet you", "Save"],
        ["Launch at Startup", "Start Quorvel when you log in", ""],
        ["Close to System Tray", "Keep Quorvel running in the background when closed", ""],
      ]],
      ["Appearance", [["Theme", null, "Light|Dark|System"]]],
      ["Quick Capture", [["Global Shortcut", "Ctrl + Shift + L", ""]]],
      ["Date & Time", [
        ["Clock", "How times of day are written", ""],
        ["First Day of Week", "Where Upcoming's weeks begin", ""],
      ]],
      ["Notifications", [
        ["Enable Reminders", "Show desktop notifications when items are due", ""],
        ["Default Snooze", "What Snooze on a notification does", ""],
      ]],
      ["Data", [
        ["Export Backup", null, "Export"],
        ["Import Backup", null, "Import"],
        ["Open Data Location", null, "Open Folder"],
        ["Clear Completed Items", "Permanently delete all completed items", "Clear"],
      ]],
      ["Backups", [["Automatic Backups", "No backup yet", "Open Folder"]]],
    ]);
    assert.equal(byId("setting-user-name").placeholder, "Friend");
    assert.ok(byId("btn-clear-done").classList.contains("btn-danger"));
    assert.deepEqual(
      [...panel().querySelectorAll(".about-section p")].map((node) => node.textContent),
      ["Quorvel 1.0.0", "Drop it now. Deal with it later.", "Made by Talvenor", "Your items stay on this computer."],
    );
    assert.equal(panel().lastElementChild.className, "about-section");
  });

  // settings, the system's answer, then: start-up, tray, shortcut, reminders, active theme, name field
  const NAME = `<b>"Zoë" & 'co'</b>`;
  const ROWS = [
    ["a fresh database", { ...DEFAULTS }, false, [false, true, true, true, "system", ""]],
    ["an empty map", {}, false, [false, false, true, true, "light", ""]],
    ["changed values", { theme: "dark", close_to_tray: "false", quick_capture_enabled: "false",
      notifications_enabled: "false", user_name: NAME }, true, [true, false, false, false, "dark", NAME]],
    ["odd values", { theme: "blue", close_to_tray: "yes", quick_capture_enabled: "", notifications_enabled: "0" },
      new Error("no sign-in list"), [false, false, true, true, "light", ""]],
  ];
  for (const [what, settings, autostart, expected] of ROWS) {
    test(`first states from ${what}`, async () => {
      await draw(settings, autostart);
      const switches = ["setting-autostart", "setting-close-tray", "setting-quick-capture", "setting-notifications"];
      assert.deepEqual(
        [...switches.map((id) => byId(id).checked), ...activeThemes(), byId("setting-user-name").value],
        expected,
      );
      assert.deepEqual(toasts(), [], "drawing says nothing");
    });
  }

  test("each drawing asks the system again, and a second drawing replaces the first", async () => {
    store.set("settings", {});
    answers.is_autostart_enabled = false;
    await renderSettings();
    answers.is_autostart_enabled = true;
    await renderSettings();
    assert.deepEqual(commandNames(sent), [
      "is_autostart_enabled",
      "shortcut:availability",
      "list_backups",
      "is_autostart_enabled",
      "shortcut:availability",
      "list_backups",
    ]);
    assert.equal(panel().querySelectorAll("#setting-autostart").length, 1);
    assert.equal(byId("setting-autostart").checked, true);
  });

  test("where the desktop gives no global shortcut, its switch is disabled and the row says why", async () => {
    const row = () => byId("setting-quick-capture").closest(".setting-row");
    answers["shortcut:availability"] = { available: false, reason: "The desktop did not grant the shortcut." };
    await draw({ ...DEFAULTS });
    assert.equal(byId("setting-quick-capture").disabled, true);
    assert.equal(
      row().querySelector(".setting-desc").textContent,
      "Ctrl + Shift + L is unavailable on this desktop. The desktop did not grant the shortcut.",
    );

    answers["shortcut:availability"] = { available: true, reason: null };
    await draw({ ...DEFAULTS });
    assert.equal(byId("setting-quick-capture").disabled, false);
    assert.equal(row().querySelector(".setting-desc").textContent, "Ctrl + Shift + L");
  });
});

// ---- Theme -----------------------------------------------------------------------

describe("theme buttons", () => {
  test("a click applies the theme at once, then saves it, stores it and marks the button", async () => {
    await draw({ ...DEFAULTS });
    click(themeButton("dark"));
    assert.equal(document.documentElement.dataset.theme, "dark", "applied before the save answers");
    await settle();
    assert.deepEqual(saves(), [{ key: "theme", value: "dark" }]);
    assert.equal(store.get("settings").theme, "dark");
    assert.deepEqual(activeThemes(), ["dark"]);
    assert.deepEqual(announced(), [{ theme: "dark" }], "the other windows are told once it is saved");

    click(themeButton("light"));
    await settle();
    assert.equal(document.documentElement.dataset.theme, "light");
    assert.deepEqual(activeThemes(), ["light"]);
    assert.deepEqual(toasts(), []);
  });

  test("a failed save keeps the applied theme but leaves the mark and the store, and says why", async () => {
    await draw({ ...DEFAULTS });
    answers.save_setting = new Error("Failed to save setting: disk I/O error");
    click(themeButton("dark"));
    await settle();
    assert.equal(document.documentElement.dataset.theme, "dark");
    assert.equal(store.get("settings").theme, "system");
    assert.deepEqual(activeThemes(), ["system"]);
    assert.deepEqual(shown(), [["Failed to save setting: disk I/O error", "error"]]);
    assert.deepEqual(announced(), []);
  });
});

// ---- Switches --------------------------------------------------------------------

describe("setting switches", () => {
  // switch, key, stored value before, value saved after one change
  const ROWS = [
    ["setting-close-tray", "close_to_tray", "true", "false"],
    ["setting-close-tray", "close_to_tray", undefined, "true"],
    ["setting-quick-capture", "quick_capture_enabled", undefined, "false"],
    ["setting-notifications", "notifications_enabled", "true", "false"],
    ["setting-notifications", "notifications_enabled", "false", "true"],
  ];
  for (const [id, key, before, after] of ROWS) {
    test(`${key} from ${before} saves "${after}", silently, and a later drawing shows it`, async () => {
      await draw(before === undefined ? {} : { [key]: before });
      flip(byId(id));
      await settle();
      assert.deepEqual(saves(), [{ key, value: after }]);
      assert.equal(store.get("settings")[key], after);
      assert.deepEqual(toasts(), []);
      await renderSettings();
      assert.equal(byId(id).checked, after === "true");
    });
  }

  test("a failed save is shown as an error and not stored", async () => {
    await draw({ notifications_enabled: "true" });
    answers.save_setting = new Error("Failed to save setting: database is locked");
    flip(byId("setting-notifications"));
    await settle();
    assert.equal(store.get("settings").notifications_enabled, "true");
    assert.deepEqual(shown(), [["Failed to save setting: database is locked", "error"]]);
  });
});

// ---- Clock, week and snooze choices ------------------------------------------------

describe("clock, week and default snooze", () => {
  const choose = (select, value) => {
    select.value = value;
    select.dispatchEvent(new window.Event("change", { bubbles: true }));
  };
  const options = (id) => [...byId(id).options].map((option) => option.value);

  test("each list offers the locale first and shows what is stored; unknown values show as the first", async () => {
    await draw({ ...DEFAULTS });
    assert.deepEqual(options("setting-clock-style"), ["locale", "12", "24"]);
    assert.deepEqual(options("setting-week-start"), ["locale", "sunday", "monday", "saturday"]);
    assert.deepEqual(options("setting-snooze-default"), ["30_min", "1_hour", "later_today", "tomorrow", "this_weekend", "next_week"]);
    assert.deepEqual(
      ["setting-clock-style", "setting-week-start", "setting-snooze-default"].map((id) => byId(id).value),
      ["locale", "locale", "1_hour"],
    );
    assert.match(byId("setting-clock-style").options[2].textContent, /^24-hour \(21.00\)$/);
    assert.equal(byId("setting-clock-style").getAttribute("aria-labelledby"), "setting-clock-style-label");

    await draw({ clock_style: "24", week_start: "saturday", snooze_default: "next_week" });
    assert.deepEqual(
      ["setting-clock-style", "setting-week-start", "setting-snooze-default"].map((id) => byId(id).value),
      ["24", "saturday", "next_week"],
    );
    await draw({ clock_style: "25", week_start: "", snooze_default: "tomorrow_9am" });
    assert.deepEqual(
      ["setting-clock-style", "setting-week-start", "setting-snooze-default"].map((id) => byId(id).value),
      ["locale", "locale", "1_hour"],
    );
  });

  test("a choice is saved, stored, and the page's times follow it at once", async () => {
    const { formatTime } = await import("../../web/utils/date-utils.js");
    const { firstWeekday } = await import("../../web/utils/time-style.js");
    const evening = new Date(2024, 5, 12, 21, 5);
    await draw({ ...DEFAULTS });
    choose(byId("setting-clock-style"), "24");
    choose(byId("setting-week-start"), "saturday");
    choose(byId("setting-snooze-default"), "tomorrow");
    await settle();
    assert.deepEqual(saves(), [
      { key: "clock_style", value: "24" },
      { key: "week_start", value: "saturday" },
      { key: "snooze_default", value: "tomorrow" },
    ]);
    assert.equal(store.get("settings").clock_style, "24");
    assert.match(formatTime(evening), /^21.05$/);
    assert.equal(firstWeekday(), 6);
    choose(byId("setting-clock-style"), "12");
    await settle();
    assert.match(formatTime(evening), /^9.05\s?\S+$/);
    assert.deepEqual(toasts(), []);
    store.set("settings", { ...DEFAULTS });
  });

  test("a failed save says why and puts the list back", async () => {
    await draw({ ...DEFAULTS, snooze_default: "30_min" });
    answers.save_setting = new Error("Failed to save setting: database is locked");
    choose(byId("setting-snooze-default"), "next_week");
    await settle();
    delete answers.save_setting;
    assert.equal(byId("setting-snooze-default").value, "30_min");
    assert.equal(store.get("settings").snooze_default, "30_min");
    assert.deepEqual(shown(), [["Failed to save setting: database is locked", "error"]]);
  });
});

// ---- Name ------------------------------------------------------------------------

describe("name", () => {
  // typed, answer, saved value (or none), toast
  const ROWS = [
    ["  Ann Lee  ", null, "Ann Lee", ["Name saved successfully.", "success"]],
    ["   ", null, undefined, undefined],
    ["Bo", new Error("Failed to save setting: disk full"), "Bo", ["Failed to save setting: disk full", "error"]],
  ];
  for (const [typed, answer, saved, toast] of ROWS) {
    test(`"${typed}" ${answer ? "failing" : ""}`, async () => {
      await draw({ user_name: "Old" });
      answers.save_setting = answer;
      byId("setting-user-name").value = typed;
      click(byId("btn-save-name"));
      await settle();
      assert.deepEqual(saves(), saved === undefined ? [] : [{ key: "user_name", value: saved }]);
      assert.equal(store.get("settings").user_name, answer || saved === undefined ? "Old" : saved);
      assert.deepEqual(shown(), toast ? [toast] : []);
    });
  }
});

// ---- Start-up --------------------------------------------------------------------

describe("start-up switch", () => {
  // system's state, set_autostart's answer, toast; the switch stays moved either way
  const ROWS = [
    [false, null, ["Startup enabled.", "info"]],
    [true, null, ["Startup disabled.", "info"]],
    [true, new Error("No such file or directory"), ["Failed to change startup setting.", "error"]],
  ];
  for (const [on, answer, toast] of ROWS) {
    test(`turning it ${on ? "off" : "on"}${answer ? ", failing," : ""} shows "${toast[0]}"`, async () => {
      await draw({ ...DEFAULTS }, on);
      answers.set_autostart = answer;
      flip(byId("setting-autostart"));
      await settle();
      const calls = sent.filter((r) => r.command === "set_autostart").map((r) => r.args);
      assert.deepEqual(calls, [{ enabled: !on }]);
      assert.equal(byId("setting-autostart").checked, !on);
      assert.deepEqual(shown(), [toast]);
      assert.deepEqual(saves(), [], "no stored setting backs it");
    });
  }
});

// ---- Backups ---------------------------------------------------------------------

describe("backups", () => {
  // button, command, answer, toast
  const ROWS = [
    ["btn-export", "export_backup", "Backup exported successfully.", ["Backup exported successfully.", "success"]],
    ["btn-export", "export_backup", new Error("Export cancelled."), null],
    ["btn-export", "export_backup", new Error("Failed to write backup file: Permission denied"),
      ["Failed to write backup file: Permission denied", "error"]],
    ["btn-import", "import_backup", "Restored 3 items.", ["Restored 3 items.", "success"]],
    ["btn-import", "import_backup", new Error("Import cancelled."), null],
    ["btn-import", "import_backup", new Error("Invalid backup file: expected value at line 1 column 1"),
      ["Invalid backup file: expected value at line 1 column 1", "error"]],
  ];
  for (const [id, command, answer, toast] of ROWS) {
    const what = answer instanceof Error ? answer.message : answer;
    test(`${command} answering "${what}" shows ${toast ? toast[1] : "nothing"}`, async () => {
      await draw({ ...DEFAULTS });
      answers[command] = answer;
      click(byId(id));
      await settle();
      assert.equal(commandNames(sent).filter((name) => name === command).length, 1);
      assert.deepEqual(shown(), toast ? [toast] : []);
      assert.equal(byId(id).disabled, false, "the button is usable again");
    });
  }

  test("a second click while the export runs starts nothing; the button is disabled until the answer", async () => {
    await draw({ ...DEFAULTS });
    answers.export_backup = "Backup exported successfully.";
    const held = holdBack("export_backup");
    try {
      click(byId("btn-export"));
      await settle();
      assert.equal(byId("btn-export").disabled, true);
      click(byId("btn-export"));
      await settle();
      assert.deepEqual(commandNames(sent), ["export_backup"]);
      assert.equal(held.length, 1);
      held[0]();
      await settle();
    } finally {
      held.restore();
    }
    assert.equal(byId("btn-export").disabled, false);
    assert.deepEqual(shown(), [["Backup exported successfully.", "success"]]);
  });

  test("after an import the settings, the theme, the panel and the counts follow the database", async () => {
    await app.navigateTo("settings");
    await draw({ ...DEFAULTS, user_name: "Ann" });
    answers.import_backup = "Restored 2 items.";
    answers.get_all_settings = { ...DEFAULTS, theme: "dark", notifications_enabled: "false", user_name: "Bea" };
    const restored = [makeItem({ id: "r1" }), makeItem({ id: "r2" }), makeItem({ id: "r3" })];
    answers.get_items = ({ view }) => (view === "all" ? restored : []);
    answers.get_view_counts = { inbox: restored.length, today: 0, upcoming: 0, someday: 0, done: 0 };
    click(byId("btn-import"));
    await settle();
    await settle();
    assert.deepEqual(store.get("settings"), answers.get_all_settings);
    assert.equal(document.documentElement.dataset.theme, "dark");
    assert.deepEqual(activeThemes(), ["dark"]);
    assert.deepEqual(announced(), [{ theme: "dark" }]);
    assert.equal(byId("setting-notifications").checked, false);
    assert.equal(byId("setting-user-name").value, "Bea");
    assert.equal(byId("badge-inbox").textContent, "3");
    assert.ok(sent.some((r) => r.command === "get_view_counts"), "the counts are read again");
  });

  test("a running import shows how far it has come, through a redrawing, and a second one cannot start", async () => {
    await draw({ ...DEFAULTS });
    answers.import_backup = "Restored 1000 items.";
    const held = holdBack("import_backup");
    const progress = () => {
      const node = byId("import-progress");
      return node.hidden ? null : [node.textContent, node.querySelector("progress").value, node.querySelector("progress").max];
    };
    try {
      click(byId("btn-import"));
      await settle();
      assert.equal(byId("btn-import").disabled, true);
      assert.equal(progress(), null, "nothing to show before the write starts");
      globalThis.__quorvelShell.receive("import-progress", { done: 500, total: 1000 });
      assert.deepEqual(progress(), ["Restoring 500 of 1000 items...", 500, 1000]);

      // Drawn again meanwhile, the panel still shows it and still refuses a second import.
      await renderSettings();
      await settle();
      assert.equal(byId("btn-import").disabled, true);
      assert.deepEqual(progress(), ["Restoring 500 of 1000 items...", 500, 1000]);
      byId("btn-import").disabled = false;
      click(byId("btn-import"));
      await settle();
      assert.deepEqual(commandNames(sent).filter((name) => name === "import_backup"), ["import_backup"]);

      globalThis.__quorvelShell.receive("import-progress", { done: 1000, total: 1000 });
      assert.deepEqual(progress(), ["Restoring 1000 of 1000 items...", 1000, 1000]);
      held[0]();
      await settle();
      await settle();
    } finally {
      held.restore();
    }
    assert.equal(progress(), null);
    assert.equal(byId("btn-import").disabled, false);
    assert.ok(shown().some(([text]) => text === "Restored 1000 items."));
    // An event after the import is not shown.
    globalThis.__quorvelShell.receive("import-progress", { done: 1, total: 2 });
    assert.equal(progress(), null);
  });

  test("a cancelled or failed import reloads nothing", async () => {
    await draw({ ...DEFAULTS });
    for (const failure of ["Import cancelled.", "Failed to read backup file: Is a directory"]) {
      answers.import_backup = new Error(failure);
      click(byId("btn-import"));
      await settle();
    }
    assert.deepEqual(commandNames(sent), ["import_backup", "import_backup"]);
  });
});

// ---- Automatic backups -----------------------------------------------------------

describe("automatic backups", () => {
  // Local moments, so that the wording does not depend on the zone the tests run in.
  const at = (daysAgo, hour, minute) => {
    const date = new Date();
    date.setDate(date.getDate() - daysAgo);
    date.setHours(hour, minute, 0, 0);
    return date;
  };
  const dateOf = (date) =>
    `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
  const entry = (daysAgo, size) => {
    const made = at(daysAgo, 9, 5);
    return { name: `quorvel-backup-${dateOf(made)}.json`, date: dateOf(made), modified_at: made.toISOString(), size };
  };
  const LISTING = {
    last_backup_at: at(0, 9, 5).toISOString(),
    failure: null,
    backups: [entry(0, 2048), entry(1, 900), entry(9, 3 * 1024 * 1024)],
  };
  const clock = (date) => date.toLocaleTimeString([], { hour: "numeric", minute: "2-digit" });
  const backupRows = () =>
    [...panel().querySelectorAll("#settings-backups .setting-row")].map((row) => [
      row.querySelector(".setting-label").textContent,
      row.querySelector(".setting-desc")?.textContent ?? null,
      row.querySelector("button").textContent,
    ]);

  test("the section words the last backup and lists each copy, newest first", async () => {
    answers.list_backups = LISTING;
    await draw({ ...DEFAULTS });
    const older = at(9, 12, 0).toLocaleDateString([], { weekday: "short", month: "short", day: "numeric" });
    assert.deepEqual(backupRows(), [
      ["Automatic Backups", `Last backup: Today, ${clock(at(0, 9, 5))}`, "Open Folder"],
      ["Today", `${clock(at(0, 9, 5))} · 2 KB`, "Restore"],
      ["Yesterday", `${clock(at(1, 9, 5))} · 900 bytes`, "Restore"],
      [older, `${clock(at(9, 9, 5))} · 3.0 MB`, "Restore"],
    ]);
  });

  const STATES = [
    ["a backup yesterday", { last_backup_at: at(1, 22, 30).toISOString(), failure: null, backups: [] },
      `Last backup: Yesterday, ${clock(at(1, 22, 30))}`],
    ["a failing backup", { last_backup_at: at(3, 8, 0).toISOString(), failure: "Failed to write backup file: No space left on device", backups: [] },
      "The last backup failed: Failed to write backup file: No space left on device"],
    ["a listing that failed", new Error("Database could not be opened: disk I/O error"),
      "Backups could not be listed: Database could not be opened: disk I/O error"],
  ];
  for (const [what, answer, expected] of STATES) {
    test(`${what} is said under the section's first row`, async () => {
      answers.list_backups = answer;
      await draw({ ...DEFAULTS });
      assert.deepEqual(backupRows(), [["Automatic Backups", expected, "Open Folder"]]);
      assert.deepEqual(toasts(), []);
    });
  }

  test("a restore asks first; declined, nothing is restored", async () => {
    answers.list_backups = LISTING;
    await draw({ ...DEFAULTS });
    answerConfirm(false);
    click(panel().querySelector(`[data-backup="${LISTING.backups[1].name}"]`));
    await settle();
    assert.deepEqual(confirmations, [
      "Restore the backup of Yesterday? Its items replace the same items here and its settings replace yours; items added since stay.",
    ]);
    assert.deepEqual(commandNames(sent), []);
  });

  test("an accepted restore goes through the import: its progress, no second import meanwhile, then a reload", async () => {
    answers.list_backups = LISTING;
    await draw({ ...DEFAULTS });
    answerConfirm(true);
    answers.restore_backup = "Restored 2 items.";
    answers.get_all_settings = { ...DEFAULTS, theme: "dark", user_name: "Ann" };
    const held = holdBack("restore_backup");
    try {
      click(panel().querySelector(`[data-backup="${LISTING.backups[2].name}"]`));
      await settle();
      await settle();
      const restoring = sent.find((r) => r.command === "restore_backup");
      assert.deepEqual(restoring?.args, { name: LISTING.backups[2].name });
      globalThis.__quorvelShell.receive("import-progress", { done: 1, total: 2 });
      assert.equal(byId("import-progress").textContent, "Restoring 1 of 2 items...");
      const disabled = [byId("btn-import"), ...panel().querySelectorAll(".btn-restore")].map((node) => node.disabled);
      assert.deepEqual(disabled, [true, true, true, true]);
      held[0]();
      await settle();
      await settle();
    } finally {
      held.restore();
    }
    assert.deepEqual(shown(), [["Restored 2 items.", "success"]]);
    assert.equal(document.documentElement.dataset.theme, "dark");
    assert.ok(sent.some((r) => r.command === "get_view_counts"), "the counts are read again");
    assert.equal(byId("btn-import").disabled, false);
  });

  test("a failed restore says why and reloads nothing", async () => {
    answers.list_backups = LISTING;
    await draw({ ...DEFAULTS });
    answerConfirm(true);
    answers.restore_backup = new Error("Invalid backup file: EOF while parsing a value at line 3 column 0");
    click(panel().querySelector(`[data-backup="${LISTING.backups[0].name}"]`));
    await settle();
    await settle();
    assert.deepEqual(shown(), [["Invalid backup file: EOF while parsing a value at line 3 column 0", "error"]]);
    assert.deepEqual(commandNames(sent), ["restore_backup"]);
  });

  test("a backup made while the panel shows is listed at once", async () => {
    answers.list_backups = { last_backup_at: null, failure: null, backups: [] };
    await draw({ ...DEFAULTS });
    answers.list_backups = LISTING;
    globalThis.__quorvelShell.receive("backups-changed", {});
    await settle();
    assert.equal(backupRows().length, 4);
    assert.equal(backupRows()[0][1], `Last backup: Today, ${clock(at(0, 9, 5))}`);
  });

  test("Open Folder opens the backups folder; a failure shows its text", async () => {
    await draw({});
    click(byId("btn-backups-folder"));
    await settle();
    assert.deepEqual(commandNames(sent), ["open_backups_folder"]);
    answers.open_backups_folder = new Error("Failed to open folder: no handler");
    click(byId("btn-backups-folder"));
    await settle();
    assert.deepEqual(shown(), [["Failed to open folder: no handler", "error"]]);
  });
});

// ---- Data folder and clearing ----------------------------------------------------

describe("data folder and clearing", () => {
  test("Open Folder asks for the data folder; a failure shows its text", async () => {
    await draw({});
    click(byId("btn-data-location"));
    await settle();
    assert.deepEqual(commandNames(sent), ["open_data_location"]);
    assert.deepEqual(toasts(), []);

    answers.open_data_location = new Error("Failed to open data folder: no handler");
    click(byId("btn-data-location"));
    await settle();
    assert.deepEqual(shown(), [["Failed to open data folder: no handler", "error"]]);
  });

  // confirmed, answer, toast
  const ROWS = [
    [true, 3, ["Cleared 3 completed items.", "info"]],
    [true, 1, ["Cleared 1 completed item.", "info"]],
    [true, new Error("Failed to clear completed items: database is locked"),
      ["Failed to clear completed items: database is locked", "error"]],
    [false, 3, null],
  ];
  for (const [confirmed, answer, toast] of ROWS) {
    test(`Clear ${confirmed ? "confirmed" : "declined"}: ${toast ? toast[0] : "nothing sent"}`, async () => {
      await draw({});
      answerConfirm(confirmed);
      answers.clear_completed = answer;
      click(byId("btn-clear-done"));
      await settle();
      assert.deepEqual(confirmations, ["Permanently delete all completed items? This cannot be undone."]);
      assert.equal(sent.some((r) => r.command === "clear_completed"), confirmed);
      assert.deepEqual(shown(), toast ? [toast] : []);
    });
  }
});
