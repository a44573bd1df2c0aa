/*
 * Exercises the item store on a temporary database: inserting, fetching, updating, the changes of
 * status, undo, removal, the reminder mark, export and import, and the bulk forms. The fixture's
 * add() goes through insert_item, and each test compares the item a call returns with the row
 * fetched afterwards or with a copy taken earlier. Those earlier copies matter: put_back_item and
 * put_back_items take them as the state to return to. Raw SQL is used to create states for a test,
 * such as unreadable values and triggers that refuse a write.
 */
#include <regex>
#include <utility>

#include <gtest/gtest.h>

#include "db/ids.h"
#include "db/store.h"
#include "db/settings.h"
#include "db/time_text.h"
#include "support/fixtures.h"
#include "support/temp_db.h"

using namespace quorvel::db;
using quorvel::testing::TempDb;
using quorvel::testing::titled;

namespace {

class ItemsTest : public ::testing::Test {
protected:
    // A failed insert is recorded as a test failure and an empty item comes back, since ASSERT
    // cannot be used in a function that returns a value.
    Item add(NewItem const& item)
    {
        auto added = insert_item(db, item);
        EXPECT_TRUE(added) << added.error();
        return added.value_or(Item {});
    }

    Item add(std::string title) { return add(titled(std::move(title))); }

    // An item without a time, and one whose time has come and was announced.
    std::pair<Item, Item> inbox_and_fired()
    {
        Item const inbox = add("no time yet");
        NewItem timed = titled("fired one");
        timed.scheduled_at = "2020-01-01T08:00:00.000Z";
        Item const scheduled = add(timed);
        EXPECT_TRUE(mark_reminder_fired(db, scheduled.id));
        // The copy returned by add() predates the mark, so the row is read again; otherwise the
        // caller would hold an item with reminder_fired still false.
        return { inbox, fetch_item(db, scheduled.id).value_or(Item {}) };
    }

    // The text is pasted straight after FROM, so it can be a bare table name or a table with a
    // WHERE clause, as in "items WHERE status = 'done'".
    std::int64_t count_rows(std::string const& where)
    {
        auto statement = db.prepare("SELECT COUNT(*) FROM " + where);
        EXPECT_TRUE(statement) << statement.error();
        EXPECT_TRUE(statement->step().value_or(false));
        return statement->integer(0);
    }

    // The connection is made from the file, so the file has to be declared first.
    TempDb file;
    Connection db = file.connect();
};

} // namespace

