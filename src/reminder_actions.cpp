/*
 * Carries out the action chosen on a reminder's notification, works out the moment a snooze preset
 * stands for, and gathers today's items for the tray. Actions run as named commands through
 * commands::dispatch, with JSON arguments and a JSON answer, while the tray reads the database
 * views directly. Calendar presets turn now into local fields, change those and convert back, so
 * the chosen wall-clock hour holds across a clock change.
 */
#include "reminder_actions.h"

#include <chrono>
#include <cstdio>

#include "db/connection.h"
#include "db/settings.h"
#include "db/views.h"

namespace quorvel {

namespace {

// Must stay a preset that snooze_preset_moment knows, because reminder_action dereferences the
// moment it gives without checking it.
constexpr char const* FALLBACK_SNOOZE = "1_hour";
constexpr int LATEST_LATER_TODAY_HOUR = 20;
// How many of today's items the tray's menu lists.
constexpr std::int64_t TRAY_TODAY_ENTRIES = 5;

// Local calendar arithmetic as the page's Date does it: fields may run over
// (hour 25, day 32) and are carried; a wall time the clock skips moves
// forward (db::local_moment).
std::int64_t local_moment(db::LocalClock const& fields)
{
    return db::local_moment(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
}

// The second conversion normalises the fields: January 31 plus one day is first day 32, then
// February 1.
db::LocalClock days_ahead_at(db::LocalClock now, int days, int hour)
{
    now.day += days;
    now.hour = hour;
    now.minute = 0;
    now.second = 0;
    return db::local_clock(local_moment(now));
}

// The page's spelling: UTC, three fractional digits and "Z".
std::string utc_text(std::int64_t t, long millis)
{
    // The native writer's text of the whole second, without its "+00:00".
    std::string text = db::format_time_text(db::TimePoint(std::chrono::seconds(t)));
    // A whole second has no fraction, so the last six characters are exactly the offset that is to
    // go.
    text.resize(text.size() - 6);
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, ".%03ldZ", millis);
    return text + fraction;
}

Result<Json> run_command(commands::CommandContext const& context, std::string_view name, Json const& args)
{
    auto answer = commands::dispatch(context, name, args);
    if (!answer)
        return failure(answer.error());
    return Json::parse(answer->text());
}

} // namespace

std::optional<std::string> snooze_preset_moment(std::string_view preset, db::TimePoint now)
{
    auto const since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::int64_t const now_t = std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(since_epoch)).count();
    // Flooring now_t keeps this between 0 and 999, even before 1970, so the fraction has exactly
    // three digits.
    long const millis = static_cast<long>(since_epoch - now_t * 1000);
    db::LocalClock const local = db::local_clock(now_t);
    int const weekday = local.weekday;

    // Adds elapsed time to the moment itself, so a clock change makes no difference here.
    if (preset == "30_min")
        return utc_text(now_t + 30 * 60, millis);
    // Moves the wall clock's hour instead, so across a clock change the real wait may differ from
    // sixty minutes. Hour 24 carries into the next day.
    if (preset == "1_hour") {
        db::LocalClock later = local;
        later.hour += 1;
        return utc_text(local_moment(later), millis);
    }
    if (preset == "later_today") {
        db::LocalClock later = local;
        later.hour += 3;
        later = db::local_clock(local_moment(later));
        if (later.hour >= LATEST_LATER_TODAY_HOUR) {
            later.hour = LATEST_LATER_TODAY_HOUR;
            later.minute = 0;
            later.second = 0;
            return utc_text(local_moment(later), 0);
        }
        return utc_text(local_moment(later), millis);
    }
    if (preset == "tomorrow")
        return utc_text(local_moment(days_ahead_at(local, 1, 9)), 0);
    if (preset == "this_weekend") {
        // Picks the next Saturday after today: Wednesday (3) gives 3 days, while Saturday gives 7
        // and so skips today.
        int const ahead = weekday == 0 ? 6 : weekday == 6 ? 7 : 6 - weekday;
        return utc_text(local_moment(days_ahead_at(local, ahead, 10)), 0);
    }
    if (preset == "next_week") {
        // Picks the next Monday after today: Wednesday gives 5 days and Monday 7. Sunday is 0
        // here, and 8 - 0 would pass over the Monday that follows it.
        int const ahead = weekday == 0 ? 1 : 8 - weekday;
        return utc_text(local_moment(days_ahead_at(local, ahead, 9)), 0);
    }
    return std::nullopt;
}

Result<Json> reminder_action(
    commands::CommandContext const& context, shell::NotificationAction action, std::string const& item_id)
{
    using shell::NotificationAction;
    // Stays null when Open comes without an item id, which is a success with no item to show.
    Result<Json> item = Json(nullptr);
    char const* name = "open";
    switch (action) {
    case NotificationAction::Open:
        if (!item_id.empty())
            item = run_command(context, "get_item", Json { { "id", item_id } });
        break;
    case NotificationAction::Done:
        name = "done";
        item = run_command(context, "complete_item", Json { { "id", item_id } });
        break;
    case NotificationAction::Snooze: {
        name = "snooze";
        std::string preset = FALLBACK_SNOOZE;
        // A failed settings read, a missing key or a value that is not text leaves the fallback in
        // place, so the snooze still goes ahead.
        if (auto stored = run_command(context, "get_all_settings", Json::object());
            stored && stored->contains("snooze_default") && (*stored)["snooze_default"].is_string())
            preset = (*stored)["snooze_default"].get<std::string>();
        auto until = snooze_preset_moment(preset);
        // The stored text may name no known preset.
        if (!until)
            until = snooze_preset_moment(FALLBACK_SNOOZE);
        item = run_command(context, "snooze_item", Json { { "id", item_id }, { "until", *until } });
        break;
    }
    }
    if (!item)
        return failure(item.error());
    return Json { { "action", name }, { "item", *item } };
}

shell::TrayToday today_in_tray(db::Connection& db, db::TimePoint now)
{
    shell::TrayToday today;
    auto const counts = db::count_views(db, now);
    // Uses the same now as the counts, so both agree on where today ends.
    auto items = db::list_view(
        db, db::ViewQuery { .view = "today", .limit = TRAY_TODAY_ENTRIES, .order = db::ListOrder::ByReturn }, now);
    // When the list cannot be read the count is left out too, so the tray shows no number without
    // its items.
    if (!items)
        return today;
    // Counts all of today's items, so it can exceed the number of entries, which stop at
    // TRAY_TODAY_ENTRIES.
    today.count = static_cast<std::size_t>(counts.today);
    for (auto const& item : *items)
        today.entries.push_back({ item.id, item.title });
    return today;
}

} // namespace quorvel
