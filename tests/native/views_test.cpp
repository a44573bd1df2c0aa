/*
 * Runs the store's list, count, due and search queries against a real temporary database and
 * compares the titles that come back. A test writes rows through put(), sometimes rewrites columns
 * with raw SQL to get values an insert would not give, then reads them through view(), search() or
 * a direct call. The current time is passed in wherever the result depends on it, and tests about
 * the local day fix a time zone before anything else. Lists are sorted when only membership
 * matters and left as returned when the order is what is being checked.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "db/store.h"
#include "db/views.h"
#include "support/temp_db.h"

using namespace quorvel::db;
using quorvel::testing::at;
using quorvel::testing::TempDb;

namespace {

// GoogleTest builds a new fixture object for each test, and for each parameter of a parameterised
// one, so rows never carry over and rowids can be relied on to follow the order of the put()
// calls.
class ViewsTest : public ::testing::Test {
protected:
    // The defaults describe an unscheduled inbox item whose reminder has not fired, so a test
    // names only what differs. Designated initialisers must follow declaration order, so moving a
    // field here breaks the callers that set it.
    struct Row {
        std::string title;
        std::string status = "inbox";
        std::optional<std::string> scheduled_at = std::nullopt;
        std::optional<std::string> snoozed_until = std::nullopt;
        std::string category = "do";
        bool fired = false;
    };

    // Writes the row directly, so that any combination of fields can be set up.
    void put(Row const& row)
    {
        // Only title, category and schedule go through the insert; status, snooze and the fired
        // flag are forced afterwards by the UPDATE, which finds the row by the id the insert
        // returned.
        NewItem item;
        item.title = row.title;
        item.category = row.category;
        item.scheduled_at = row.scheduled_at;
        auto added = insert_item(db, item);
        // A failed ASSERT returns from put() alone. The calling test is marked as failed but
        // carries on without the row, so later mismatches may only be a consequence of this one.
        ASSERT_TRUE(added) << added.error();
        ASSERT_TRUE(db.run("UPDATE items SET status = ?1, snoozed_until = ?2, reminder_fired = ?3 WHERE id = ?4",
            row.status, row.snoozed_until, std::int64_t { row.fired }, added->id));
    }

    // Reduces a result to its titles in the order received. A failed query records a failure with
    // its error text and then yields an empty list, so a test expecting no titles still fails when
    // the query does.
    std::vector<std::string> titles(quorvel::Result<std::vector<Item>> const& items)
    {
        EXPECT_TRUE(items) << items.error();
        std::vector<std::string> out;
        for (auto const& item : items.value_or(std::vector<Item> {}))
            out.push_back(item.title);
        return out;
    }

    std::vector<std::string> view(std::string const& name, TimePoint now) { return titles(list_view(db, name, now)); }

    // Works on its own copy and sorts by byte value, so capitals come before small letters:
    // "Tagged" precedes "budget done" in the expected lists.
    std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Sorting hides the ranking on purpose; the test of ranking calls search_items itself.
    std::vector<std::string> search(std::string const& query) { return sorted(titles(search_items(db, query))); }

    // Must stay declared before db: members are built in this order and destroyed in reverse, so
    // the connection opens on an existing file and closes before the file's owner goes.
    TempDb file;
    Connection db = file.connect();
};

using Titles = std::vector<std::string>;

} // namespace

// Names are matched exactly, with no trimming or case folding, and the error repeats the name as
// it was sent. The empty name therefore gives the prefix with nothing after it.
TEST_F(ViewsTest, UnknownViewNamesAreRejectedAsSent)
{
    for (char const* name : { "Inbox", "history", "", " all" })
        EXPECT_EQ(list_view(db, name).error(), std::string("Unknown view: ") + name);
}

// One set of nine rows is read through every category, so a row that lands in two lists or in none
// shows up at once. In UTC the day of now ends just before 2024-06-16T00:00:00Z, which puts "last
// second" in today and "first of tomorrow" in upcoming.
TEST_F(ViewsTest, EachViewSelectsAndOrdersAsItsRuleSays)
{
    QUORVEL_IN_TIME_ZONE("UTC");
    TimePoint const now = at("2024-06-15T12:00:00Z");
    put({ .title = "inbox" });
    put({ .title = "inbox someday", .category = "someday" });
    put({ .title = "yesterday", .status = "scheduled", .scheduled_at = "2024-06-14T09:00:00.000Z" });
    put({ .title = "last second", .status = "scheduled", .scheduled_at = "2024-06-15T23:59:59.000Z" });
    put({ .title = "first of tomorrow", .status = "scheduled", .scheduled_at = "2024-06-16T00:00:00.000Z" });
    // The snooze replaces the schedule: the 20th alone would make this upcoming, but the snooze to
    // 18:00 on the 15th brings it into today.
    put({ .title = "snoozed into today",
        .status = "scheduled",
        .scheduled_at = "2024-06-20T00:00:00.000Z",
        .snoozed_until = "2024-06-15T18:00:00+00:00" });
    // A time outweighs the someday category, so this row is upcoming, while "inbox someday", which
    // has no time, stays in someday.
    put({ .title = "scheduled someday",
        .status = "scheduled",
        .scheduled_at = "2024-07-01T00:00:00.000Z",
        .category = "someday" });
    put({ .title = "done someday", .status = "done", .category = "someday" });
    put({ .title = "deleted", .status = "deleted", .scheduled_at = "2024-06-15T10:00:00.000Z" });

    // Each item is in the one category the sidebar counts it in.
    EXPECT_EQ(sorted(view("today", now)), (Titles { "last second", "snoozed into today", "yesterday" }));
    EXPECT_EQ(sorted(view("upcoming", now)), (Titles { "first of tomorrow", "scheduled someday" }));
    EXPECT_EQ(view("someday", now), (Titles { "inbox someday" }));
    EXPECT_EQ(view("inbox", now), (Titles { "inbox" }));
    EXPECT_EQ(view("done", now), (Titles { "done someday" }));
    // Nine rows less the deleted one. Done items do belong to "all", and the five counts below add
    // up to the same 8.
    EXPECT_EQ(view("all", now).size(), 8u);
    EXPECT_EQ(count_views(db, now), (ViewCounts { .inbox = 1, .today = 3, .upcoming = 2, .someday = 1, .done = 1 }));

    // Passes now explicitly and leaves the limit unset by default, which means the whole list.
    auto by_return = [&](std::string const& name, std::optional<std::int64_t> limit = std::nullopt) {
        return titles(list_view(db, ViewQuery { .view = name, .limit = limit, .order = ListOrder::ByReturn }, now));
    };
    // ByReturn uses the snooze where there is one: the 14th at 09:00, then 18:00 on the 15th, then
    // 23:59:59. Going by scheduled_at alone would put the snoozed row last.
    EXPECT_EQ(by_return("today"), (Titles { "yesterday", "snoozed into today", "last second" }));
    EXPECT_EQ(by_return("today", 2), (Titles { "yesterday", "snoozed into today" }));
    // A limit of zero is valid and gives an empty list without an error; only a negative one is
    // refused.
    EXPECT_EQ(by_return("upcoming", 0), Titles {});
    EXPECT_EQ(list_view(db, ViewQuery { .view = "all", .limit = -1 }, now).error(), "A list's limit cannot be negative");
}

TEST_F(ViewsTest, CategoryListsComeInTheirViewsOrder)
{
    QUORVEL_IN_TIME_ZONE("UTC");
    put({ .title = "a" });
    put({ .title = "b", .status = "scheduled", .scheduled_at = "2024-06-20T09:00:00Z" });
    put({ .title = "c" });
    put({ .title = "d" });
    put({ .title = "e", .status = "scheduled", .scheduled_at = "2024-06-18T09:00:00Z" });
    // Later rows get earlier changes: rowid 1 ("a") becomes January 9th, and rowid 5 ("e") January
    // 5th. The single digit after the 0 holds only while there are fewer than ten rows.
    ASSERT_TRUE(db.exec("UPDATE items SET updated_at = '2024-01-0' || (10 - rowid) || 'T00:00:00+00:00'"));
    // Moves "c" twelve hours past "a", so that order of change differs from order of insertion.
    ASSERT_TRUE(db.exec("UPDATE items SET updated_at = '2024-01-09T12:00:00+00:00' WHERE title = 'c'"));
    // Created: d first, then c (written with an offset), then a.
    ASSERT_TRUE(db.exec("UPDATE items SET created_at = '2024-01-01T10:00:00Z' WHERE title = 'd'"));
    ASSERT_TRUE(db.exec("UPDATE items SET created_at = '2024-01-01T12:00:00.000Z' WHERE title = 'a'"));
    // 13:30 at +02:00 is 11:30Z, between the other two. Compared as plain text it would look like
    // the newest, so this row shows whether the offset is taken into account.
    ASSERT_TRUE(db.exec("UPDATE items SET created_at = '2024-01-01T13:30:00+02:00' WHERE title = 'c'"));
    auto const now = at("2024-06-15T12:00:00Z");
    auto listed = [&](std::string const& name, ListOrder order, std::optional<std::int64_t> limit = std::nullopt) {
        return titles(list_view(db, ViewQuery { .view = name, .limit = limit, .order = order }, now));
    };
    // The three default orders differ: "all" goes by latest change, inbox by newest creation, and
    // upcoming by soonest time.
    EXPECT_EQ(view("all", now), (Titles { "c", "a", "b", "d", "e" }));
    EXPECT_EQ(view("inbox", now), (Titles { "a", "c", "d" })) << "newest first: 12:00Z, 11:30Z, 10:00Z";
    EXPECT_EQ(view("upcoming", now), (Titles { "e", "b" }));
    EXPECT_EQ(listed("inbox", ListOrder::ByChange), (Titles { "c", "a", "d" }));
    EXPECT_EQ(listed("inbox", ListOrder::ByChange, 2), (Titles { "c", "a" }));
    // The requested order replaces the view's own: "b" returns later than "e" but was changed more
    // recently, January 8th against the 5th.
    EXPECT_EQ(listed("upcoming", ListOrder::ByChange), (Titles { "b", "e" }));
}

// WaitingFirst splits the inbox at an age of 24 hours and keeps the newest first inside the older
// group, so two days comes before three. The second entry is 14:00 at +02:00, which is 12:00Z and
// exactly 24 hours before now, so it stays with the recent ones. A created_at that is not a time
// does not count as waiting; it leads the second group.
TEST_F(ViewsTest, TheInboxAsItsViewShowsItPutsThoseWaitingOverADayFirst)
{
    for (auto const& [title, created] : std::initializer_list<std::pair<char const*, char const*>> {
             { "new", "2024-06-15T11:00:00Z" },
             { "a day old", "2024-06-14T14:00:00+02:00" },
             { "no time", "someday" },
             { "three days", "2024-06-12T12:00:00Z" },
             { "two days", "2024-06-13T12:00:00.000Z" },
         }) {
        put({ .title = title });
        ASSERT_TRUE(db.run("UPDATE items SET created_at = ?1 WHERE title = ?2", std::string(created), std::string(title)));
    }
    auto const now = at("2024-06-15T12:00:00Z");
    auto listed = [&](std::optional<std::int64_t> limit) {
        return titles(list_view(db, ViewQuery { .view = "inbox", .limit = limit, .order = ListOrder::WaitingFirst }, now));
    };
    EXPECT_EQ(listed(std::nullopt), (Titles { "two days", "three days", "no time", "new", "a day old" }))
        << "exactly a day old is still recent";
    // The limit is applied after the ordering, so it keeps the items that have waited, not the
    // newest ones.
    EXPECT_EQ(listed(2), (Titles { "two days", "three days" }));
}

// New York is at UTC-4 in June, so the local 15th runs from 04:00Z on the 15th up to, but not
// including, 04:00Z on the 16th. The rows sit a millisecond either side of both ends.
TEST_F(ViewsTest, DoneTodayIsWhatWasFinishedOnTheLocalDate)
{
    QUORVEL_IN_TIME_ZONE("America/New_York");
    TimePoint const now = at("2024-06-15T16:00:00Z"); // noon local
    auto finish = [&](std::string const& title, char const* completed_at) {
        put({ .title = title, .status = "done" });
        ASSERT_TRUE(db.run("UPDATE items SET completed_at = ?1 WHERE title = ?2", std::string(completed_at), title));
    };
    finish("yesterday evening", "2024-06-15T03:59:59.999Z");
    finish("just after midnight", "2024-06-15T04:00:00.000Z");
    finish("this morning", "2024-06-15T13:00:00+00:00");
    // This lies after now and is still listed: the view covers the whole local date, not just the
    // part that has passed.
    finish("late tonight", "2024-06-16T03:59:59.999Z");
    finish("tomorrow", "2024-06-16T04:00:00.000Z");
    // An empty completed_at belongs to no day, even though the status is done.
    finish("never finished", "");
    // The latest finish comes first, the reverse of the order in which the rows were added.
    EXPECT_EQ(view("done_today", now), (Titles { "late tonight", "this morning", "just after midnight" }));
}

// Rows go in out of order and with two spellings of UTC, so neither insertion order nor a single
// format can explain the result.
TEST_F(ViewsTest, OrdersFollowTheStoredText)
{
    put({ .title = "second", .status = "scheduled", .scheduled_at = "2024-06-16T10:00:00.000Z" });
    put({ .title = "first", .status = "scheduled", .scheduled_at = "2024-06-16T09:00:00+00:00" });
    put({ .title = "third", .status = "scheduled", .scheduled_at = "2024-06-17T00:00:00.000Z" });
    EXPECT_EQ(titles(list_view(db, ViewQuery { .view = "upcoming", .order = ListOrder::ByReturn }, at("2024-06-15T12:00:00Z"))),
        (Titles { "first", "second", "third" }));

    // Here rowid order is also order of change: "second" gets January 1st, "first" the 2nd and
    // "third" the 3rd, and "all" lists them newest first.
    ASSERT_TRUE(db.exec("UPDATE items SET updated_at = '2024-01-0' || rowid || 'T00:00:00+00:00'"));
    EXPECT_EQ(view("all", at("2024-06-15T12:00:00Z")), (Titles { "third", "first", "second" }));
}

// One zone, a current time, and two moments on either side of the next local midnight.
struct ZoneCase {
    char const* zone;
    char const* now;
    char const* late_today;
    char const* early_tomorrow;

    // GoogleTest finds this through argument-dependent lookup and uses it to describe the
    // parameter; otherwise it would print the struct as raw bytes.
    friend void PrintTo(ZoneCase const& c, std::ostream* out) { *out << c.zone << " at " << c.now; }
};

// Adds only the parameter interface, because ViewsTest already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class ViewsAroundMidnight : public ViewsTest, public ::testing::WithParamInterface<ZoneCase> { };

// The lists and the counts must draw the day's boundary at the same moment, so both are checked
// with the same two rows.
TEST_P(ViewsAroundMidnight, TheLocalDayDecides)
{
    auto const& c = GetParam();
    QUORVEL_IN_TIME_ZONE(c.zone);
    put({ .title = "late today", .status = "scheduled", .scheduled_at = c.late_today });
    put({ .title = "early tomorrow", .status = "scheduled", .scheduled_at = c.early_tomorrow });
    EXPECT_EQ(view("today", at(c.now)), (Titles { "late today" }));
    EXPECT_EQ(view("upcoming", at(c.now)), (Titles { "early tomorrow" }));
    auto const counts = count_views(db, at(c.now));
    EXPECT_EQ(counts.today, 1);
    EXPECT_EQ(counts.upcoming, 1);
}

// In the first two cases now is noon on the 15th: 22:00Z plus 14 hours, and 23:00Z minus 11. In
// the last, 09:29:59 at +05:30 is 03:59:59Z, one second before New York's midnight at 04:00Z. As
// text it would sort after that midnight, so the offset has to be resolved before comparing.
INSTANTIATE_TEST_SUITE_P(Zones, ViewsAroundMidnight,
    ::testing::Values(
        // UTC+14: 23:30 and 00:30 local fall on the same UTC date.
        ZoneCase {
            "Pacific/Kiritimati", "2024-06-14T22:00:00Z", "2024-06-15T09:30:00.000Z", "2024-06-15T10:30:00.000Z" },
        // UTC-11, with the native spelling for one of them.
        ZoneCase {
            "Pacific/Pago_Pago", "2024-06-15T23:00:00Z", "2024-06-16T10:30:00+00:00", "2024-06-16T11:30:00.000Z" },
        // The stored offset is not UTC: 23:59:59 local today, written in +05:30.
        ZoneCase {
            "America/New_York", "2024-06-15T16:00:00Z", "2024-06-16T09:29:59+05:30", "2024-06-16T04:00:00.000Z" }));

// Clocks in São Paulo went from 00:00 straight to 01:00 on this date, so local midnight does not
// exist. The day must then begin at 01:00 at -02:00, which is 03:00Z; a millisecond earlier it is
// still the 3rd.
TEST_F(ViewsTest, OnADayWithoutMidnightTheDayStartsAtOne)
{
    QUORVEL_IN_TIME_ZONE("America/Sao_Paulo");
    TimePoint const now = at("2018-11-04T15:00:00Z");
    // 00:59:59 local on the 3rd (-03:00) and 01:00:00 local on the 4th (-02:00).
    for (auto [title, completed_at] : { std::pair { "before the day", "2018-11-04T02:59:59.999Z" },
             std::pair { "start of the day", "2018-11-04T03:00:00.000Z" } }) {
        put({ .title = title, .status = "done" });
        ASSERT_TRUE(db.run("UPDATE items SET completed_at = ?1 WHERE title = ?2", std::string(completed_at),
            std::string(title)));
    }
    EXPECT_EQ(view("done_today", now), (Titles { "start of the day" }));
}

// Status is decisive for done, deleted and someday items, whatever time they carry. The others go
// by the snooze, or by the schedule when the snooze is missing or empty, into today (overdue
// included) or upcoming. Without a readable time the category decides between someday and inbox,
// which is why "soon" counts as inbox although its status is scheduled.
TEST_F(ViewsTest, CountsPutEachItemInTheOneCategoryThePageGivesIt)
{
    QUORVEL_IN_TIME_ZONE("UTC");
    TimePoint const now = at("2024-06-15T12:00:00Z");
    struct Case {
        Row item;
        ViewCounts expected;
    };
    // Each expected value names one counter and leaves the rest at zero, so an item counted twice
    // fails as surely as one not counted. The deleted row expects zeros throughout.
    Case const cases[] = {
        { { .title = "plain inbox" }, { .inbox = 1 } },
        { { .title = "someday, no time", .category = "someday" }, { .someday = 1 } },
        { { .title = "status someday", .status = "someday", .scheduled_at = "2024-06-15T10:00:00Z" }, { .someday = 1 } },
        { { .title = "overdue by days", .status = "scheduled", .scheduled_at = "2024-06-01T10:00:00Z" }, { .today = 1 } },
        { { .title = "later today", .status = "scheduled", .scheduled_at = "2024-06-15T23:59:59.500Z" }, { .today = 1 } },
        { { .title = "tomorrow", .status = "scheduled", .scheduled_at = "2024-06-16T00:00:00Z" }, { .upcoming = 1 } },
        { { .title = "someday with a time",
              .status = "scheduled",
              .scheduled_at = "2024-06-20T09:00:00Z",
              .category = "someday" },
            { .upcoming = 1 } },
        { { .title = "snoozed from today to next week",
              .status = "scheduled",
              .scheduled_at = "2024-06-15T09:00:00Z",
              .snoozed_until = "2024-06-22T09:00:00Z" },
            { .upcoming = 1 } },
        { { .title = "empty snooze", .status = "scheduled", .scheduled_at = "2024-06-15T09:00:00Z", .snoozed_until = "" },
            { .today = 1 } },
        { { .title = "inbox with a time", .scheduled_at = "2024-06-15T09:00:00Z" }, { .today = 1 } },
        { { .title = "not a time", .status = "scheduled", .scheduled_at = "soon" }, { .inbox = 1 } },
        { { .title = "empty time", .status = "scheduled", .scheduled_at = "", .category = "someday" }, { .someday = 1 } },
        { { .title = "done", .status = "done", .scheduled_at = "2024-06-15T09:00:00Z" }, { .done = 1 } },
        { { .title = "deleted", .status = "deleted", .category = "someday" }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item.title);
        // Empties the table so that the counts describe this case's row alone.
        ASSERT_TRUE(db.run("DELETE FROM items"));
        put(c.item);
        EXPECT_EQ(count_views(db, now), c.expected);
        // The category lists follow the same rules.
        ViewCounts listed;
        // Each pair holds a view name and a pointer to the counter it fills, so the list sizes
        // form a ViewCounts that can be compared with the same expectation.
        for (auto [name, n] : { std::pair { "inbox", &listed.inbox }, std::pair { "today", &listed.today },
                 std::pair { "upcoming", &listed.upcoming }, std::pair { "someday", &listed.someday },
                 std::pair { "done", &listed.done } })
            *n = static_cast<std::int64_t>(view(name, now).size());
        EXPECT_EQ(listed, c.expected);
    }
    // Five different numbers reveal any swapped fields, and comparing text also fixes the order of
    // the keys.
    EXPECT_EQ(view_counts_to_json(ViewCounts { 1, 2, 3, 4, 5 }).dump(),
        R"({"inbox":1,"today":2,"upcoming":3,"someday":4,"done":5})");
}

// An item is due when its snooze, or else its schedule, is at or before now. Equality counts and
// one millisecond later does not. The snooze wins both ways: it makes tomorrow's item due and
// holds back yesterday's. Fired reminders, done items and empty times stay out.
TEST_F(ViewsTest, DueItemsFollowTheSnoozeWhenThereIsOne)
{
    TimePoint const now = at("2024-06-15T12:00:00Z");
    put({ .title = "due", .status = "scheduled", .scheduled_at = "2024-06-15T12:00:00.000Z" });
    put({ .title = "due, native spelling", .status = "scheduled", .scheduled_at = "2024-06-15T11:59:59.999999+00:00" });
    put({ .title = "not yet", .status = "scheduled", .scheduled_at = "2024-06-15T12:00:00.001Z" });
    put({ .title = "already fired", .status = "scheduled", .scheduled_at = "2024-06-15T10:00:00.000Z", .fired = true });
    put({ .title = "done", .status = "done", .scheduled_at = "2024-06-15T10:00:00.000Z" });
    put({ .title = "snoozed past",
        .status = "scheduled",
        .scheduled_at = "2024-06-16T00:00:00.000Z",
        .snoozed_until = "2024-06-15T11:00:00.000Z" });
    put({ .title = "snoozed ahead",
        .status = "scheduled",
        .scheduled_at = "2024-06-14T00:00:00.000Z",
        .snoozed_until = "2024-06-15T13:00:00.000Z" });
    put({ .title = "not a time", .status = "scheduled", .scheduled_at = "" });
    EXPECT_EQ(sorted(titles(list_due_items(db, now))), (Titles { "due", "due, native spelling", "snoozed past" }));
}

TEST_F(ViewsTest, SearchMatchesPrefixesAcrossTheIndexedColumns)
{
    // Path, file name, tags and note are not part of Row, so these items are inserted directly.
    NewItem spreadsheet;
    spreadsheet.title = "Quarterly numbers";
    spreadsheet.source_path = "/home/ana/Reports/budget-2024.xlsx";
    spreadsheet.file_name = "budget-2024.xlsx";
    ASSERT_TRUE(insert_item(db, spreadsheet));
    put({ .title = "Budgeting class" });
    put({ .title = "Nothing related" });
    NewItem tagged;
    tagged.title = "Tagged";
    tagged.tags = "finance";
    tagged.note = "see the BUDGET";
    ASSERT_TRUE(insert_item(db, tagged));
    put({ .title = "budget done", .status = "done" });
    put({ .title = "budget deleted", .status = "deleted" });

    // "budg" is found in titles, in a path and file name, and in a note written in capitals. The
    // done item is included and the deleted one is not.
    Titles const budget { "Budgeting class", "Quarterly numbers", "Tagged", "budget done" };
    EXPECT_EQ(search("budg"), budget);
    EXPECT_EQ(search("BUDG"), budget);
    EXPECT_EQ(search("\"budg\""), budget);
    EXPECT_EQ(search("  budg"), budget);
    // Both words must match, which leaves only the row that also contains 2024.
    EXPECT_EQ(search("budget 2024"), (Titles { "Quarterly numbers" }));
    // A query without words finds nothing, instead of listing everything, and is not an error.
    EXPECT_TRUE(search("").empty());
    EXPECT_TRUE(search(" \t ").empty());
}

TEST_F(ViewsTest, SearchRanksTheBestMatchFirst)
{
    // The weaker match is inserted first, so returning rows in insertion order would fail. Three
    // mentions in a short title must outrank one in a long title.
    put({ .title = "garden notes about many other things entirely unrelated to this" });
    put({ .title = "garden garden garden" });
    auto const found = titles(search_items(db, "garden"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front(), "garden garden garden");
}

// Characters and words that mean something in SQLite's full-text query syntax must act as ordinary
// text: no query may fail, and operators must not operate. "tags:fin" shows this: as a column
// filter it would find the item tagged "fin", but as two words it needs both in one row and finds
// none. Likewise "^meeting" matches although the word is not first in its title, and a lone quote
// or star contains no word at all.
TEST_F(ViewsTest, EveryTextIsSearchedAsText)
{
    put({ .title = "report.pdf for mom's e-mail" });
    put({ .title = "re: meeting at 10:30 (draft)" });
    put({ .title = "Learn C++ 50% faster, what?" });
    put({ .title = "AND NOT OR NEAR" });
    put({ .title = "tags and other words" });
    NewItem tagged;
    tagged.title = "finance";
    tagged.tags = "fin";
    ASSERT_TRUE(insert_item(db, tagged));

    struct Case {
        char const* query;
        Titles found;
    };
    Titles const report { "report.pdf for mom's e-mail" };
    Titles const meeting { "re: meeting at 10:30 (draft)" };
    Titles const cpp { "Learn C++ 50% faster, what?" };
    Titles const words { "AND NOT OR NEAR" };
    for (auto const& [query, found] : std::vector<Case> {
             { "report.pdf", report },
             { "mom's", report },
             { "e-mail", report },
             { "re: meeting", meeting },
             { "10:30", meeting },
             { "(draft)", meeting },
             { "C++", cpp },
             { "50%", cpp },
             { "what?", cpp },
             { "AND", { "AND NOT OR NEAR", "tags and other words" } },
             { "NOT", words },
             { "NOT OR", words },
             { "near", words },
             { "\"", {} },
             { "*", {} },
             { "report \"", report },
             { "report.pd", report },
             { "tags:fin", {} },
             { "budget AND", {} },
             { "NEAR(a b)", {} },
             { "^meeting", meeting },
             { "{title}: report", {} },
         }) {
        auto const result = search_items(db, query);
        // A syntax error from the search engine would surface here, with the query that caused it.
        ASSERT_TRUE(result) << query << ": " << result.error();
        EXPECT_EQ(sorted(titles(result)), found) << query;
    }
}

// The list can be had as items or directly as JSON text, and the two must agree byte for byte,
// even on values that insert_item would not write. Raw UPDATEs plant them: broken UTF-8, numbers
// at or past their limits, text where a number belongs, and a blob in a text column.
TEST_F(ViewsTest, ListTextIsTheListsOwnTextEvenForRowsOtherProgramsWrote)
{
    // The space after \x07 matters: a hex escape takes in every hex digit that follows, so it
    // would otherwise swallow the letters "caf".
    put({ .title = "Quote \" backslash \\ tab \t newline \n bell \x07 caf\xc3\xa9 \xf0\x9f\x93\x8e" });
    put({ .title = "plain" });
    put({ .title = "not UTF-8" });
    put({ .title = "priority as text" });
    put({ .title = "priority past 32 bits" });
    put({ .title = "note as a blob" });
    put({ .title = "done", .status = "done" });
    ASSERT_TRUE(db.run("UPDATE items SET note = CAST(x'61ff62' AS TEXT), file_size = 9223372036854775807 "
                       "WHERE title = 'not UTF-8'"));
    ASSERT_TRUE(db.run("UPDATE items SET priority = 'high' WHERE title = 'priority as text'"));
    ASSERT_TRUE(db.run("UPDATE items SET priority = 4294967296 WHERE title = 'priority past 32 bits'"));
    ASSERT_TRUE(db.run("UPDATE items SET note = x'00ff' WHERE title = 'note as a blob'"));
    // The smallest 32-bit priority still fits, so this row must stay in the list, unlike the one
    // holding 4294967296.
    ASSERT_TRUE(db.run("UPDATE items SET priority = -2147483648, reminder_fired = 7, tags = '' WHERE title = 'plain'"));

    // No row here has a time or the someday category, so the last three views compare how an empty
    // list is written.
    for (std::string const view : { "all", "inbox", "done", "today", "upcoming", "someday" }) {
        SCOPED_TRACE(view);
        auto const items = list_view(db, view);
        auto const text = list_view_json_text(db, view);
        ASSERT_TRUE(items && text);
        EXPECT_EQ(*text, items_json_text(*items));
    }
    // Parsing shows that the text is well-formed JSON despite the broken bytes in one note.
    auto const all = quorvel::Json::parse(list_view_json_text(db, "all").value());
    std::vector<std::string> shown;
    for (auto const& item : all)
        shown.push_back(item["title"]);
    // Four of the seven rows remain. The text priority, the oversized priority and the blob note
    // each drop their own row without failing the whole list, while the row with invalid UTF-8 is
    // kept.
    EXPECT_EQ(sorted(shown), sorted({ "Quote \" backslash \\ tab \t newline \n bell \x07 caf\xc3\xa9 \xf0\x9f\x93\x8e",
                                 "plain", "not UTF-8", "done" }));
    EXPECT_EQ(list_view_json_text(db, "nowhere").error(), "Unknown view: nowhere");
}
