/*
 * Checks what setting up a database file leaves behind: its tables, indexes, triggers and default
 * settings, the repair of older or damaged files, and the error text when a step fails. TempDb
 * serves the tests that need a file already set up; the others use a raw Connection::open, so that
 * they can put their own objects in the file before init_database runs. Tests of a restart change
 * the file in an inner scope, which closes the connection, then call file.restart() and look again
 * through a new connection.
 */
#include <gtest/gtest.h>

#include "db/store.h"
#include "db/schema.h"
#include "db/settings.h"
#include "db/views.h"
#include "support/temp_db.h"

using namespace quorvel::db;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;

namespace {

// Collects the first column of each row as text. A step that fails reads as the end of the rows,
// so an error midway shows up as a list that is too short.
std::vector<std::string> strings(Connection& db, std::string const& sql)
{
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement) << statement.error();
    std::vector<std::string> out;
    while (statement && statement->step().value_or(false))
        out.push_back(statement->text(0));
    return out;
}

using Names = std::vector<std::string>;

// The tests compare whole maps with this one, so a missing, extra or altered default fails them.
SettingsMap const defaults {
    { "theme", "system" },
    { "close_to_tray", "true" },
    { "launch_at_startup", "false" },
    { "notifications_enabled", "true" },
    { "default_reminder", "tomorrow_9am" },
    { "snooze_default", "1_hour" },
    { "shortcut_quick_capture", "CmdOrCtrl+Shift+L" },
    { "quick_capture_enabled", "true" },
    { "onboarding_complete", "false" },
    { "clock_style", "locale" },
    { "week_start", "locale" },
};

} // namespace

