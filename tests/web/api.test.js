// The command bridge against a fake shell: the command and argument keys of
// every function, the history/done mapping, web addresses and rejections.
import assert from "node:assert/strict";
import { afterEach, describe, test } from "node:test";

import * as api from "../../web/api.js";
import { NO_SHELL_TEXT } from "../../web/shell.js";
import { USE_MOCK_DATA } from "../../web/utils/mock-data.js";
import { installFakeShell, removeFakeShell } from "./support/fake-shell.js";

afterEach(removeFakeShell);

const newItem = { title: "Read later", item_type: "url", source_path: "https://example.com/", category: "read" };
const update = { id: "id-1", title: "Renamed", scheduled_at: "2024-06-13T09:00:00.000Z" };

// function, arguments, command, argument object sent
const CALLS = [
  ["addItem", [newItem], "add_item", { item: newItem }],
  ["getItems", ["inbox"], "get_items", { view: "inbox" }],
  ["getItem", ["id-1"], "get_item", { id: "id-1" }],
  ["updateItem", [update], "update_item_cmd", { update }],
  ["completeItem", ["id-1"], "complete_item", { id: "id-1" }],
  ["restoreItem", ["id-1"], "restore_item", { id: "id-1" }],
  ["snoozeItem", ["id-1", "2024-06-13T09:00:00.000Z"], "snooze_item", { id: "id-1", until: "2024-06-13T09:00:00.000Z" }],
  ["putBackItem", [{ id: "id-1", status: "inbox" }], "put_back_item", { item: { id: "id-1", status: "inbox" } }],
  ["deleteItem", ["id-1"], "delete_item", { id: "id-1" }],
  ["hardDeleteItem", ["id-1"], "hard_delete_item", { id: "id-1" }],
  ["completeItems", [["id-1", "id-2"]], "complete_items", { ids: ["id-1", "id-2"] }],
  ["deleteItems", [["id-1"]], "delete_items", { ids: ["id-1"] }],
  ["putBackItems", [[{ id: "id-1", status: "inbox" }]], "put_back_items", { items: [{ id: "id-1", status: "inbox" }] }],
  ["clearCompleted", [], "clear_completed", {}],
  ["getViewCounts", [], "get_view_counts", {}],
  ["openItem", ["/home/u/Report final.pdf"], "open_item", { sourcePath: "/home/u/Report final.pdf" }],
  ["checkFileExists", ["/home/u/a.txt"], "check_file_exists", { sourcePath: "/home/u/a.txt" }],
  ["checkDuplicate", ["/home/u/a.txt"], "check_duplicate", { sourcePath: "/home/u/a.txt" }],
  ["relocateFile", ["id-1", "/home/u/moved.txt"], "relocate_file", { id: "id-1", newPath: "/home/u/moved.txt" }],
  ["searchItems", ["repo"], "search", { query: "repo" }],
  ["getAllSettings", [], "get_all_settings", {}],
  ["saveSetting", ["theme", "dark"], "save_setting", { key: "theme", value: "dark" }],
  ["setAutostart", [false], "set_autostart", { enabled: false }],
  ["isAutostartEnabled", [], "is_autostart_enabled", {}],
  ["exportBackup", [], "export_backup", {}],
  ["importBackup", [], "import_backup", {}],
  ["openDataLocation", [], "open_data_location", {}],
  ["listBackups", [], "list_backups", {}],
  ["openBackupsFolder", [], "open_backups_folder", {}],
  ["restoreBackup", ["quorvel-backup-2026-12-19.json"], "restore_backup", { name: "quorvel-backup-2026-12-19.json" }],
  ["pickFile", [], "pick_file", {}],
  ["pickFolder", [], "pick_folder", {}],
  ["detectItemType", ["https://example.com/v"], "detect_item_type_cmd", { source: "https://example.com/v" }],
  ["getFileMetadata", ["/home/u/a.txt"], "get_file_metadata_cmd", { path: "/home/u/a.txt" }],
];

describe("command bridge", () => {
  test("the sample data is off as delivered", () => {
    assert.equal(USE_MOCK_DATA, false);
  });

  test("the bridge has exactly one function per listed command", () => {
    const exported = Object.keys(api).filter((name) => typeof api[name] === "function");
    assert.deepEqual(exported.sort(), CALLS.map(([name]) => name).sort());
  });

  test("each function sends its command with camel-case keys and resolves with the answer", async () => {
    const sent = installFakeShell((request) => ({ answered: request.command }));
    for (const [name, args, command, sentArgs] of CALLS) {
      sent.length = 0;
      const result = await api[name](...args);
      assert.deepEqual(sent, [{ command, args: sentArgs }], name);
      assert.deepEqual(result, { answered: command }, name);
    }
  });

  test('"history" is sent as "done"; other names as given', async () => {
    const sent = installFakeShell(() => []);
    for (const view of ["history", "done", "all", "today", "Inbox", ""]) await api.getItems(view);
    assert.deepEqual(
      sent.map((request) => request.args.view),
      ["done", "done", "all", "today", "Inbox", ""],
    );
  });

  test("a native rejection reaches the caller as the same text", async () => {
    const text = "Item not found: Query returned no rows";
    installFakeShell(() => new Error(text));
    await assert.rejects(api.completeItem("missing"), (reason) => reason === text);
  });

  test("without the shell every call rejects and no sample data is shown", async () => {
    for (const call of [() => api.getItems("inbox"), () => api.getViewCounts(), () => api.addItem(newItem)]) {
      await assert.rejects(call(), (reason) => reason === NO_SHELL_TEXT);
    }
  });
});

describe("opening a source", () => {
  test("only lower-case http and https addresses go to the browser", async () => {
    const sent = installFakeShell();
    const browser = (url) => ({ service: "opener", action: "open-url", url, with: null });
    const native = (sourcePath) => ({ command: "open_item", args: { sourcePath } });
    const rows = [
      ["https://example.com/a?b=1", browser],
      ["http://example.com/", browser],
      ["HTTPS://EXAMPLE.COM/", native],
      ["Http://example.com/", native],
      [" https://example.com/", native],
      ["mailto:someone@example.com", native],
      ["/home/u/Documents", native],
      ["C:\\Users\\u\\file.txt", native],
    ];
    for (const [source, expected] of rows) {
      sent.length = 0;
      await api.openItem(source);
      assert.deepEqual(sent, [expected(source)], source);
    }
  });

  test("a web address that cannot be opened rejects with text", async () => {
    installFakeShell(() => new Error("Failed to open URL: no handler for https"));
    await assert.rejects(api.openItem("https://example.com/"), (reason) => reason === "Failed to open URL: no handler for https");
  });
});
