#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/commands.h"
#include "db/time_text.h"
#include "shell/services.h"
#include "shell/windows.h"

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
// snooze ("snooze_default"; one hour when that names no moment). Open: brings
// the main window forward on the item (or on nothing, for a summary). The
// pages are told after each; a failure answers the command's text.
Result<void> act_on_reminder(commands::CommandContext const&, shell::Windows&, shell::EventSink&,
    shell::NotificationAction, std::string const& item_id);

} // namespace quorvel
