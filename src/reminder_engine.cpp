#include "reminder_engine.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "db/connection.h"
#include "db/settings.h"
#include "db/store.h"
#include "db/views.h"

namespace quorvel {

namespace {

constexpr auto CHECK_PERIOD = std::chrono::seconds(30);
constexpr char const* ONE_ITEM_TITLE = "Quorvel — Time to deal with this";
constexpr char const* SUMMARY_TITLE = "Quorvel — While you were away";
constexpr char const* SUMMARY_TAIL = " things were waiting for you.";

std::string notification_body(db::Item const& item)
{
    if (!item.source_path)
        return item.title;
    if (item.file_name)
        return item.title + "\n\U0001F4CE " + *item.file_name;
    return item.title + "\n\U0001F517 " + *item.source_path;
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
    if (check == ReminderCheck::AtStartup && due->size() >= 2) {
        if (show)
            notifier.notify(SUMMARY_TITLE, std::to_string(due->size()) + SUMMARY_TAIL);
        for (auto const& item : *due)
            (void)db::mark_reminder_fired(*db, item.id);
        events.broadcast("reminder-fired", nullptr);
        return;
    }
    for (auto const& item : *due) {
        if (show)
            notifier.notify(ONE_ITEM_TITLE, notification_body(item));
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
