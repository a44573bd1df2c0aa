#include "db/settings.h"

namespace quorvel::db {

Result<std::optional<std::string>> read_setting(Connection& db, std::string const& key)
{
    auto statement = db.prepare("SELECT value FROM settings WHERE key = ?1");
    if (!statement)
        return failure(statement.error());
    if (auto bound = statement->bind(1, key); !bound)
        return failure(bound.error());
    auto row = statement->step();
    if (!row)
        return failure(row.error());
    if (!*row)
        return std::optional<std::string> {};
    if (auto const kind = statement->kind(0); kind != ColumnKind::Text)
        return failure("Invalid column type " + std::string(column_kind_name(kind)) + " at index: 0, name: value");
    return std::optional<std::string>(statement->text(0));
}

Result<SettingsMap> read_all_settings(Connection& db)
{
    auto statement = db.prepare("SELECT key, value FROM settings");
    if (!statement)
        return failure(statement.error());
    SettingsMap settings;
    while (true) {
        auto row = statement->step();
        if (!row)
            return failure(row.error());
        if (!*row)
            return settings;
        if (statement->kind(0) != ColumnKind::Text || statement->kind(1) != ColumnKind::Text)
            continue;
        settings.insert_or_assign(statement->text(0), statement->text(1));
    }
}

bool setting_is(Connection& db, std::string const& key, std::string_view text)
{
    auto value = read_setting(db, key);
    return value && *value && **value == text;
}

Result<void> write_setting(Connection& db, std::string const& key, std::string const& value)
{
    if (auto ok = db.run("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", key, value); !ok)
        return failure("Failed to save setting: " + ok.error());
    return {};
}

} // namespace quorvel::db
