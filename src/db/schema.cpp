#include "db/schema.h"

#include <string>
#include <string_view>

#include "db/settings.h"

namespace quorvel::db {

namespace {

constexpr std::string_view CREATE_TABLES = R"sql(
CREATE TABLE IF NOT EXISTS items (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    item_type TEXT NOT NULL DEFAULT 'task',
    source_path TEXT,
    note TEXT,
    category TEXT DEFAULT 'do',
    priority INTEGER DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'inbox',
    scheduled_at TEXT,
    reminder_fired INTEGER DEFAULT 0,
    snoozed_until TEXT,
    completed_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    file_name TEXT,
    file_extension TEXT,
    file_size INTEGER,
    tags TEXT
);
CREATE INDEX IF NOT EXISTS idx_items_status ON items(status);
CREATE INDEX IF NOT EXISTS idx_items_scheduled ON items(scheduled_at);
CREATE INDEX IF NOT EXISTS idx_items_category ON items(category);
CREATE INDEX IF NOT EXISTS idx_items_type ON items(item_type);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT
);
CREATE TABLE IF NOT EXISTS reminder_log (
    id TEXT PRIMARY KEY,
    item_id TEXT NOT NULL,
    fired_at TEXT NOT NULL,
    action TEXT,
    FOREIGN KEY (item_id) REFERENCES items(id) ON DELETE CASCADE
);
)sql";

constexpr std::string_view RECREATE_FTS = R"sql(
DROP TRIGGER IF EXISTS items_ai;
DROP TRIGGER IF EXISTS items_ad;
DROP TRIGGER IF EXISTS items_au;
DROP TABLE IF EXISTS items_fts;
CREATE VIRTUAL TABLE items_fts USING fts5(
    title, note, file_name, source_path, tags,
    content='items', content_rowid='rowid'
);
)sql";

constexpr std::string_view FILL_FTS = "INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags) "
                                      "SELECT rowid, title, note, file_name, source_path, tags FROM items;";

constexpr std::string_view CREATE_TRIGGERS = R"sql(
CREATE TRIGGER IF NOT EXISTS items_ai AFTER INSERT ON items BEGIN
    INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags)
    VALUES (new.rowid, new.title, new.note, new.file_name, new.source_path, new.tags);
END;
CREATE TRIGGER IF NOT EXISTS items_ad AFTER DELETE ON items BEGIN
    INSERT INTO items_fts(items_fts, rowid, title, note, file_name, source_path, tags)
    VALUES ('delete', old.rowid, old.title, old.note, old.file_name, old.source_path, old.tags);
END;
CREATE TRIGGER IF NOT EXISTS items_au AFTER UPDATE ON items BEGIN
    INSERT INTO items_fts(items_fts, rowid, title, note, file_name, source_path, tags)
    VALUES ('delete', old.rowid, old.title, old.note, old.file_name, old.source_path, old.tags);
    INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags)
    VALUES (new.rowid, new.title, new.note, new.file_name, new.source_path, new.tags);
END;
)sql";

// The full-text objects as this version makes them: their stored text, read
// back from a fresh in-memory file, so that the comparison follows the
// statements above whatever the engine does to their text.
std::string fts_objects(Connection& db)
{
    auto statement = db.prepare("SELECT group_concat(type || ':' || name || ':' || sql, char(10)) FROM "
                                "(SELECT type, name, sql FROM sqlite_schema WHERE name IN "
                                "('items_fts', 'items_ai', 'items_ad', 'items_au') ORDER BY name)");
    if (!statement || !statement->step().value_or(false))
        return {};
    return statement->text(0);
}

std::string const& expected_fts_objects()
{
    static std::string const expected = [] {
        auto scratch = Connection::open(":memory:");
        if (!scratch || !scratch->exec(CREATE_TABLES) || !scratch->exec(RECREATE_FTS)
            || !scratch->exec(CREATE_TRIGGERS))
            return std::string();
        return fts_objects(*scratch);
    }();
    return expected;
}

// Rebuilding the index reads every item: a second or so at a hundred
// thousand. It is needed only where the index is missing, was made another
// way (an older version, another column list), lost a trigger, or indexes
// another number of rows than the table holds; an index the triggers have
// kept since it was built is left as it is.
bool fts_in_step(Connection& db)
{
    auto const& expected = expected_fts_objects();
    if (expected.empty() || fts_objects(db) != expected)
        return false;
    auto counts = db.prepare("SELECT (SELECT count(*) FROM items) = (SELECT count(*) FROM items_fts_docsize)");
    return counts && counts->step().value_or(false) && counts->integer(0) == 1;
}

} // namespace

Result<void> init_database(Connection& db)
{
    if (auto ok = db.exec("PRAGMA journal_mode=WAL;"); !ok)
        return failure("Failed to set WAL mode: " + ok.error());
    if (auto ok = db.exec("PRAGMA foreign_keys=ON;"); !ok)
        return failure("Failed to enable foreign keys: " + ok.error());
    if (auto ok = db.exec(CREATE_TABLES); !ok)
        return failure("Failed to create tables: " + ok.error());

    // The whole migration: files made before `tags` existed gain the column;
    // on every other file the statement fails and changes nothing.
    (void)db.exec("ALTER TABLE items ADD COLUMN tags TEXT");

    if (!fts_in_step(db)) {
        if (auto ok = db.exec(RECREATE_FTS); !ok)
            return failure("Failed to create FTS table: " + ok.error());
        (void)db.exec(FILL_FTS);
    }
    if (auto ok = db.exec(CREATE_TRIGGERS); !ok)
        return failure("Failed to create FTS triggers: " + ok.error());

    for (auto const& setting : SETTINGS) {
        if (auto ok
            = db.run("INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)", setting.key, setting.default_value);
            !ok)
            return failure("Failed to insert default setting: " + ok.error());
    }
    return {};
}

} // namespace quorvel::db