TEST_F(ItemsTest, InsertWithOnlyATitleFillsTheDefaults)
{
    Item const item = add("Read the report");
    // The pattern is that of a random UUID: the third group starts with the version digit 4, the
    // fourth with one of the variant digits 8, 9, a or b.
    EXPECT_TRUE(
        std::regex_match(item.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(item.title, "Read the report");
    EXPECT_EQ(item.item_type, "task");
    EXPECT_EQ(item.category, "do");
    EXPECT_EQ(item.priority, 0);
    EXPECT_EQ(item.status, "inbox");
    EXPECT_FALSE(item.reminder_fired);
    // Each of these is tested for presence and not for its value, so even an empty text or a size
    // of 0 would fail here.
    EXPECT_FALSE(item.source_path || item.note || item.scheduled_at || item.snoozed_until || item.completed_at
        || item.file_name || item.file_extension || item.file_size || item.tags);
    // A new item gets one and the same stamp in both fields.
    EXPECT_EQ(item.created_at, item.updated_at);
    EXPECT_TRUE(item.created_at.ends_with("+00:00"));
}

TEST_F(ItemsTest, InsertKeepsEveryFieldGivenAndAnyTimeTextMakesItScheduled)
{
    NewItem full = titled("report.pdf");
    full.item_type = "document";
    full.source_path = "/home/ana/Downloads/report.pdf";
    full.note = "for Monday";
    full.category = "read";
    // A negative priority is kept and not raised to 0.
    full.priority = -7;
    full.scheduled_at = "2030-01-02T09:00:00.000Z";
    full.file_name = "report.pdf";
    // The extension is stored as given, with its dot and its capitals.
    full.file_extension = ".PDF";
    // More than 32 bits can hold, whose largest value is 4,294,967,295, so a narrower type on the
    // way would change the size.
    full.file_size = 5'000'000'000;
    full.tags = "work, q1";
    Item const item = add(full);
    EXPECT_EQ(item.status, "scheduled");
    EXPECT_EQ(item.scheduled_at, "2030-01-02T09:00:00.000Z");
    EXPECT_EQ(item.item_type, "document");
    EXPECT_EQ(item.source_path, full.source_path);
    EXPECT_EQ(item.note, full.note);
    EXPECT_EQ(item.category, "read");
    EXPECT_EQ(item.priority, -7);
    EXPECT_EQ(item.file_name, full.file_name);
    EXPECT_EQ(item.file_extension, ".PDF");
    EXPECT_EQ(item.file_size, 5'000'000'000);
    EXPECT_EQ(item.tags, full.tags);
    // The item that insert_item returns must agree in each field with the row as read later.
    EXPECT_EQ(fetch_item(db, item.id), item);

    NewItem empty_time = titled("no real time");
    // The presence of a time decides the status, not its content: an empty text still makes the
    // item scheduled.
    empty_time.scheduled_at = "";
    EXPECT_EQ(add(empty_time).status, "scheduled");
}

TEST_F(ItemsTest, InsertFailureNamesTheOperation)
{
    ASSERT_TRUE(db.exec("DROP TRIGGER items_ai; CREATE TRIGGER refuse BEFORE INSERT ON items BEGIN "
                        "SELECT RAISE(ABORT, 'disk says no'); END;"));
    auto const added = insert_item(db, titled("x"));
    ASSERT_FALSE(added);
    // The prefix names the operation and the rest is the trigger's own message.
    EXPECT_EQ(added.error(), "Failed to insert item: disk says no");
}

TEST_F(ItemsTest, FetchFindsDeletedItemsAndFailsForUnknownOrUnreadableRows)
{
    Item const item = add("gone but there");
    ASSERT_TRUE(mark_item_deleted(db, item.id));
    // Deleting sets a status and keeps the row, and fetch_item does not filter on status.
    EXPECT_EQ(fetch_item(db, item.id)->status, "deleted");

    EXPECT_EQ(fetch_item(db, "no-such-id").error(), "Item not found: Query returned no rows");

    // SQLite stores text that is not a number as text even in an INTEGER column, so the update
    // succeeds and the row fails when it is read as an item.
    ASSERT_TRUE(db.run("UPDATE items SET priority = 'high' WHERE id = ?1", item.id));
    auto const unreadable = fetch_item(db, item.id);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().starts_with("Item not found: ")) << unreadable.error();
}

TEST_F(ItemsTest, ChangingAnUnknownIdFailsWithNoRows)
{
    std::string const expected = "Item not found: Query returned no rows";
    // These four answer with the changed item, so an id without a row is an error.
    EXPECT_EQ(mark_item_done(db, "missing").error(), expected);
    EXPECT_EQ(reopen_item(db, "missing").error(), expected);
    EXPECT_EQ(snooze_until(db, "missing", "2030-01-01T00:00:00.000Z").error(), expected);
    EXPECT_EQ(update_item(db, UpdateItem { .id = "missing" }).error(), expected);
    // Deleting and removing succeed for an unknown id, so success does not tell a caller that
    // there was such an item.
    EXPECT_TRUE(mark_item_deleted(db, "missing"));
    EXPECT_TRUE(remove_item(db, "missing"));
}

TEST_F(ItemsTest, UpdateChangesOnlyTheFieldsGiven)
{
    NewItem start = titled("draft");
    start.note = "first note";
    start.tags = "a";
    Item const before = add(start);
    // Set directly so that the mark is the one thing changed; mark_reminder_fired would also write
    // a log row and a new updated_at.
    ASSERT_TRUE(db.run("UPDATE items SET reminder_fired = 1 WHERE id = ?1", before.id));

    auto const only_id = update_item(db, UpdateItem { .id = before.id });
    ASSERT_TRUE(only_id) << only_id.error();
    // Starts from the earlier copy and takes over the new stamp, so a change in any other field
    // would show in the comparison.
    Item expected = before;
    expected.updated_at = only_id->updated_at;
    // The time did not change, so the reminder shown stays shown.
    expected.reminder_fired = true;
    EXPECT_EQ(*only_id, expected);

    UpdateItem change { .id = before.id };
    change.title = "final";
    // An empty text counts as a value given: the note becomes "", while the tags, not set in this
    // update, stay "a".
    change.note = "";
    change.scheduled_at = "2030-05-05T10:00:00.000Z";
    auto const changed = update_item(db, change);
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(changed->title, "final");
    EXPECT_EQ(changed->note, "");
    EXPECT_EQ(changed->tags, "a");
    // A time given by update does not make an inbox item scheduled.
    EXPECT_EQ(changed->status, "inbox");
    EXPECT_EQ(changed->scheduled_at, "2030-05-05T10:00:00.000Z");

    UpdateItem status { .id = before.id };
    // The status is stored as given, even one that no other call in these tests sets.
    status.status = "archived";
    EXPECT_EQ(update_item(db, status)->status, "archived");
}

TEST_F(ItemsTest, CompleteThenRestoreKeepsTheTime)
{
    NewItem timed = titled("call the bank");
    timed.scheduled_at = "2020-01-01T08:00:00.000Z";
    Item const item = add(timed);

    auto const done = mark_item_done(db, item.id);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done->status, "done");
    ASSERT_TRUE(done->completed_at);
    // Both fields get the same stamp, so the time of completion is also the time of the last
    // change.
    EXPECT_EQ(done->completed_at, done->updated_at);

    // Marked after the item is done, so the check below is about what reopen_item does with a
    // mark.
    ASSERT_TRUE(db.run("UPDATE items SET reminder_fired = 1 WHERE id = ?1", item.id));
    auto const restored = reopen_item(db, item.id);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->status, "scheduled");
    EXPECT_FALSE(restored->completed_at);
    // A reminder already shown is not shown again for the same moment.
    EXPECT_TRUE(restored->reminder_fired);
    EXPECT_EQ(restored->scheduled_at, "2020-01-01T08:00:00.000Z");
}

