#include "reminder_engine.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "db/connection.h"
#include "db/settings.h"
#include "db/store.h"
#include "db/time_text.h"
#include "db/views.h"

namespace quorvel {

namespace {

constexpr auto CHECK_PERIOD = std::chrono::seconds(30);
constexpr char const* ONE_ITEM_TITLE = "Quorvel — Time to deal with this";
constexpr char const* SUMMARY_TITLE = "Quorvel — While you were away";
constexpr char const* SUMMARY_TAIL = " things were waiting for you.";
// More items than this due in one check (after a suspend, an import, a clock
// change) are announced in one summary rather than one notification each.
constexpr std::size_t MOST_SHOWN_ONE_BY_ONE = 3;
// How many titles a summary names.
constexpr std::size_t SUMMARY_TITLES = 3;

std::string notification_body(db::Item const& item)
{
    if (!item.source_path)
        return item.title;
    if (item.file_name)
        return item.title + "\n\U0001F4CE " + *item.file_name;
    return item.title + "\n\U0001F517 " + *item.source_path;
}

std::string shown_title(db::Item const& item)
{
    if (!item.title.empty())
        return item.title;
    return item.file_name.value_or(item.source_path.value_or(""));
}

// The count, then the titles of the items that came due first, one a line.
std::string summary_body(std::vector<db::Item> due)
{
    auto const due_key = [](db::Item const& item) {
        auto const& moment = item.snoozed_until ? item.snoozed_until : item.scheduled_at;
        auto const instant = moment ? db::parse_time_text(*moment) : std::nullopt;
        return instant ? db::instant_key(*instant) : std::string();
    };
    std::stable_sort(due.begin(), due.end(), [&](auto const& a, auto const& b) { return due_key(a) < due_key(b); });
    std::string body = std::to_string(due.size()) + SUMMARY_TAIL;
    std::size_t const named = std::min(due.size(), SUMMARY_TITLES);
    for (std::size_t i = 0; i < named; ++i)
        body += "\n" + shown_title(due[i]);
    if (due.size() > named)
        body += "\nand " + std::to_string(due.size() - named) + " more";
    return body;
}

} // namespace

void run_reminder_check(std::string const& db_path, ReminderCheck check, shell::Notifier& notifier,
    shell::EventSink& events, std::ostream& errors)
{
    // The engine's own connection: the standard flags, but none of the
    // per-call pragmas.
    auto db = db::Connection::open(db_path);
    if (!db) {
        errors << "Reminder engine: failed to open DB: " << db.error() << std::endl;
        return;
    }
    auto due = db::list_due_items(*db);
    if (!due) {
        errors << "Reminder engine: failed to query: " << due.error() << std::endl;
        return;
    }
    if (due->empty())
        return;

    // The user's switch silences the notifications only: everything else of a
    // check (marking, logging, broadcasting) happens either way.
    bool const show = db::read_switch(*db, db::NOTIFICATIONS_ENABLED);
    bool const summary = (check == ReminderCheck::AtStartup && due->size() >= 2) || due->size() > MOST_SHOWN_ONE_BY_ONE;
    if (summary) {
        if (show)
            notifier.notify(SUMMARY_TITLE, summary_body(*due));
        for (auto const& item : *due)
            (void)db::mark_reminder_fired(*db, item.id);
        events.broadcast("reminder-fired", nullptr);
        return;
    }
    for (auto const& item : *due) {
        if (show)
            notifier.notify_item(ONE_ITEM_TITLE, notification_body(item), item.id);
        // A failed mark leaves the item unfired, so the next check tries again.
        (void)db::mark_reminder_fired(*db, item.id);
        events.broadcast("reminder-fired", db::item_to_json(item));
    }
}

void start_reminder_engine(std::string db_path, shell::Notifier& notifier, shell::EventSink& events)
{
    // The start-up check too runs on the engine's thread: at a large library
    // its query would hold up the first drawing of the windows.
    std::thread([db_path = std::move(db_path), &notifier, &events] {
        run_reminder_check(db_path, ReminderCheck::AtStartup, notifier, events, std::cerr);
        while (true) {
            std::this_thread::sleep_for(CHECK_PERIOD);
            run_reminder_check(db_path, ReminderCheck::Periodic, notifier, events, std::cerr);
        }
    }).detach();
}

} // namespace quorvel
