#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/record.h"
#include "db/settings.h"

namespace quorvel::db {

// One row selected with COLUMNS; fails when a non-null field holds NULL or a
// value of the wrong kind.
Result<Item> read_item(Statement const&);
// Runs a SELECT of COLUMNS to the end, leaving out rows that cannot be read.
Result<std::vector<Item>> collect_items(Statement&);
// The same rows as the JSON text of their list, byte for byte what
// items_json_text(collect_items(...)) writes, straight from the rows: the
// long lists are asked for often.
Result<std::string> collect_items_json_text(Statement&);

Result<Item> insert_item(Connection&, NewItem const&);
Result<Item> fetch_item(Connection&, std::string const& id);
Result<Item> update_item(Connection&, UpdateItem const&);
Result<Item> mark_item_done(Connection&, std::string const& id);
Result<Item> reopen_item(Connection&, std::string const& id);
// Points the item at a new path with that path's name and extension; its
// type, category and size stay as they were.
Result<Item> relocate_item(Connection&, std::string const& id, std::string const& source_path,
    std::optional<std::string> const& file_name, std::optional<std::string> const& file_extension);
Result<Item> snooze_until(Connection&, std::string const& id, std::string const& until);
// Writes back an item's state as an earlier read gave it (status, category,
// times, fired mark, last change), as an undo does; its texts stay.
Result<Item> put_back_item(Connection&, Item const& earlier);
Result<void> mark_item_deleted(Connection&, std::string const& id);

// What a change of many items in one transaction did: the items it changed
// (as they were just before the change, or for a put-back as they are now)
// and, in the order given, the ids it left alone.
struct ItemsChange {
    std::vector<Item> items;
    std::vector<std::string> skipped;
};
// Marks each item done as mark_item_done does, all of them in one
// transaction; an item already done keeps its completion time, and an id
// without an item is skipped. Answers the changed items as they were before.
Result<ItemsChange> mark_items_done(Connection&, std::vector<std::string> const& ids);
// Marks each item deleted as mark_item_deleted does, in one transaction; one
// already deleted, or an id without an item, is skipped. Answers the changed
// items as they were before.
Result<ItemsChange> mark_items_deleted(Connection&, std::vector<std::string> const& ids);
// put_back_item for each earlier item, in one transaction; an item that is
// gone is skipped. Answers the items as they are now.
Result<ItemsChange> put_back_items(Connection&, std::vector<Item> const& earlier);
Result<void> remove_item(Connection&, std::string const& id);
Result<std::int64_t> remove_done_items(Connection&);
Result<std::vector<Item>> find_open_by_source(Connection&, std::string const& source_path);
Result<void> mark_reminder_fired(Connection&, std::string const& id);

struct Snapshot {
    std::vector<Item> items;
    SettingsMap settings;
    std::string version;
    std::string exported_at;
};

Result<Snapshot> export_snapshot(Connection&);
// How far a long write has come: `done` of `total` items.
using ImportProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes every item (insert or replace by id) and every setting in one
// transaction: all of them, or, when any statement fails, none, with the
// engine's text. Answers how many items were written. `progress`, when set,
// hears of the items written now and then, and once at the end.
Result<std::int64_t> import_snapshot(Connection&, std::vector<Item> const& items, SettingsMap const& settings,
    ImportProgress const& progress = {});

} // namespace quorvel::db