TEST(Schema, AFreshFileGetsEveryObjectAndTheDefaults)
{
    TempDb file;
    Connection db = file.connect();
    // FTS5 keeps its own tables, such as items_fts_data, under the index's name; the pattern
    // leaves those out. In LIKE the last underscore stands for one character, so items_fts itself,
    // with nothing after it, stays in.
    EXPECT_EQ(strings(db,
                  "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'items_fts_%' ORDER BY name"),
        (Names { "items", "items_fts", "reminder_log", "settings" }));
    // The name pattern leaves out the indexes that SQLite makes by itself for primary keys.
    EXPECT_EQ(strings(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name"),
        (Names { "idx_items_category", "idx_items_scheduled", "idx_items_status", "idx_items_type" }));
    EXPECT_EQ(strings(db, "SELECT name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
        (Names { "items_ad", "items_ai", "items_au" }));
    // Sorting by cid compares the columns in their order in the table, not just their names.
    EXPECT_EQ(strings(db, "SELECT name FROM pragma_table_info('items') ORDER BY cid"),
        (Names { "id", "title", "item_type", "source_path", "note", "category", "priority", "status", "scheduled_at",
            "reminder_fired", "snoozed_until", "completed_at", "created_at", "updated_at", "file_name",
            "file_extension", "file_size", "tags" }));
    EXPECT_EQ(strings(db, "PRAGMA journal_mode"), (Names { "wal" }));
    EXPECT_EQ(read_all_settings(db), defaults);
}

TEST(Schema, AnOldFileWithoutTagsIsUpgradedAndIndexed)
{
    TempDir dir;
    std::string const path = (dir.path() / "quorvel.db").string();
    {
        // A raw open runs no setup, so the file holds just this table. The scope closes the
        // connection before the file is opened again.
        auto old = Connection::open(path);
        ASSERT_TRUE(old);
        ASSERT_TRUE(old->exec(R"sql(
            CREATE TABLE items (id TEXT PRIMARY KEY, title TEXT NOT NULL, item_type TEXT NOT NULL DEFAULT 'task',
                source_path TEXT, note TEXT, category TEXT DEFAULT 'do', priority INTEGER DEFAULT 0,
                status TEXT NOT NULL DEFAULT 'inbox', scheduled_at TEXT, reminder_fired INTEGER DEFAULT 0,
                snoozed_until TEXT, completed_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
                file_name TEXT, file_extension TEXT, file_size INTEGER);
            INSERT INTO items (id, title, created_at, updated_at) VALUES
                ('a', 'Old receipt', '2023-01-01T00:00:00+00:00', '2023-01-01T00:00:00+00:00'),
                ('b', 'Old letter', '2023-01-02T00:00:00+00:00', '2023-01-02T00:00:00+00:00');
        )sql"));
    }
    auto db = Connection::open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(init_database(*db));
    EXPECT_EQ(strings(*db, "SELECT name FROM pragma_table_info('items') WHERE name = 'tags'"), (Names { "tags" }));
    auto const all = list_view(*db, "all");
    ASSERT_TRUE(all) << all.error();
    ASSERT_EQ(all->size(), 2u);
    // The added column is NULL for rows that were there before, not an empty text.
    for (auto const& item : *all)
        EXPECT_FALSE(item.tags);
    // Both rows were written before there was an index or a trigger, so finding them shows that
    // the upgrade indexes existing rows too.
    EXPECT_EQ(search_items(*db, "old")->size(), 2u);
}

TEST(Schema, RestartsKeepChangedSettingsAndRestoreRemovedDefaults)
{
    TempDb file;
    {
        Connection db = file.connect();
        ASSERT_TRUE(write_setting(db, "theme", "dark"));
        // The two edits pull in opposite directions: the changed value must survive the restart,
        // while the deleted row must come back with its default.
        ASSERT_TRUE(db.exec("DELETE FROM settings WHERE key = 'snooze_default'"));
    }
    file.restart();
    Connection db = file.connect();
    SettingsMap expected = defaults;
    expected["theme"] = "dark";
    EXPECT_EQ(read_all_settings(db), expected);
}

TEST(Schema, ARestartRebuildsAnIndexOutOfStep)
{
    TempDb file;
    {
        Connection db = file.connect();
        NewItem item;
        item.title = "kept in step";
        ASSERT_TRUE(insert_item(db, item));
        // Rows changed behind the triggers' back: the index no longer matches.
        ASSERT_TRUE(db.exec("DROP TRIGGER items_ai; INSERT INTO items (id, title, created_at, updated_at) "
                            "VALUES ('x', 'unindexed', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');"));
        // Shows that the row really is missing from the index; without this the search after the
        // restart could pass with no rebuild at all.
        EXPECT_TRUE(search_items(db, "unindexed")->empty());
    }
    file.restart();
    Connection db = file.connect();
    EXPECT_EQ(search_items(db, "unindexed")->size(), 1u);
    EXPECT_EQ(search_items(db, "kept")->size(), 1u);
    // The dropped items_ai is back as well, so rows inserted from here on are indexed again.
    EXPECT_EQ(strings(db, "SELECT name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
        (Names { "items_ad", "items_ai", "items_au" }));
}

TEST(Schema, ARestartKeepsAnIndexInStepAndRebuildsOneMissingARow)
{
    TempDb file;
    // Dumps the index's raw storage. Equal dumps before and after a restart mean that the index
    // was not written anew, which a search result could not show.
    auto const blocks = [](Connection& db) { return strings(db, "SELECT id || ':' || hex(block) FROM items_fts_data"); };
    Names kept;
    {
        Connection db = file.connect();
        // One index segment per insert: a rebuild would write them as one.
        for (char const* title : { "first receipt", "second receipt", "third receipt" }) {
            NewItem item;
            item.title = title;
            ASSERT_TRUE(insert_item(db, item));
        }
        kept = blocks(db);
    }
    file.restart();
    {
        Connection db = file.connect();
        EXPECT_EQ(blocks(db), kept);
        EXPECT_EQ(search_items(db, "receipt")->size(), 3u);
        // One row taken out of the index alone: the counts no longer agree.
        ASSERT_TRUE(db.exec("INSERT INTO items_fts(items_fts, rowid, title, note, file_name, source_path, tags) "
                            "SELECT 'delete', rowid, title, note, file_name, source_path, tags FROM items "
                            "WHERE title = 'first receipt'"));
        // The FTS5 'delete' command has to be given the values that were indexed, so they are read
        // from the row itself. The row stays in items, leaving three items against two index
        // entries.
        EXPECT_EQ(search_items(db, "receipt")->size(), 2u);
    }
    file.restart();
    Connection db = file.connect();
    EXPECT_EQ(search_items(db, "receipt")->size(), 3u);
    // The rebuilt index finds the same rows but is stored differently from the three segments
    // written one by one.
    EXPECT_NE(blocks(db), kept);
}

TEST(Schema, EachFailingStepStopsWithItsMessage)
{
    // The setup runs on a raw connection before init_database and takes a name that one of its
    // steps needs; expected is the whole message, the step's prefix followed by SQLite's own text.
    struct Case {
        char const* setup;
        char const* expected;
    };
    for (auto const& c : {
             // An unrelated table already holds the name: its index cannot be made.
             Case { "CREATE TABLE items (id TEXT);", "Failed to create tables: no such column: status" },
             Case { "CREATE VIEW items_fts AS SELECT 1;",
                 "Failed to create FTS table: use DROP VIEW to delete view items_fts" },
             Case { "CREATE VIEW settings AS SELECT 'theme' AS key, 'x' AS value;",
                 "Failed to insert default setting: cannot modify settings because it is a view" },
         }) {
        TempDir dir;
        auto db = Connection::open((dir.path() / "quorvel.db").string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(c.setup)) << c.setup;
        auto const result = init_database(*db);
        ASSERT_FALSE(result) << c.setup;
        EXPECT_EQ(result.error(), c.expected);
    }
}

TEST(Schema, TheStandardOpenReportsWhatTheEngineSays)
{
    TempDir dir;
    // SQLite would create a missing file, but not the missing folders above it.
    auto const missing = open_connection((dir.path() / "no" / "such" / "folder" / "quorvel.db").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Database could not be opened: unable to open database file");
}
