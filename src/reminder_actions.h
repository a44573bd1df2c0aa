#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/commands.h"
#include "db/connection.h"
#include "db/time_text.h"
#include "shell/desktop.h"
#include "shell/services.h"

// What the buttons of a reminder notification do: the same as the card's
// buttons, after which the pages hear "item-action" with the action and
// the item as it now is.
namespace quorvel {

// The moment a snooze preset names ("later_today", "tomorrow",
// "this_weekend", "next_week", "30_min", "1_hour"), as UTC text, worked out on
// the local clock as the page's schedule rules do; nothing for "someday" and
// any other text.
std::optional<std::string> snooze_preset_moment(std::string_view preset, db::TimePoint now = db::current_time());

// Done: completes the item. Snooze: snoozes it until the user's default
// snooze ("snooze_default"; one hour when that names no moment). Open: reads
// the item (nothing for a summary), for the main window to come forward on.
// Runs on the context's connection, where the commands run, and answers what
// the pages are then told with "item-action"; a failure answers the
// command's text. Bringing the window forward is the caller's.
Result<Json> reminder_action(commands::CommandContext const&, shell::NotificationAction, std::string const& item_id);

// Today's items as the tray lists them: the first few in the Today view's
// order (by when each comes back) and how many in all; nothing when they
// cannot be read.
shell::TrayToday today_in_tray(db::Connection&, db::TimePoint now = db::current_time());

} // namespace quorvel