TEST_F(ItemsTest, RestoringAnItemWithoutATimeSendsItToTheInbox)
{
    Item const item = add("someday maybe");
    ASSERT_TRUE(mark_item_deleted(db, item.id));
    // The status after reopening follows from scheduled_at: with a time it is "scheduled", as in
    // the test above, and without one "inbox".
    EXPECT_EQ(reopen_item(db, item.id)->status, "inbox");
}

TEST_F(ItemsTest, SnoozeReschedulesWhateverTheStatus)
{
    Item const item = add("water the plants");
    // Kept so that its completion time can be compared after the snooze.
    Item const done = *mark_item_done(db, item.id);
    std::string const until = "2031-02-03T04:05:06.000Z";
    auto const snoozed = snooze_until(db, item.id, until);
    ASSERT_TRUE(snoozed) << snoozed.error();
    EXPECT_EQ(snoozed->status, "scheduled");
    // A snooze writes the new time to both fields, so the earlier scheduled time is lost unless
    // the caller kept a copy of the item.
    EXPECT_EQ(snoozed->scheduled_at, until);
    EXPECT_EQ(snoozed->snoozed_until, until);
    // Snoozing a done item changes its status but leaves its completion time, unlike reopen_item,
    // which clears it.
    EXPECT_EQ(snoozed->completed_at, done.completed_at);
    EXPECT_FALSE(snoozed->reminder_fired);
}

