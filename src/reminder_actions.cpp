#include "reminder_actions.h"

#include <cstdio>
#include <ctime>

#include "db/connection.h"
#include "db/settings.h"
#include "window_actions.h"

namespace quorvel {

namespace {

constexpr char const* FALLBACK_SNOOZE = "1_hour";
constexpr int LATEST_LATER_TODAY_HOUR = 20;

// Local calendar arithmetic as the page's Date does it: fields may run over
// (hour 25, day 32) and mktime carries them; a wall time the clock skips
// moves forward.
std::time_t local_moment(std::tm fields)
{
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::tm local_fields(std::time_t t)
{
    std::tm fields {};
    localtime_r(&t, &fields);
    return fields;
}

std::tm days_ahead_at(std::tm now, int days, int hour)
{
    now.tm_mday += days;
    now.tm_hour = hour;
    now.tm_min = 0;
    now.tm_sec = 0;
    return local_fields(local_moment(now));
}

std::string utc_text(std::time_t t, long millis)
{
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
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
    std::time_t const now_t = static_cast<std::time_t>(since_epoch / 1000);
    long const millis = static_cast<long>(since_epoch % 1000);
    std::tm const local = local_fields(now_t);
    int const weekday = local.tm_wday;

    if (preset == "30_min")
        return utc_text(now_t + 30 * 60, millis);
    if (preset == "1_hour") {
        std::tm later = local;
        later.tm_hour += 1;
        return utc_text(local_moment(later), millis);
    }
    if (preset == "later_today") {
        std::tm later = local;
        later.tm_hour += 3;
        later = local_fields(local_moment(later));
        if (later.tm_hour >= LATEST_LATER_TODAY_HOUR) {
            later.tm_hour = LATEST_LATER_TODAY_HOUR;
            later.tm_min = 0;
            later.tm_sec = 0;
            return utc_text(local_moment(later), 0);
        }
        return utc_text(local_moment(later), millis);
    }
    if (preset == "tomorrow")
        return utc_text(local_moment(days_ahead_at(local, 1, 9)), 0);
    if (preset == "this_weekend") {
        int const ahead = weekday == 0 ? 6 : weekday == 6 ? 7 : 6 - weekday;
        return utc_text(local_moment(days_ahead_at(local, ahead, 10)), 0);
    }
    if (preset == "next_week") {
        int const ahead = weekday == 0 ? 1 : 8 - weekday;
        return utc_text(local_moment(days_ahead_at(local, ahead, 9)), 0);
    }
    return std::nullopt;
}

Result<void> act_on_reminder(commands::CommandContext const& context, shell::Windows& windows, shell::EventSink& events,
    shell::NotificationAction action, std::string const& item_id)
{
    using shell::NotificationAction;
    Result<Json> item = Json(nullptr);
    char const* name = "open";
    switch (action) {
    case NotificationAction::Open:
        bring_main_forward(windows);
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
        if (auto db = db::Connection::open(context.state.db_path)) {
            if (auto stored = db::read_setting(*db, "snooze_default"); stored && *stored)
                preset = **stored;
        }
        auto until = snooze_preset_moment(preset);
        if (!until)
            until = snooze_preset_moment(FALLBACK_SNOOZE);
        item = run_command(context, "snooze_item", Json { { "id", item_id }, { "until", *until } });
        break;
    }
    }
    if (!item)
        return failure(item.error());
    events.broadcast("item-action", Json { { "action", name }, { "item", *item } });
    return {};
}

} // namespace quorvel
