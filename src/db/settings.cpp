/*
 * Reads and writes the settings table, and turns a setting's text into on or off. Both read_switch
 * overloads end in switch_is_on, passing it no text when the database, the read or the row fails
 * them, so a caller gets an answer and not an error. The other functions report failures through
 * Result.
 */
#include "db/settings.h"

namespace quorvel::db {

SettingsMap default_settings()
{
    SettingsMap defaults;
    // The key and value are string views, and emplace builds the map's own strings from them.
    for (auto const& setting : SETTINGS)
        defaults.emplace(setting.key, setting.default_value);
    return defaults;
}

bool switch_is_on(Setting const& setting, std::optional<std::string_view> text)
{
    switch (setting.reading) {
    case Reading::OnUnlessFalse:
        // An empty optional differs from any text, so a missing value gives true here and false in
        // the comparison below. Matching is exact: "False" leaves this kind of switch on.
        return text != "false";
    case Reading::OnlyWhenTrue:
        return text == "true";
    case Reading::Value:
        break;
    }
    return false;
}

bool read_switch(Connection& db, Setting const& setting)
{
    auto value = read_setting(db, std::string(setting.key));
    if (!value || !*value)
        return switch_is_on(setting, std::nullopt);
    return switch_is_on(setting, **value);
}

bool read_switch(std::string const& db_path, Setting const& setting)
{
    auto connection = open_connection(db_path);
    if (!connection)
        return switch_is_on(setting, std::nullopt);
    return read_switch(*connection, setting);
}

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
    // A row holding NULL is a failure here, not an empty result, which is kept for a key without a
    // row. read_switch treats both alike.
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

Result<void> write_setting(Connection& db, std::string const& key, std::string const& value)
{
    // An existing key has its row replaced, so callers need not check for it first.
    if (auto ok = db.run("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", key, value); !ok)
        return failure("Failed to save setting: " + ok.error());
    return {};
}

} // namespace quorvel::db