TEST_F(ItemsTest, PutBackUndoesASnoozeADoneAndADeleteExactly)
{
    auto const [inbox, fired] = inbox_and_fired();

    // The two differ in what an undo has to restore: one has no time at all, the other has a past
    // time and the fired mark.
    for (Item const& before : { inbox, fired }) {
        ASSERT_TRUE(snooze_until(db, before.id, "2031-02-03T04:05:06.000Z"));
        auto const undone = put_back_item(db, before);
        ASSERT_TRUE(undone) << undone.error();
        // Compared as a whole, updated_at included: the put-back writes the old stamp and not a
        // new one.
        EXPECT_EQ(*undone, before);
        ASSERT_TRUE(mark_item_done(db, before.id));
        EXPECT_EQ(*put_back_item(db, before), before);
        ASSERT_TRUE(mark_item_deleted(db, before.id));
        EXPECT_EQ(*put_back_item(db, before), before);
    }
    ASSERT_TRUE(remove_item(db, inbox.id));
    // A put-back writes to an existing row; it does not insert a removed item again.
    EXPECT_EQ(put_back_item(db, inbox).error(), "Item not found: Query returned no rows");
}

TEST_F(ItemsTest, RemoveDeletesTheRowItsIndexEntryAndItsLog)
{
    Item const item = add("unique-word-zebra");
    ASSERT_TRUE(mark_reminder_fired(db, item.id));
    // The counts are taken before the removal as well, so that the zeros below show something was
    // deleted.
    ASSERT_EQ(count_rows("reminder_log"), 1);
    ASSERT_EQ(count_rows("items_fts WHERE items_fts MATCH 'zebra'"), 1);

    ASSERT_TRUE(remove_item(db, item.id));
    EXPECT_EQ(count_rows("items"), 0);
    EXPECT_EQ(count_rows("reminder_log"), 0);
    EXPECT_EQ(count_rows("items_fts WHERE items_fts MATCH 'zebra'"), 0);
}

TEST_F(ItemsTest, ClearCompletedRemovesOnlyDoneItems)
{
    // The result is the number of rows removed, and 0 with nothing to remove is a success.
    EXPECT_EQ(remove_done_items(db), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mark_item_done(db, add("done " + std::to_string(i)).id));
    add("open one");
    add("open two");
    EXPECT_EQ(remove_done_items(db), 3);
    EXPECT_EQ(count_rows("items"), 2);
    EXPECT_EQ(count_rows("items WHERE status = 'done'"), 0);
}

TEST_F(ItemsTest, OpenItemsBySourceMatchByteForByte)
{
    auto with_source = [&](std::string path) {
        // The title is made from a copy first; once the path has been moved into the item, it can
        // no longer be relied on.
        NewItem item = titled(path);
        item.source_path = std::move(path);
        return add(item);
    };
    Item const open = with_source("C:\\Users\\Ana\\Report.pdf");
    // Two more items share the exact path but are done or deleted, so the single result shows that
    // closed items are left out.
    ASSERT_TRUE(mark_item_done(db, with_source("C:\\Users\\Ana\\Report.pdf").id));
    ASSERT_TRUE(mark_item_deleted(db, with_source("C:\\Users\\Ana\\Report.pdf").id));

    auto const found = find_open_by_source(db, "C:\\Users\\Ana\\Report.pdf");
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().id, open.id);

    // Neither letter case nor the kind of slash is evened out, so a caller has to pass the path as
    // it was stored.
    EXPECT_TRUE(find_open_by_source(db, "c:\\users\\ana\\report.pdf")->empty());
    EXPECT_TRUE(find_open_by_source(db, "C:/Users/Ana/Report.pdf")->empty());
}

TEST_F(ItemsTest, ListsLeaveOutRowsThatCannotBeRead)
{
    NewItem a = titled("a");
    a.source_path = "/same";
    NewItem b = titled("b");
    b.source_path = "/same";
    add(a);
    Item const broken = add(b);
    // Text that cannot be read as a number makes the row unreadable.
    ASSERT_TRUE(db.run("UPDATE items SET file_size = 'big' WHERE id = ?1", broken.id));
    auto const found = find_open_by_source(db, "/same");
    ASSERT_TRUE(found);
    // The list still succeeds and simply lacks the broken row, where fetch_item fails with an
    // error; a shorter list is thus the only sign.
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().title, "a");
}

