/*
 * Runs run_reminder_check against a temporary database and compares what it notifies, broadcasts,
 * writes to the error stream and leaves in the rows. The fixture inserts overdue items over its
 * own connection, while check() hands the engine just the file path, so the two meet through the
 * file. Answers come back through the two recorders and by fetching the rows again. The recorders
 * keep what they hold from one check to the next unless a test clears them, so an expected size
 * after a later check is a running total.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "db/store.h"
#include "db/settings.h"
#include "reminder_engine.h"
#include "support/temp_db.h"

using namespace quorvel;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;

namespace {

struct Notification {
    std::string title;
    std::string body;
    // Comparing both fields lets a whole vector of notifications be checked in one EXPECT_EQ,
    // order included.
    bool operator==(Notification const&) const = default;
};

class RecordingNotifier final : public shell::Notifier {
public:
    std::vector<Notification> shown;
    void notify(std::string const& title, std::string const& body) override { shown.push_back({ title, body }); }
};

class RecordingEvents final : public shell::EventSink {
public:
    std::vector<std::pair<std::string, Json>> sent;
    // The payload is kept as a copy, so a test can still see the item as it was at the moment of
    // the broadcast.
    void broadcast(std::string const& event, Json const& payload) override { sent.emplace_back(event, payload); }
};

std::string const one_title = "Quorvel \u2014 Time to deal with this";
std::string const summary_title = "Quorvel \u2014 While you were away";

class ReminderEngineTest : public ::testing::Test {
protected:
    db::Item add_due(std::string title, std::optional<std::string> source = {}, std::optional<std::string> file_name = {})
    {
        db::NewItem item;
        item.title = std::move(title);
        item.source_path = std::move(source);
        item.file_name = std::move(file_name);
        // A time long past makes the item due at whatever moment the test runs.
        item.scheduled_at = "2020-01-01T00:00:00.000Z";
        auto added = db::insert_item(db, item);
        EXPECT_TRUE(added) << added.error();
        // ASSERT macros cannot be used in a function that returns a value, so a failed insert is
        // recorded and an empty item is returned.
        return added.value_or(db::Item {});
    }

    void check(ReminderCheck when) { run_reminder_check(file.path(), when, notifier, events, errors); }

    // Members are built in this order and destroyed in reverse: the connection needs the file
    // first and is gone before it.
    TempDb file;
    db::Connection db = file.connect();
    RecordingNotifier notifier;
    RecordingEvents events;
    std::ostringstream errors;
};

} // namespace

TEST_F(ReminderEngineTest, AtStartTwoOrMoreDueItemsShareOneSummary)
{
    auto const a = add_due("first");
    auto const b = add_due("second");
    check(ReminderCheck::AtStartup);
    EXPECT_EQ(notifier.shown,
        (std::vector<Notification> { { summary_title, "2 things were waiting for you.\nfirst\nsecond" } }));
    // One event stands for the whole batch, and with no single item to carry, its payload is null.
    ASSERT_EQ(events.sent.size(), 1u);
    EXPECT_EQ(events.sent[0].first, "reminder-fired");
    EXPECT_TRUE(events.sent[0].second.is_null());
    EXPECT_TRUE(db::fetch_item(db, a.id)->reminder_fired);
    EXPECT_TRUE(db::fetch_item(db, b.id)->reminder_fired);
    EXPECT_TRUE(errors.str().empty());

    // Both rows are marked by now, so this check finds nothing new and the total stays at 1.
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST_F(ReminderEngineTest, EachItemGetsItsOwnNotificationOutsideTheBatch)
{
    auto const note = add_due("Call mum");
    // With a file name, the second line of the body shows that name and not the path; with a
    // source alone, as in the next item, it shows the source itself.
    auto const dropped = add_due("Tax form", "/home/ana/tax form.pdf", "tax form.pdf");
    auto const link = add_due("Watch later", "https://example.org/talk");
    check(ReminderCheck::Periodic);

    std::vector<Notification> const expected {
        { one_title, "Call mum" },
        { one_title, "Tax form\n\U0001F4CE tax form.pdf" },
        { one_title, "Watch later\n\U0001F517 https://example.org/talk" },
    };
    auto shown = notifier.shown;
    // The three share one scheduled time, which therefore does not settle their order; sorting by
    // body, C before T before W, keeps the comparison independent of it.
    std::sort(shown.begin(), shown.end(), [](auto const& x, auto const& y) { return x.body < y.body; });
    EXPECT_EQ(shown, expected);

    ASSERT_EQ(events.sent.size(), 3u);
    for (auto const& [event, payload] : events.sent) {
        EXPECT_EQ(event, "reminder-fired");
        // The item as read before it was marked.
        EXPECT_EQ(payload["reminder_fired"], false);
        EXPECT_TRUE(db::fetch_item(db, payload["id"].get<std::string>())->reminder_fired);
    }
}

TEST_F(ReminderEngineTest, ASingleItemAtStartIsAnnouncedOnItsOwn)
{
    add_due("only one");
    check(ReminderCheck::AtStartup);
    EXPECT_EQ(notifier.shown, (std::vector<Notification> { { one_title, "only one" } }));
    ASSERT_EQ(events.sent.size(), 1u);
    EXPECT_EQ(events.sent[0].second["title"], "only one");
}

TEST_F(ReminderEngineTest, MoreThanThreeDueInOneCheckShareOneSummaryNamingTheFirst)
{
    // Eight items come due at once, as after a suspend: earliest first in the summary.
    std::vector<std::string> ids;
    // Counting down inserts the latest item first: item 8 falls on 2020-01-08 and item 1 on
    // 2020-01-01. A summary in insertion order would start with item 8 and fail.
    for (int i = 8; i >= 1; --i) {
        auto const item = add_due("item " + std::to_string(i));
        ASSERT_TRUE(db.run("UPDATE items SET scheduled_at = ?1 WHERE id = ?2",
            "2020-01-0" + std::to_string(i) + "T00:00:00.000Z", item.id));
        ids.push_back(item.id);
    }
    check(ReminderCheck::Periodic);
    // Three titles are spelled out and the rest are counted: 8 - 3 = 5.
    EXPECT_EQ(notifier.shown,
        (std::vector<Notification> {
            { summary_title, "8 things were waiting for you.\nitem 1\nitem 2\nitem 3\nand 5 more" } }));
    ASSERT_EQ(events.sent.size(), 1u);
    EXPECT_TRUE(events.sent[0].second.is_null());
    for (auto const& id : ids)
        EXPECT_TRUE(db::fetch_item(db, id)->reminder_fired);
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST_F(ReminderEngineTest, AShownReminderIsNotShownAgainAfterASaveARestoreOrAnUndo)
{
    auto const item = add_due("overdue");
    check(ReminderCheck::Periodic);
    ASSERT_EQ(notifier.shown.size(), 1u);
    // Read after the check, so this copy carries the fired mark that put_back_item writes back
    // below.
    auto const fired = *db::fetch_item(db, item.id);

    db::UpdateItem note { .id = item.id };
    note.note = "typed in the drawer";
    note.title = "overdue, renamed";
    ASSERT_TRUE(db::update_item(db, note));
    check(ReminderCheck::Periodic);
    // Reopening makes the item scheduled again at its old, overdue time, so the mark is what keeps
    // it quiet.
    ASSERT_TRUE(db::mark_item_done(db, item.id));
    ASSERT_TRUE(db::reopen_item(db, item.id));
    check(ReminderCheck::Periodic);
    ASSERT_TRUE(db::mark_item_deleted(db, item.id));
    ASSERT_TRUE(db::put_back_item(db, fired));
    check(ReminderCheck::Periodic);
    // Snoozed to the moment it already comes back at, nothing changes either.
    ASSERT_TRUE(db::snooze_until(db, item.id, "2020-01-01T00:00:00+00:00"));
    // The text differs from the stored 2020-01-01T00:00:00.000Z but names the same instant, so the
    // mark has to hang on the moment and not on the spelling.
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 1u);

    // A new moment is a new reminder, and so is a new time by update.
    ASSERT_TRUE(db::snooze_until(db, item.id, "2020-02-01T00:00:00.000Z"));
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 2u);
    // With the snooze emptied, the item's time rests on scheduled_at, which the update then moves.
    ASSERT_TRUE(db.run("UPDATE items SET snoozed_until = NULL WHERE id = ?1", item.id));
    db::UpdateItem moved { .id = item.id };
    moved.scheduled_at = "2020-03-01T00:00:00.000Z";
    ASSERT_TRUE(db::update_item(db, moved));
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 3u);
}

TEST_F(ReminderEngineTest, ItemsDoneOrDeletedTogetherAreNotAnnouncedAndTheirUndoAnnouncesOnlyWhatWasNotShown)
{
    // Both functions share one signature, so the same steps run for done and for deleted.
    for (auto const bulk : { db::mark_items_done, db::mark_items_deleted }) {
        auto const shown = add_due("shown before");
        check(ReminderCheck::Periodic);
        ASSERT_EQ(notifier.shown.size(), 1u);
        auto const waiting = add_due("not shown yet");
        auto const change = bulk(db, { shown.id, waiting.id });
        ASSERT_TRUE(change) << change.error();
        check(ReminderCheck::Periodic);
        EXPECT_EQ(notifier.shown.size(), 1u) << "nothing due is left";

        // change->items holds the items as they were before the change: the first with its mark,
        // the second without. Writing them back therefore leaves one reminder to show, which
        // brings the list to two.
        ASSERT_TRUE(db::put_back_items(db, change->items));
        check(ReminderCheck::Periodic);
        EXPECT_EQ(notifier.shown,
            (std::vector<Notification> { { one_title, "shown before" }, { one_title, "not shown yet" } }));
        notifier.shown.clear();
        // The next round counts from zero again, in the table as in the recorder.
        ASSERT_TRUE(db.run("DELETE FROM items"));
    }
}

TEST_F(ReminderEngineTest, AFiredItemComesBackOnlyAfterASnooze)
{
    auto const item = add_due("stretch");
    check(ReminderCheck::Periodic);
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 1u);
    auto const after = db::fetch_item(db, item.id);
    EXPECT_EQ(after->status, "scheduled");
    EXPECT_EQ(after->scheduled_at, "2020-01-01T00:00:00.000Z");

    // The new time is also in the past, so the item is due again at once and the total goes from 1
    // to 2.
    ASSERT_TRUE(db::snooze_until(db, item.id, "2020-06-01T00:00:00.000Z"));
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST_F(ReminderEngineTest, SwitchedOffNotificationsStillMarkAndBroadcast)
{
    ASSERT_TRUE(db::write_setting(db, "notifications_enabled", "false"));
    auto const a = add_due("quiet one");
    add_due("quiet two");
    check(ReminderCheck::AtStartup);
    check(ReminderCheck::Periodic);
    EXPECT_TRUE(notifier.shown.empty());
    // Two due items at start make one summary event even with nothing shown; the periodic check
    // adds none, because the rows are already marked.
    EXPECT_EQ(events.sent.size(), 1u);
    EXPECT_TRUE(db::fetch_item(db, a.id)->reminder_fired);

    // The value is matched with its case: "False" does not switch notifications off.
    ASSERT_TRUE(db::write_setting(db, "notifications_enabled", "False"));
    add_due("loud again");
    check(ReminderCheck::Periodic);
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST(ReminderEngine, AnUnusableDatabaseCostsOneLineOnTheErrorStream)
{
    TempDir dir;
    RecordingNotifier notifier;
    RecordingEvents events;
    std::ostringstream errors;
    // SQLite creates a missing file but not a missing folder, so the open itself fails.
    run_reminder_check(
        (dir.path() / "missing" / "quorvel.db").string(), ReminderCheck::Periodic, notifier, events, errors);
    EXPECT_EQ(errors.str(), "Reminder engine: failed to open DB: unable to open database file\n");

    // Emptied so that the second message can be compared on its own.
    errors.str("");
    // A database file without the program's tables.
    run_reminder_check((dir.path() / "empty.db").string(), ReminderCheck::Periodic, notifier, events, errors);
    EXPECT_EQ(errors.str(), "Reminder engine: failed to query: no such table: items\n");
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_TRUE(events.sent.empty());
}
