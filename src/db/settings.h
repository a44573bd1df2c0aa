#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace quorvel::db {

using SettingsMap = std::map<std::string, std::string>;

// How the program reads a setting's text.
enum class Reading {
    Value, // what the pages make of it
    OnUnlessFalse, // a switch: on unless the text is exactly "false"
    OnlyWhenTrue, // a switch: on only when the text is exactly "true"
};

struct Setting {
    std::string_view key;
    std::string_view default_value;
    Reading reading;
};

// The switches the native side acts on.
inline constexpr Setting CLOSE_TO_TRAY { "close_to_tray", "true", Reading::OnlyWhenTrue };
inline constexpr Setting NOTIFICATIONS_ENABLED { "notifications_enabled", "true", Reading::OnUnlessFalse };
inline constexpr Setting QUICK_CAPTURE_ENABLED { "quick_capture_enabled", "true", Reading::OnUnlessFalse };

// Every setting, with the value a new database starts with. Other keys may be
// stored too (the pages keep the user's name), but they have no default.
inline constexpr std::array<Setting, 11> SETTINGS { {
    { "theme", "system", Reading::Value },
    CLOSE_TO_TRAY,
    { "launch_at_startup", "false", Reading::Value },
    NOTIFICATIONS_ENABLED,
    { "default_reminder", "tomorrow_9am", Reading::Value },
    { "snooze_default", "1_hour", Reading::Value },
    { "shortcut_quick_capture", "CmdOrCtrl+Shift+L", Reading::Value },
    QUICK_CAPTURE_ENABLED,
    { "onboarding_complete", "false", Reading::Value },
    // How the pages write clock times ("12", "24") and where their weeks
    // begin ("sunday", "monday", "saturday"); "locale" leaves both to the
    // locale the pages run in.
    { "clock_style", "locale", Reading::Value },
    { "week_start", "locale", Reading::Value },
} };

// The defaults as a map, as a new database holds them.
SettingsMap default_settings();

// Whether a switch's text means on. Without a text (no row, or one that could
// not be read) a switch that is on unless "false" is on, and one that is on
// only when "true" is off.
bool switch_is_on(Setting const&, std::optional<std::string_view> text);
// The switch as stored; a failed read counts as no text.
bool read_switch(Connection&, Setting const&);
// The same on a connection of its own; a database that cannot be opened
// counts as no text.
bool read_switch(std::string const& db_path, Setting const&);

// The value, or nothing when the key has no row.
Result<std::optional<std::string>> read_setting(Connection&, std::string const& key);
// Every row whose key and value are text; rows with a NULL value are left out.
Result<SettingsMap> read_all_settings(Connection&);
Result<void> write_setting(Connection&, std::string const& key, std::string const& value);

} // namespace quorvel::db