TEST_F(ItemsTest, ReminderMarkClearsTheSnoozeAndWritesTheLog)
{
    Item const item = add("standup");
    // Gives the item a snooze for the mark to clear; without it the check on snoozed_until would
    // prove nothing.
    ASSERT_TRUE(snooze_until(db, item.id, "2020-01-01T00:00:00.000Z"));
    ASSERT_TRUE(mark_reminder_fired(db, item.id));
    Item const fired = *fetch_item(db, item.id);
    EXPECT_TRUE(fired.reminder_fired);
    EXPECT_FALSE(fired.snoozed_until);
    // Just the snooze is cleared: the time it had also written to scheduled_at stays.
    EXPECT_EQ(fired.scheduled_at, "2020-01-01T00:00:00.000Z");

    auto log = db.prepare("SELECT id, item_id, fired_at, action FROM reminder_log");
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->step().value_or(false));
    // The log row has an id of its own and points to the item through item_id.
    EXPECT_NE(log->text(0), item.id);
    EXPECT_EQ(log->text(1), item.id);
    // The mark and its log row share one stamp.
    EXPECT_EQ(log->text(2), fired.updated_at);
    EXPECT_EQ(log->text(3), "fired");

    // The log row needs an item: on a connection with foreign keys on, an
    // unknown id stops at the second statement.
    EXPECT_EQ(mark_reminder_fired(db, "no-such-item").error(), "Failed to log reminder: FOREIGN KEY constraint failed");
}

TEST_F(ItemsTest, SnapshotExportsAllButDeletedItemsAndImportReplacesById)
{
    Item const kept = add("kept");
    Item const done = *mark_item_done(db, add("finished").id);
    ASSERT_TRUE(mark_item_deleted(db, add("thrown away").id));
    ASSERT_TRUE(write_setting(db, "theme", "dark"));

    auto const snapshot = export_snapshot(db);
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(snapshot->version, "1.0.0");
    EXPECT_TRUE(snapshot->exported_at.ends_with("+00:00"));
    // The done item is exported along with the open one; the deleted item is the one left out.
    ASSERT_EQ(snapshot->items.size(), 2u);
    EXPECT_EQ(snapshot->settings.at("theme"), "dark");

    // Keeps the id of an existing item, so the import has to replace that row, while the copies
    // named fresh and bad get new ids and would be inserted.
    Item changed = kept;
    changed.title = "kept, as the file says";
    changed.reminder_fired = true;
    changed.updated_at = "2001-01-01T00:00:00Z";
    Item fresh = kept;
    fresh.id = "00000000-0000-4000-8000-000000000001";
    fresh.title = "from the file";
    Item bad = kept;
    bad.id = "00000000-0000-4000-8000-000000000002";
    bad.title = "refused";

    // One refused row and nothing of the file is written, settings included.
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON items WHEN new.title = 'refused' BEGIN "
                        "SELECT RAISE(ABORT, 'no'); END;"));
    std::vector<std::pair<std::size_t, std::size_t>> heard;
    auto const progress = [&](std::size_t so_far, std::size_t total) { heard.emplace_back(so_far, total); };
    // The refused row comes last, so the two before it have to be taken back for the comparison
    // with the snapshot to hold.
    auto const refused = import_snapshot(db, { changed, fresh, bad }, { { "theme", "light" } }, progress);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no");
    EXPECT_EQ(export_snapshot(db)->items, snapshot->items);
    EXPECT_EQ(read_all_settings(db)->at("theme"), "dark");
    // No progress is reported for rows that are later taken back.
    EXPECT_TRUE(heard.empty());

    // The count covers the items and not the settings: 2 items give 2, though two settings are
    // written as well.
    EXPECT_EQ(import_snapshot(db, { changed, fresh }, { { "theme", "light" }, { "extra", "1" } }, progress), 2);
    // Stored just as given, with the old 2001 stamp and the fired mark; the import sets no time of
    // its own.
    EXPECT_EQ(fetch_item(db, kept.id), changed);
    EXPECT_EQ(fetch_item(db, fresh.id), fresh);
    // An item that is not in the import stays as it was, so importing merges and does not clear
    // the table first.
    EXPECT_EQ(fetch_item(db, done.id), done);
    auto const settings = read_all_settings(db);
    EXPECT_EQ(settings->at("theme"), "light");
    EXPECT_EQ(settings->at("extra"), "1");
    // With so few rows there is a single report, the final one.
    EXPECT_EQ(heard, (std::vector<std::pair<std::size_t, std::size_t>> { { 2, 2 } }));
}

