// The backup reader on any bytes. Beyond "no crash": a file it accepts is
// written back by the backup writer and read again to the same snapshot, and
// imported into a database and exported from it, it gives the same items
// and settings (the last of any id, and none that is deleted).
#include <map>

#include "base/text.h"
#include "commands/backup.h"
#include "db/settings.h"
#include "db/store.h"
#include "support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const text = fuzz::as_text(data, size);
    // The command refuses bytes that are not UTF-8 before the reader sees them.
    if (!is_valid_utf8(text))
        return 0;
    auto const snapshot = commands::parse_backup(text);
    if (!snapshot)
        return 0;

    auto const written = commands::backup_text(*snapshot);
    fuzz::check(written.has_value(), "an accepted backup can be written back");
    auto const again = commands::parse_backup(*written);
    fuzz::check(again.has_value(), "a written backup is read again");
    fuzz::check(again->items == snapshot->items && again->settings == snapshot->settings
            && again->version == snapshot->version && again->exported_at == snapshot->exported_at,
        "a written backup reads as it was");

    static auto connection = db::open_connection(fuzz::database_path());
    fuzz::check(connection.has_value(), "open the database");
    auto& db = *connection;
    fuzz::check(db.exec("DELETE FROM items; DELETE FROM settings").has_value(), "empty the database");
    auto const imported = db::import_snapshot(db, snapshot->items, snapshot->settings);
    if (!imported) {
        // Refused as a whole: nothing of it stays.
        auto const left = db::export_snapshot(db);
        fuzz::check(left && left->items.empty() && left->settings.empty(), "a refused import writes nothing");
        return 0;
    }
    fuzz::check(*imported == static_cast<std::int64_t>(snapshot->items.size()), "every item is counted");

    std::map<std::string, db::Item> expected;
    for (auto const& item : snapshot->items)
        expected.insert_or_assign(item.id, item);
    std::erase_if(expected, [](auto const& entry) { return entry.second.status == "deleted"; });
    auto const exported = db::export_snapshot(db);
    fuzz::check(exported.has_value(), "export after an import");
    std::map<std::string, db::Item> actual;
    for (auto const& item : exported->items)
        actual.insert_or_assign(item.id, item);
    fuzz::check(actual == expected, "an exported import equals its input");
    fuzz::check(exported->settings == snapshot->settings, "the settings come back as they were");
    return 0;
}
