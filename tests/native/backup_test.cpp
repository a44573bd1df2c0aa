/*
 * Checks backup export and import on real database files and folders, with FakeDialogs answering
 * in place of a file chooser. An export opens the database, reads it, builds the JSON text, asks
 * for a path and then writes. An import asks first, reads and checks the file, and opens the
 * database last. The failure tables pin both orders through the error text and the number of
 * dialogs shown. Tests of failing commands also compare the folder or the database with its
 * earlier state, since a failure must change nothing.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "commands/backup.h"
#include "db/settings.h"
#include "db/store.h"
#include "support/fake_shell.h"
#include "support/fixtures.h"
#include "support/system.h"
#include "support/temp_db.h"

using namespace quorvel;
using commands::backup_text;
using commands::export_backup;
using commands::import_backup;
using commands::parse_backup;
using db::Connection;
using db::Item;
using db::NewItem;
using db::SettingsMap;
using quorvel::testing::FakeDialogs;
using quorvel::testing::read_file;
using quorvel::testing::system_text_for;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;
using quorvel::testing::titled;
using quorvel::testing::Trouble;
using quorvel::testing::write_file;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The settings expected from a database in which no test has written one; tests that write a
// setting change a copy of this map.
SettingsMap const defaults = db::default_settings();

// Sorted, because a directory iterator promises no order. Comparing the whole list also reveals a
// temporary file left beside the backup.
Names names_in(fs::path const& folder)
{
    Names names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(quorvel::path_to_utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

unsigned mode_of(fs::path const& path)
{
    // The call is qualified to reach the helper from the support code and not this function again.
    // A failure is recorded and gives 0, so the calling test goes on to its other checks.
    auto const mode = quorvel::testing::mode_of(path);
    EXPECT_TRUE(mode) << path;
    return mode.value_or(0);
}

// Every field set, so that a reader or writer that drops one is noticed.
Item full_item(std::string id)
{
    Item item;
    item.id = std::move(id);
    item.title = "Café — 日本 📎";
    item.item_type = "file";
    item.source_path = "/home/ana/Café.pdf";
    item.category = "read";
    item.priority = -2;
    item.status = "scheduled";
    item.scheduled_at = "2024-05-02T07:00:00.000Z";
    item.reminder_fired = true;
    item.created_at = "2024-05-01T08:00:00+00:00";
    item.updated_at = "2024-05-01T08:00:00.5+00:00";
    item.file_name = "Café.pdf";
    item.file_extension = ".pdf";
    // This is 2 to the 53rd power plus one. A reader that went through a double would give back
    // 9007199254740992.
    item.file_size = 9007199254740993; // not exact as a double
    item.tags = "a \"quoted\"\ttag";
    return item;
}

// The items a database exports, keyed by id: the database yields no order.
std::map<std::string, Item> by_id(std::vector<Item> const& items)
{
    std::map<std::string, Item> map;
    for (auto const& item : items)
        map.emplace(item.id, item);
    return map;
}

// Reads through a fresh connection, so it sees what has been committed to the file and not the
// unfinished work of another connection. A failed read is recorded as a test failure and yields an
// empty snapshot. Deleted items are absent from the result, as they are from a backup.
db::Snapshot current(TempDb const& file)
{
    auto db = file.connect();
    auto snapshot = db::export_snapshot(db);
    EXPECT_TRUE(snapshot) << snapshot.error();
    return snapshot.value_or(db::Snapshot {});
}

// The tests prepare and inspect the database through db, while each export or import opens the
// same file through a KeptConnection of its own. The two therefore meet only in the file, as two
// separate users of it would.
class BackupTest : public ::testing::Test {
protected:
    Item add(NewItem const& item)
    {
        auto added = db::insert_item(db, item);
        EXPECT_TRUE(added) << added.error();
        return added.value_or(Item {});
    }

    Result<std::string> export_to(fs::path const& path)
    {
        // The chosen path has to be set before the command runs, as the fake dialog answers at
        // once. It is passed as UTF-8, which keeps names beyond ASCII intact.
        dialogs.answer = quorvel::path_to_utf8(path);
        db::KeptConnection kept(state.db_path);
        return export_backup(kept, dialogs);
    }

    Result<std::string> import_from(fs::path const& path)
    {
        dialogs.answer = quorvel::path_to_utf8(path);
        db::KeptConnection kept(state.db_path);
        return import_backup(kept, dialogs);
    }

    // The order of these members matters: db and state are both built from file, and since members
    // are destroyed in reverse, the connection closes before the database file's owner goes away.
    TempDb file;
    Connection db = file.connect();
    TempDir folder;
    AppState state { file.path() };
    // Shared by all commands of one test, so requests adds up: after an export and an import it
    // holds two, in that order.
    FakeDialogs dialogs;
};

} // namespace

// Compares the text byte by byte, so a change in indentation, member order, escaping or the final
// line end shows up here. Empty lists and maps stay on one line, absent values are written as
// null, and letters beyond ASCII are written as they are, without escapes.
TEST(BackupText, IsTwoSpaceJsonWithMembersInOrderAndNoFinalLineEnd)
{
    struct Case {
        db::Snapshot snapshot;
        std::string text;
    };
    Case const cases[] = {
        { { {}, {}, "1.0.0", "2024-05-01T08:30:00+00:00" },
            "{\n"
            "  \"version\": \"1.0.0\",\n"
            "  \"exported_at\": \"2024-05-01T08:30:00+00:00\",\n"
            "  \"items\": [],\n"
            "  \"settings\": {}\n"
            "}" },
        { { { full_item("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab") }, { { "theme", "dark" }, { "user_name", "Zoë" } },
              "1.0.0", "2024-05-01T08:30:00.123+00:00" },
            "{\n"
            "  \"version\": \"1.0.0\",\n"
            "  \"exported_at\": \"2024-05-01T08:30:00.123+00:00\",\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"id\": \"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\",\n"
            "      \"title\": \"Café — 日本 📎\",\n"
            "      \"item_type\": \"file\",\n"
            "      \"source_path\": \"/home/ana/Café.pdf\",\n"
            "      \"note\": null,\n"
            "      \"category\": \"read\",\n"
            "      \"priority\": -2,\n"
            "      \"status\": \"scheduled\",\n"
            "      \"scheduled_at\": \"2024-05-02T07:00:00.000Z\",\n"
            "      \"reminder_fired\": true,\n"
            "      \"snoozed_until\": null,\n"
            "      \"completed_at\": null,\n"
            "      \"created_at\": \"2024-05-01T08:00:00+00:00\",\n"
            "      \"updated_at\": \"2024-05-01T08:00:00.5+00:00\",\n"
            "      \"file_name\": \"Café.pdf\",\n"
            "      \"file_extension\": \".pdf\",\n"
            "      \"file_size\": 9007199254740993,\n"
            "      \"tags\": \"a \\\"quoted\\\"\\ttag\"\n"
            "    }\n"
            "  ],\n"
            "  \"settings\": {\n"
            "    \"theme\": \"dark\",\n"
            "    \"user_name\": \"Zoë\"\n"
            "  }\n"
            "}" },
    };
    for (auto const& [snapshot, text] : cases) {
        // Writing and reading are checked against the same literal text, so a mistake made alike
        // in both directions cannot cancel itself out.
        EXPECT_EQ(backup_text(snapshot), text);
        // What is written reads back as it was.
        auto const parsed = parse_backup(text);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->items, snapshot.items);
        EXPECT_EQ(parsed->settings, snapshot.settings);
        EXPECT_EQ(parsed->version, snapshot.version);
        EXPECT_EQ(parsed->exported_at, snapshot.exported_at);
    }
}

TEST_F(BackupTest, ExportWritesEveryItemButDeletedOnesAndEverySetting)
{
    std::vector<Item> kept { add(titled("inbox")) };
    NewItem timed = titled("scheduled");
    timed.scheduled_at = "2030-01-01T09:00:00.000Z";
    kept.push_back(add(timed));
    // The item returned by the change is kept, not the one first added, because marking it done
    // alters fields that the backup must hold in their new state.
    kept.push_back(*db::mark_item_done(db, add(titled("done")).id));
    kept.push_back(*db::snooze_until(db, add(titled("snoozed")).id, "2030-02-01T09:00:00.000Z"));
    // Marking an item deleted leaves its row in the table with the status "deleted", so the export
    // has to leave it out on purpose.
    ASSERT_TRUE(db::mark_item_deleted(db, add(titled("deleted")).id));
    ASSERT_TRUE(db::write_setting(db, "user_name", "Zoë"));

    fs::path const target = folder.path() / "quorvel-backup.json";
    EXPECT_EQ(export_to(target), "Backup exported successfully.");

    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, "save");
    EXPECT_EQ(dialogs.requests[0].title, "Export Quorvel Backup");
    EXPECT_EQ(dialogs.requests[0].proposed_name, "quorvel-backup.json");
    ASSERT_TRUE(dialogs.requests[0].filter);
    EXPECT_EQ(dialogs.requests[0].filter->name, "JSON Files");
    EXPECT_EQ(dialogs.requests[0].filter->extensions, Names { "json" });

    std::string const text = read_file(target);
    auto const written = parse_backup(text);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(by_id(written->items), by_id(kept));
    // The backup holds the whole map, not just what was changed: the defaults are expected with
    // this one entry replaced.
    SettingsMap settings = defaults;
    settings["user_name"] = "Zoë";
    EXPECT_EQ(written->settings, settings);
    EXPECT_EQ(written->version, "1.0.0");
    EXPECT_TRUE(written->exported_at.ends_with("+00:00")) << written->exported_at;
    // Writing the parsed backup again must give the same bytes, which shows that parsing lost
    // nothing the writer puts out.
    EXPECT_EQ(backup_text(*written), text);
}

TEST_F(BackupTest, ExportOfAnEmptyDatabaseHoldsTheDefaultSettings)
{
    fs::path const target = folder.path() / "quorvel-backup.json";
    EXPECT_EQ(export_to(target), "Backup exported successfully.");
    std::string const text = read_file(target);
    EXPECT_NE(text.find("\n  \"items\": [],\n"), std::string::npos) << text;
    EXPECT_EQ(parse_backup(text)->settings, defaults);
}

// Each case fails at a later step than the one before or at the same one, and asks tells whether
// the dialog was reached. The user is asked for a path only once the text is ready, so a broken
// database is reported without a pointless question.
TEST(BackupExport, RejectsInTheOrderOfItsSteps)
{
    struct Case {
        char const* label;
        char const* sql; // run on the database first
        bool database_missing;
        std::optional<std::string> answer; // the dialog's, inside the folder
        std::string text;
        bool asks;
    };
    // In the third case the title is the bytes 62 61 FF. The first two are plain ASCII, so the
    // error names index 2, counted from zero. The cast to TEXT makes SQLite store the bytes as
    // text without checking them.
    Case const cases[] = {
        { "no database", nullptr, true, "out.json", "Database could not be opened: unable to open database file",
            false },
        { "unreadable items", "DROP TABLE items", false, "out.json", "no such table: items", false },
        { "text that is not UTF-8",
            "INSERT INTO items (id, title, created_at, updated_at) VALUES ('x', CAST(X'6261ff' AS TEXT), 'c', 'u')",
            false, "out.json", "Failed to serialize backup: invalid UTF-8 byte at index 2: 0xFF", false },
        { "cancelled", nullptr, false, std::nullopt, "Export cancelled.", true },
        { "a folder in the way", nullptr, false, "taken.json",
            "Failed to write backup file: " + system_text_for(Trouble::IsAFolder), true },
        { "no such folder", nullptr, false, "missing/out.json",
            "Failed to write backup file: " + system_text_for(Trouble::NoSuchFolder), true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        TempDb file;
        if (c.sql) {
            ASSERT_TRUE(file.connect().exec(c.sql));
        }
        TempDir folder;
        // A folder already bears the chosen name. The file inside it shows afterwards that the
        // failed export neither replaced nor emptied the folder.
        fs::create_directory(folder.path() / "taken.json");
        write_file(folder.path() / "taken.json" / "kept", "kept");
        // SQLite can create a missing database file but not a missing folder, so a path below one
        // makes opening fail.
        AppState const state { c.database_missing ? (folder.path() / "missing" / "quorvel.db").string() : file.path() };
        FakeDialogs dialogs;
        // Without an answer the fake dialog acts as if the user had cancelled.
        if (c.answer)
            dialogs.answer = (folder.path() / *c.answer).string();

        db::KeptConnection kept(state.db_path);
        auto const answer = export_backup(kept, dialogs);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.text);
        EXPECT_EQ(dialogs.requests.size(), c.asks ? 1u : 0u);
        // Holds for every case: no backup, no temporary file and no newly made "missing" folder
        // may remain.
        EXPECT_EQ(names_in(folder.path()), Names { "taken.json" });
        EXPECT_EQ(read_file(folder.path() / "taken.json" / "kept"), "kept");
    }
}

// Runs in a child process of its own: the limit must not reach other tests.
[[noreturn]] void export_with_files_limited_to(std::uint64_t bytes, TempDb const& file, fs::path const& target)
{
    quorvel::testing::limit_file_sizes(bytes);
    FakeDialogs dialogs;
    dialogs.answer = target.string();
    db::KeptConnection kept(file.path());
    auto const answer = export_backup(kept, dialogs);
    // A death test can match only what the child writes to stderr, so the outcome is printed
    // there, success and failure alike.
    std::fprintf(stderr, "[%s]\n", answer ? answer->c_str() : answer.error().c_str());
    // Leaves at once, without destructors or exit handlers, so the child cleans up nothing that
    // the parent still has to look at. The code is 0 even if the export failed; the printed text
    // alone decides the test.
    std::_Exit(0);
}

TEST(BackupDeathTest, AWriteThatFailsHalfWayLeavesTheOldFileAsItWas)
{
    if (auto const why = quorvel::testing::without(quorvel::testing::PosixFiles::SizeLimit))
        GTEST_SKIP() << *why;
    TempDb file;
    {
        // The block closes this connection before the child process opens the same database.
        auto db = file.connect();
        NewItem big = titled("big");
        // The note alone takes 524288 bytes, twice the child's limit of 262144, so the backup
        // cannot fit whatever else it holds.
        big.note = std::string(512 * 1024, 'x');
        ASSERT_TRUE(db::insert_item(db, big));
    }
    TempDir folder;
    fs::path const target = folder.path() / "quorvel-backup.json";
    write_file(target, "the previous backup");

    // Room for the database's companion files, but the half-megabyte note
    // runs out of it in the middle of the backup.
    EXPECT_EXIT(export_with_files_limited_to(256 * 1024, file, target), ::testing::ExitedWithCode(0),
        "\\[Failed to write backup file: File too large\\]");

    // The old text survives only if the new text goes to another file first and takes the old
    // one's place once complete. The list of names then shows that the unfinished file was
    // removed.
    EXPECT_EQ(read_file(target), "the previous backup");
    EXPECT_EQ(names_in(folder.path()), Names { "quorvel-backup.json" });
}

// Replacing a file by a new one would normally lose its permissions and turn a link into a plain
// file. The cases check that the export carries both over, and that a file with no predecessor
// gets the usual mode.
TEST_F(BackupTest, ReplacingAFileKeepsItsLinkAndItsPermissions)
{
    using quorvel::testing::PosixFiles;
    for (auto const needed : { PosixFiles::Modes, PosixFiles::Links }) {
        if (auto const why = quorvel::testing::without(needed))
            GTEST_SKIP() << *why;
    }
    // A new file should get 0666 without the bits in the umask: with a umask of 022 that is 0644.
    unsigned const umask_now = quorvel::testing::current_umask();
    // With its ending the name has 255 bytes, the longest that common Linux file systems allow, so
    // nothing can be added to it.
    std::string const long_name = std::string(250, 'b') + ".json";

    struct Case {
        char const* label;
        std::function<void(fs::path const&)> prepare;
        char const* chosen;
        char const* written; // the file that must hold the text
        unsigned mode;
        Names names;
    };
    Case const cases[] = {
        { "a new file", [](fs::path const&) {}, "new.json", "new.json", 0666u & ~unsigned(umask_now), { "new.json" } },
        { "an existing file",
            [](fs::path const& dir) {
                write_file(dir / "old.json", "old");
                // With a common umask such as 022 or 077 a new file would not get 0604 by itself,
                // so finding it afterwards means the mode was carried over.
                fs::permissions(dir / "old.json", fs::perms(0604));
            },
            "old.json", "old.json", 0604, { "old.json" } },
        { "a link",
            [](fs::path const& dir) {
                fs::create_directory(dir / "real");
                write_file(dir / "real" / "target.json", "old");
                fs::permissions(dir / "real" / "target.json", fs::perms(0640));
                // The link is relative and must be resolved from the folder it lies in, not from
                // the directory the tests run in.
                fs::create_symlink("real/target.json", dir / "link.json");
            },
            "link.json", "real/target.json", 0640, { "link.json", "real" } },
        { "a link to nothing yet",
            [](fs::path const& dir) {
                fs::create_directory(dir / "real");
                // The link's target does not exist, yet the export must create it there and not
                // put a file in place of the link.
                fs::create_symlink("real/later.json", dir / "link.json");
            },
            "link.json", "real/later.json", 0666u & ~unsigned(umask_now), { "link.json", "real" } },
        // No temporary name fits beside it, so the file is written in place.
        { "a name too long for a temporary file",
            [&](fs::path const& dir) {
                write_file(dir / long_name, "old");
                fs::permissions(dir / long_name, fs::perms(0604));
            },
            long_name.c_str(), long_name.c_str(), 0604, { long_name } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        c.prepare(dir.path());
        // Reading a link fails for a plain or missing file. Taking the error code avoids an
        // exception and leaves the path empty, which later tells the link cases from the others.
        std::error_code ignored;
        fs::path const link_before = fs::read_symlink(dir.path() / c.chosen, ignored);

        EXPECT_EQ(export_to(dir.path() / c.chosen), "Backup exported successfully.");
        EXPECT_TRUE(parse_backup(read_file(dir.path() / c.written)));
        EXPECT_EQ(mode_of(dir.path() / c.written), c.mode);
        EXPECT_EQ(names_in(dir.path()), c.names);
        if (!link_before.empty()) {
            EXPECT_TRUE(fs::is_symlink(dir.path() / c.chosen));
            EXPECT_EQ(fs::read_symlink(dir.path() / c.chosen, ignored), link_before);
            // The folder of the real file is checked too, since a temporary file for the swap
            // could have been left there instead of beside the link.
            EXPECT_EQ(names_in(dir.path() / "real"), Names { fs::path(c.written).filename().string() });
        }
    }
}

// The name passes from UTF-8 to a path, through the dialog as UTF-8 and back to a path; a step
// that used another encoding would miss the folder or create a different file.
TEST_F(BackupTest, AFolderNamedWithLettersBeyondAsciiTakesTheBackupAndGivesItBack)
{
    fs::path const named = folder.path() / quorvel::path_from_utf8("Zo\xC3\xAB \xC3\x85gren \xE6\x97\xA5\xE6\x9C\xAC");
    fs::create_directory(named);
    fs::path const target = named / quorvel::path_from_utf8("sauvegarde d\xE2\x80\x99\xC3\xA9t\xC3\xA9.json");
    write_file(target, "the previous backup");
    add(titled("kept"));

    ASSERT_EQ(export_to(target).value(), "Backup exported successfully.");
    // Replaced whole, with nothing left beside it.
    EXPECT_TRUE(parse_backup(read_file(target)));
    EXPECT_EQ(names_in(named), Names { quorvel::path_to_utf8(target.filename()) });

    // Emptied first, so that the item counted below can only come from the file. The message uses
    // the singular for exactly one item.
    ASSERT_TRUE(db.exec("DELETE FROM items"));
    EXPECT_EQ(import_from(target).value(), "Restored 1 item.");
}

TEST_F(BackupTest, ImportOfAnExportRestoresEveryItemAsItWas)
{
    add(titled("inbox"));
    NewItem timed = titled("scheduled, not yet fired");
    // This time is long past while the reminder has not fired. The import must bring the item back
    // in just that state and not mark it as fired.
    timed.scheduled_at = "2001-01-01T09:00:00.000Z";
    timed.note = "ünïcode";
    add(timed);
    Item const done = *db::mark_item_done(db, add(titled("done")).id);
    Item const deleted = add(titled("deleted"));
    ASSERT_TRUE(db::mark_item_deleted(db, deleted.id));
    // Holds three items, as the deleted one is left out, so the message below reads "Restored 3
    // items."
    auto const before = current(file);

    fs::path const path = folder.path() / "quorvel-backup.json";
    ASSERT_EQ(export_to(path), "Backup exported successfully.");

    // Changes made after the export are undone by the import; what the file
    // does not hold stays.
    db::UpdateItem change;
    // The order of a snapshot is not fixed, so this may be any of the three. If it is the done
    // item, it is changed and then removed, and the import restores it all the same.
    change.id = before.items[0].id;
    change.title = "changed";
    ASSERT_TRUE(db::update_item(db, change));
    ASSERT_TRUE(db::remove_item(db, done.id));
    ASSERT_TRUE(db::write_setting(db, "theme", "dark"));
    Item const added_later = add(titled("added later"));

    EXPECT_EQ(import_from(path), "Restored " + std::to_string(before.items.size()) + " items.");
    // The first request came from the export above, so the import's own is at index 1.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].kind, "open");
    EXPECT_EQ(dialogs.requests[1].title, "Import Quorvel Backup");
    ASSERT_TRUE(dialogs.requests[1].filter);
    EXPECT_EQ(dialogs.requests[1].filter->name, "JSON Files");
    EXPECT_EQ(dialogs.requests[1].filter->extensions, Names { "json" });

    auto const after = current(file);
    auto expected = by_id(before.items);
    // An import merges and does not replace the library: an item whose id the file lacks is kept
    // as it is.
    expected.emplace(added_later.id, added_later);
    EXPECT_EQ(by_id(after.items), expected);
    EXPECT_EQ(after.settings, before.settings);
    // The backup never held this item, so importing must not bring it back to life.
    EXPECT_EQ(db::fetch_item(db, deleted.id)->status, "deleted");
}

TEST_F(BackupTest, ImportTakesAnyVersionMissingNullablesAndReplacesADeletedItem)
{
    Item const deleted = add(titled("deleted here"));
    ASSERT_TRUE(db::mark_item_deleted(db, deleted.id));

    // Reuses the id of the deleted row, so the import runs into an existing item and must
    // overwrite every field, its status included.
    Item expected = full_item(deleted.id);
    expected.status = "done";
    expected.note = std::nullopt;
    Json item = db::item_to_json(expected);
    item.erase("note");
    item["colour"] = "unknown members are ignored";
    // The version and the export time must be present and be strings, but what they say is not
    // checked: neither an unknown version nor "whenever" stops the import.
    Json const document { { "version", "0.1-beta" }, { "comment", "ignored too" }, { "exported_at", "whenever" },
        { "items", Json::array({ item }) }, { "settings", { { "theme", "dark" } } } };
    fs::path const path = folder.path() / "old.json";
    write_file(path, document.dump(2));

    EXPECT_EQ(import_from(path), "Restored 1 item.");
    EXPECT_EQ(db::fetch_item(db, deleted.id), expected);
    // A failed read turns into an empty value here, so it fails the comparison instead of
    // throwing.
    EXPECT_EQ(db::read_setting(db, "theme").value_or(std::nullopt), "dark");
}

TEST_F(BackupTest, ImportWithoutItemsStillWritesTheSettings)
{
    fs::path const path = folder.path() / "settings-only.json";
    write_file(path,
        R"({"version":"1.0.0","exported_at":"2024-01-01T00:00:00+00:00","items":[],"settings":{"user_name":"Ana"}})");
    EXPECT_EQ(import_from(path), "Restored 0 items.");
    EXPECT_EQ(db::read_setting(db, "user_name").value_or(std::nullopt), "Ana");
}

// The table runs from the dialog through reading, decoding, parsing and checking of fields to
// opening the database. Whichever step fails, the library must hold the same items and settings as
// before.
TEST(BackupImport, RejectsInTheOrderOfItsStepsAndWritesNothing)
{
    Json const good {
        { "version", "1.0.0" },
        { "exported_at", "2024-01-01T00:00:00+00:00" },
        { "items", Json::array({ db::item_to_json(full_item("a")), db::item_to_json(full_item("b")) }) },
        { "settings", { { "theme", "dark" } } },
    };
    auto const without = [&](std::string const& key) {
        Json document = good;
        document.erase(key);
        return document.dump();
    };
    // Puts one wrong value at the given place and leaves the rest valid, so the error can have no
    // other cause.
    auto const with = [&](Json::json_pointer const& at, Json const& value) {
        Json document = good;
        document[at] = value;
        return document.dump();
    };
    auto const item_without = [&](std::string const& key) {
        Json document = good;
        // The second item is damaged, not the first, so the index in the message proves that the
        // position is really counted.
        document["items"][1].erase(key);
        return document.dump();
    };

    struct Case {
        char const* label;
        std::optional<std::string> content; // no file at all when absent
        bool cancel;
        bool database_missing;
        std::string text;
    };
    // Positions in the messages count from one. The stray brace follows two spaces, "items" in
    // quotes, a colon, a space and a bracket, which makes column 13. The NUL comes after two
    // braces, at byte 3; the explicit length of 10 keeps the string from ending there. For the
    // nesting, the outer object is level 1 and takes 9 bytes up to the colon, so the 128th bracket
    // opens level 129 at byte 9 + 128 = 137.
    Case const cases[] = {
        { "cancelled", good.dump(), true, false, "Import cancelled." },
        { "no file", std::nullopt, false, false,
            "Failed to read backup file: " + system_text_for(Trouble::NoSuchFile) },
        { "not UTF-8", "{\"version\": \"\xff\"}", false, false,
            "Failed to read backup file: stream did not contain valid UTF-8" },
        { "an encoded surrogate", "{\"version\": \"\xed\xa0\x80\"}", false, false,
            "Failed to read backup file: stream did not contain valid UTF-8" },
        { "an overlong slash", "{\"version\": \"\xc0\xaf\"}", false, false,
            "Failed to read backup file: stream did not contain valid UTF-8" },
        { "a sequence cut off at the end", "{}\xe2\x82", false, false,
            "Failed to read backup file: stream did not contain valid UTF-8" },
        { "a syntax error", "{\n  \"version\": \"1.0.0\",\n  \"items\": [}", false, false,
            "Invalid backup file: parse error at line 3, column 13: syntax error "
            "while parsing value - unexpected '}'; expected '[', '{', or a literal" },
        { "not an object", "[]", false, false, "Invalid backup file: invalid type: expected an object" },
        { "a NUL byte after the document", std::string("{}\0garbage", 10), false, false,
            "Invalid backup file: unexpected NUL byte at byte 3" },
        { "nested too deep", "{\"items\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}", false, false,
            "Invalid backup file: nested deeper than 128 levels at byte 137" },
        { "no settings", without("settings"), false, false, "Invalid backup file: missing field `settings`" },
        { "no version", without("version"), false, false, "Invalid backup file: missing field `version`" },
        { "exported_at not text", with("/exported_at"_json_pointer, 1), false, false,
            "Invalid backup file: invalid type for field `exported_at`: expected a string" },
        { "items not a list", with("/items"_json_pointer, Json::object()), false, false,
            "Invalid backup file: invalid type for field `items`: expected an array" },
        { "a setting not text", with("/settings/theme"_json_pointer, true), false, false,
            "Invalid backup file: invalid type for setting `theme`: expected a string" },
        { "an item without title", item_without("title"), false, false,
            "Invalid backup file: missing field `title` in items[1]" },
        { "an item with a fractional priority", with("/items/0/priority"_json_pointer, 1.5), false, false,
            "Invalid backup file: invalid type for field `priority`: expected a 32-bit integer in items[0]" },
        { "an item that is no object", with("/items/1"_json_pointer, "b"), false, false,
            "Invalid backup file: invalid type: expected an object in items[1]" },
        // The file is read and checked before the database is opened.
        { "no database, bad file", without("items"), false, true, "Invalid backup file: missing field `items`" },
        { "no database", good.dump(), false, true, "Database could not be opened: unable to open database file" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        TempDb file;
        // Taken from the working database even in the cases that point the command at a missing
        // one, where the comparison below holds simply because that file is not used.
        auto const before = current(file);
        TempDir folder;
        fs::path const path = folder.path() / "backup.json";
        if (c.content)
            write_file(path, *c.content);
        AppState const state { c.database_missing ? (folder.path() / "missing" / "quorvel.db").string() : file.path() };
        FakeDialogs dialogs;
        if (!c.cancel)
            dialogs.answer = path.string();

        db::KeptConnection kept(state.db_path);
        auto const answer = import_backup(kept, dialogs);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.text);
        // Unlike an export, an import asks before anything else, so even a missing database is
        // reported only after one dialog.
        EXPECT_EQ(dialogs.requests.size(), 1u);
        auto const after = current(file);
        EXPECT_EQ(after.items, before.items);
        EXPECT_EQ(after.settings, before.settings);
    }
}

// A file the database refuses part of writes nothing at all, and says why.
TEST_F(BackupTest, AnImportThatFailsHalfWayLeavesTheLibraryAsItWas)
{
    add(titled("already here"));
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(full_item("item-" + std::to_string(i)));
    // Refusing an item in the middle leaves many on either side of it, so an import that wrote
    // items one by one would be caught with part of them stored.
    items[150].title = "refused";
    fs::path const path = folder.path() / "backup.json";
    write_file(path, *backup_text({ items, { { "theme", "dark" } }, "1.0.0", "2024-01-01T00:00:00+00:00" }));
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
    // open. Rows inserted before it go away only if the import rolls back as a whole.
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON items WHEN new.title = 'refused' BEGIN "
                        "SELECT RAISE(ABORT, 'the disk is full'); END;"));
    auto const before = current(file);

    auto const answer = import_from(path);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Failed to import backup: the disk is full");
    auto const after = current(file);
    EXPECT_EQ(after.items, before.items);
    // The file also changes the theme, so the settings have to belong to the same transaction as
    // the items.
    EXPECT_EQ(after.settings, before.settings);
}

TEST(BackupImport, AFolderIsNoFileToRead)
{
    TempDir folder;
    FakeDialogs dialogs;
    dialogs.answer = folder.path().string();
    // The chosen path is read before the database is opened, so the command fails without needing
    // this one.
    db::KeptConnection kept((folder.path() / "unused.db").string());
    auto const answer = import_backup(kept, dialogs);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Failed to read backup file: " + system_text_for(Trouble::IsAFolder));
}