TEST_F(ItemsTest, ImportReportsItsProgressAsItGoes)
{
    std::vector<Item> items;
    for (int i = 0; i < 2500; ++i) {
        Item item = add("template");
        // The template item is already in the table under its own id; a new id makes the copy a
        // further row.
        item.id = new_id();
        items.push_back(item);
    }
    std::vector<std::size_t> heard;
    auto const written = import_snapshot(db, items, {}, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 2500u);
        heard.push_back(done);
    });
    EXPECT_EQ(written, 2500);
    // A report comes after each 1000 items and once at the end: 2500 items give 1000, 2000 and
    // 2500.
    EXPECT_EQ(heard, (std::vector<std::size_t> { 1000, 2000, 2500 }));
}

// The bulk forms: each item changed as the single form changes it, in one
// transaction, answering the changed items as they were just before.
TEST_F(ItemsTest, BulkDoneAndDeleteChangeEachItemAsOneAtATimeAndAnswerWhatTheyChanged)
{
    // One row for each bulk form, with the status it sets and the title of the item that already
    // has that status.
    struct Case {
        char const* status;
        quorvel::Result<ItemsChange> (*bulk)(Connection&, std::vector<std::string> const&);
        // Which of the items below the bulk form leaves alone.
        char const* already;
    };
    for (auto const& c :
        { Case { "done", mark_items_done, "was done" }, Case { "deleted", mark_items_deleted, "was deleted" } }) {
        SCOPED_TRACE(c.status);
        // The items cover four starting states: open, fired, done and deleted. Each bulk form
        // skips the one already in its target state and changes the other three, so deleted items
        // can become done and done items deleted.
        Item const open = add("open");
        NewItem timed = titled("fired");
        timed.scheduled_at = "2020-01-01T08:00:00.000Z";
        Item const fired_first = add(timed);
        ASSERT_TRUE(mark_reminder_fired(db, fired_first.id));
        Item const fired = *fetch_item(db, fired_first.id);
        Item const done = *mark_item_done(db, add("was done").id);
        Item deleted = add("was deleted");
        ASSERT_TRUE(mark_item_deleted(db, deleted.id));
        // mark_item_deleted's result is not used as an item here, so the row is read again to have
        // its status and stamp as they now are.
        deleted = *fetch_item(db, deleted.id);

        // The same id twice is changed once; an id without an item is passed over.
        auto const change = c.bulk(db, { open.id, fired.id, done.id, deleted.id, "no-such-id", open.id });
        ASSERT_TRUE(change) << change.error();

        std::vector<Item> changed;
        std::vector<std::string> skipped;
        for (Item const& before : { open, fired, done, deleted }) {
            if (before.title == c.already)
                skipped.push_back(before.id);
            else
                changed.push_back(before);
        }
        // Skipped ids follow the order of the call, so the unknown id and the second open.id come
        // after the item skipped for its status. For the done form that gives done.id,
        // "no-such-id", open.id.
        skipped.insert(skipped.end(), { "no-such-id", open.id });
        EXPECT_EQ(change->items, changed) << "the items as they were before";
        EXPECT_EQ(change->skipped, skipped);

        for (Item const& before : { open, fired, done, deleted }) {
            Item const after = *fetch_item(db, before.id);
            if (before.title == c.already) {
                EXPECT_EQ(after, before) << before.title << " left as it was, its completion time too";
                continue;
            }
            // The expected item is the old one with the status and stamp replaced, so the fired
            // mark and the scheduled time must come through unchanged.
            Item expected = before;
            expected.status = c.status;
            expected.updated_at = after.updated_at;
            // Only the done form sets a completion time; deleting a done item keeps the one it
            // has.
            if (expected.status == "done")
                expected.completed_at = after.updated_at;
            EXPECT_EQ(after, expected) << before.title;
            // The stamps are compared as text, so the new one has to sort after the old one; equal
            // stamps fail.
            EXPECT_GT(after.updated_at, before.updated_at) << before.title;
        }

        // An empty list of ids is a success with nothing changed and nothing skipped.
        auto const nothing = c.bulk(db, {});
        ASSERT_TRUE(nothing);
        EXPECT_TRUE(nothing->items.empty() && nothing->skipped.empty());
    }
}

