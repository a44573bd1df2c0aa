#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace quorvel::db {

using SettingsMap = std::map<std::string, std::string>;

// The value, or nothing when the key has no row.
Result<std::optional<std::string>> read_setting(Connection&, std::string const& key);
// Every row whose key and value are text; rows with a NULL value are left out.
Result<SettingsMap> read_all_settings(Connection&);
// Whether the key's value reads exactly `text`; a missing row or a failed
// read is not a match.
bool setting_is(Connection&, std::string const& key, std::string_view text);
Result<void> write_setting(Connection&, std::string const& key, std::string const& value);

} // namespace quorvel::db
