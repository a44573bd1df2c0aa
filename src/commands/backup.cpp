#include "commands/backup.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "base/files.h"
#include "base/text.h"
#include "commands/auto_backup.h"
#include "db/connection.h"

namespace quorvel::commands {

namespace {

shell::FileFilter json_filter()
{
    return { "JSON Files", { "json" } };
}

// A backup is text: bytes that are not UTF-8 are no backup of ours.
Result<std::string> read_backup_file(std::string const& path)
{
    auto text = read_file(path);
    if (!text)
        return failure(text.error());
    if (!is_valid_utf8(*text))
        return failure("stream did not contain valid UTF-8");
    return text;
}

// The JSON reader's own message without its internal tag ("[json.exception.
// parse_error.101] "), which means nothing to the person reading the toast.
std::string reader_text(std::exception const& error)
{
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        auto const end = text.find("] ");
        if (end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

} // namespace

Result<std::string> backup_text(db::Snapshot const& snapshot)
{
    try {
        Json document = Json::object();
        document["version"] = snapshot.version;
        document["exported_at"] = snapshot.exported_at;
        document["items"] = db::items_to_json(snapshot.items);
        document["settings"] = Json(snapshot.settings);
        // Strict: a stored text that is not UTF-8 (a file name taken from the
        // system as bytes) fails the export rather than being exported with
        // replacement characters that a restore could not undo.
        return document.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (std::exception const& error) {
        return failure("Failed to serialize backup: " + reader_text(error));
    }
}

Result<db::Snapshot> parse_backup(std::string_view text)
{
    if (auto bounded = screen_json_text(text); !bounded)
        return failure(bounded.error());
    Json document;
    try {
        document = Json::parse(text);
    } catch (std::exception const& error) {
        return failure(reader_text(error));
    }
    if (!document.is_object())
        return failure("invalid type: expected an object");

    auto const member = [&](std::string_view key) -> Json const* {
        auto const found = document.find(key);
        return found == document.end() ? nullptr : &*found;
    };
    struct Expected {
        std::string_view key;
        bool (Json::*has_type)() const noexcept;
        std::string_view type;
    };
    for (auto const& [key, has_type, type] : {
             Expected { "version", &Json::is_string, "a string" },
             Expected { "exported_at", &Json::is_string, "a string" },
             Expected { "items", &Json::is_array, "an array" },
             Expected { "settings", &Json::is_object, "an object" },
         }) {
        Json const* value = member(key);
        if (!value)
            return failure(missing_field(key));
        if (!(value->*has_type)())
            return failure(wrong_field_type(key, type));
    }

    db::Snapshot snapshot;
    snapshot.version = member("version")->get<std::string>();
    snapshot.exported_at = member("exported_at")->get<std::string>();
    std::size_t index = 0;
    for (auto const& element : *member("items")) {
        auto item = db::item_from_json(element);
        if (!item)
            return failure(item.error() + " in items[" + std::to_string(index) + "]");
        snapshot.items.push_back(std::move(*item));
        ++index;
    }
    for (auto const& [key, value] : member("settings")->items()) {
        if (!value.is_string())
            return failure("invalid type for setting `" + key + "`: expected a string");
        snapshot.settings[key] = value.get<std::string>();
    }
    return snapshot;
}

Result<std::string> export_backup(db::KeptConnection& database, shell::Dialogs& dialogs)
{
    std::string text;
    {
        // Read before the dialog: nothing is held while the user picks a
        // place, however long that takes.
        auto connection = database.get();
        if (!connection)
            return failure(connection.error());
        auto snapshot = db::export_snapshot(**connection);
        if (!snapshot)
            return failure(snapshot.error());
        auto built = backup_text(*snapshot);
        if (!built)
            return failure(built.error());
        text = std::move(*built);
    }

    auto const path = dialogs.save_file("Export Quorvel Backup", "quorvel-backup.json", json_filter());
    if (!path)
        return failure("Export cancelled.");
    if (auto written = replace_file(*path, text); !written)
        return failure("Failed to write backup file: " + written.error());
    return "Backup exported successfully.";
}

std::mutex& import_or_backup()
{
    static std::mutex lock;
    return lock;
}

Result<std::string> import_backup(
    db::KeptConnection& database, shell::Dialogs& dialogs, db::ImportProgress const& progress)
{
    auto const path = dialogs.open_file("Import Quorvel Backup", json_filter());
    if (!path)
        return failure("Import cancelled.");
    return import_backup_file(database, *path, progress);
}

Result<std::string> import_backup_file(
    AppState const& state, std::string const& path, db::ImportProgress const& progress)
{
    db::KeptConnection own(state.db_path);
    return import_backup_file(own, path, progress);
}

Result<std::string> import_backup_file(
    db::KeptConnection& database, std::string const& path, db::ImportProgress const& progress)
{
    auto const text = read_backup_file(path);
    if (!text)
        return failure("Failed to read backup file: " + text.error());
    auto snapshot = parse_backup(*text);
    if (!snapshot)
        return failure("Invalid backup file: " + snapshot.error());
    // These say what happened to this computer's backups folder, not to the
    // library: a restored older time would have the next backup replace
    // today's copy, the one made before the restore.
    snapshot->settings.erase(std::string(LAST_BACKUP_AT));
    snapshot->settings.erase(std::string(BACKUP_FAILED));

    std::lock_guard const alone(import_or_backup());
    auto connection = database.get();
    if (!connection)
        return failure(connection.error());
    auto const written = db::import_snapshot(**connection, snapshot->items, snapshot->settings, progress);
    if (!written)
        return failure("Failed to import backup: " + written.error());
    // One item, any other number of items (none included).
    return "Restored " + std::to_string(*written) + (*written == 1 ? " item." : " items.");
}

} // namespace quorvel::commands