TEST_F(ItemsTest, PutBackOfManyWritesEachBackExactlyAndPassesOverTheGone)
{
    auto const [inbox, fired] = inbox_and_fired();

    // The second round can use the same two items because the put-back of the first restores them
    // exactly.
    for (auto const bulk : { mark_items_done, mark_items_deleted }) {
        Item const gone = add("removed meanwhile");
        auto const change = bulk(db, { inbox.id, fired.id, gone.id });
        ASSERT_TRUE(change) << change.error();
        ASSERT_EQ(change->items.size(), 3u);
        // Removed between the change and its undo, so the put-back meets an id that no longer has
        // a row. It passes over it, where put_back_item fails for a single item.
        ASSERT_TRUE(remove_item(db, gone.id));

        auto const undone = put_back_items(db, change->items);
        ASSERT_TRUE(undone) << undone.error();
        EXPECT_EQ(undone->items, (std::vector<Item> { inbox, fired })) << "the items as they are now";
        EXPECT_EQ(undone->skipped, (std::vector<std::string> { gone.id }));
        EXPECT_EQ(*fetch_item(db, inbox.id), inbox);
        EXPECT_EQ(*fetch_item(db, fired.id), fired);
    }
}

// A row that cannot be read stops the batch: what came before it in the
// same call is taken back, so that the answer's earlier items are all there is.
TEST_F(ItemsTest, ABulkChangeThatFailsChangesNothing)
{
    Item const first = add("first");
    Item const broken = add("broken");
    Item const last = add("last");
    // Broken in the middle of the three: the first item is changed before the failure is met, and
    // the last would come after it.
    ASSERT_TRUE(db.run("UPDATE items SET priority = 'high' WHERE id = ?1", broken.id));
    auto const status_of = [&](Item const& item) {
        auto statement = db.prepare("SELECT status FROM items WHERE id = ?1");
        EXPECT_TRUE(statement && statement->bind(1, item.id) && statement->step().value_or(false));
        return statement->text(0);
    };

    for (auto const bulk : { mark_items_done, mark_items_deleted }) {
        auto const change = bulk(db, { first.id, broken.id, last.id });
        ASSERT_FALSE(change);
        EXPECT_TRUE(change.error().starts_with("Item not found: Invalid column type")) << change.error();
        // The first item had been reached before the broken one, so finding it in the inbox shows
        // that its change was rolled back.
        EXPECT_EQ(status_of(first), "inbox");
        EXPECT_EQ(status_of(last), "inbox");
    }

    // The put-back reads each item again after its write.
    ASSERT_TRUE(mark_items_done(db, { first.id }));
    Item broken_earlier = first;
    // Carries the broken row's id but the first item's priority of 0. The put-back still fails, so
    // it leaves the priority column alone and the text in it stays unreadable.
    broken_earlier.id = broken.id;
    auto const undone = put_back_items(db, { first, broken_earlier });
    ASSERT_FALSE(undone);
    EXPECT_TRUE(undone.error().starts_with("Item not found: ")) << undone.error();
    // Still done: the first item's put-back was rolled back together with the failed one.
    EXPECT_EQ(status_of(first), "done");

    // No transaction is left open: the next change is there for every reader.
    ASSERT_TRUE(put_back_items(db, { first }));
    // A second connection sees committed changes only, so reading "inbox" here shows that the
    // put-back was committed and not left inside an open transaction.
    Connection other = file.connect();
    auto read = other.prepare("SELECT status FROM items WHERE id = ?1");
    ASSERT_TRUE(read && read->bind(1, first.id) && read->step().value_or(false));
    EXPECT_EQ(read->text(0), "inbox");
}
