// The realistic library (tools/library): written through the program's own
// schema and store, it fills every view and holds every kind of item and
// every hard case the views are judged on, from any moment it is made at.

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/settings.h"
#include "db/store.h"
#include "db/views.h"
#include "library.h"
#include "support/temp_db.h"

using namespace quorvel;
using quorvel::testing::at;
using quorvel::testing::TempDir;

namespace {

// The first byte of a UTF-8 sequence for a Hebrew (U+0590..U+05FF) or an
// Arabic (U+0600..U+06FF) letter.
bool has_right_to_left(std::string const& text)
{
    // U+0590 is written D6 90 and U+06FF is DB BF, which gives the two bounds. Continuation bytes
    // lie between 0x80 and 0xBF and so never match. The cast is needed because a plain char may be
    // signed, and then these bytes would compare as negative numbers.
    return std::ranges::any_of(text, [](char c) {
        auto const byte = static_cast<unsigned char>(c);
        return byte >= 0xD6 && byte <= 0xDB;
    });
}

// The condition becomes part of the SQL text as it stands, so a caller has to put quotes around
// its own literals.
std::int64_t count_where(db::Connection& connection, std::string const& condition)
{
    auto statement = connection.prepare("SELECT count(*) FROM items WHERE " + condition);
    EXPECT_TRUE(statement);
    EXPECT_TRUE(statement->step());
    return statement->integer(0);
}

} // namespace

TEST(LibraryTest, FillsEveryViewWithEveryKindOfItemAndTheHardCases)
{
    // Late in the evening and just after midnight, too: the library stays
    // current whenever it is made.
    for (auto const* moment : { "2024-06-12T15:00:00Z", "2024-06-12T23:50:00Z", "2024-06-13T00:10:00Z" }) {
        // The same checks run three times, so each failure has to say which moment it belongs to.
        SCOPED_TRACE(moment);
        TempDir folder;
        auto const now = at(moment);
        // Nothing here creates the two inner folders, so fill_database has to manage with a path
        // whose parents are not there yet.
        auto const path = (folder.path() / "made" / "here" / "quorvel.db").string();
        auto const items = library::realistic_library(now);
        ASSERT_GE(items.size(), 50u);
        auto const written = library::fill_database(path, items, { { "user_name", "Robin" } });
        ASSERT_TRUE(written) << written.error();
        // The result is the number of items written, which shows that none was skipped.
        EXPECT_EQ(*written, static_cast<std::int64_t>(items.size()));

        // The file is opened anew, so the counts below come from what was stored and not from the
        // list in memory.
        auto connection = db::open_connection(path);
        ASSERT_TRUE(connection);
        // Takes the same moment the items were made for; with another one, items could move
        // between today and upcoming.
        auto const counts = db::count_views(*connection, now);
        EXPECT_GE(counts.inbox, 5);
        EXPECT_GE(counts.today, 5);
        EXPECT_GE(counts.upcoming, 5);
        EXPECT_GE(counts.someday, 3);
        EXPECT_GE(counts.done, 5);
        EXPECT_GE(count_where(*connection, "status = 'deleted'"), 1);
        EXPECT_GE(count_where(*connection, "status = 'inbox' AND category = 'someday' AND scheduled_at IS NULL"), 8);
        // Snoozed from a time that has passed to one to come.
        EXPECT_GE(count_where(*connection, "instant_key(scheduled_at) < instant_key('" + std::string(moment)
                                  + "') AND instant_key(snoozed_until) > instant_key('" + moment + "')"),
            2);
        // A read can fail or find nothing. Turning a failure into nullopt lets one comparison
        // cover both, since neither equals the name.
        EXPECT_EQ(db::read_setting(*connection, "user_name").value_or(std::nullopt), "Robin");
        EXPECT_TRUE(db::read_setting(*connection, "theme").value_or(std::nullopt)) << "the defaults are written too";
    }
}

TEST(LibraryTest, HoldsEveryTypeAndTheTextsThatBreakLayouts)
{
    auto const items = library::realistic_library(at("2024-06-12T15:00:00Z"));
    std::set<std::string> types;
    std::set<std::string> statuses;
    for (auto const& item : items) {
        types.insert(item.item_type);
        statuses.insert(item.status);
    }
    // Comparing whole sets finds a type that is missing as well as one that is not expected here.
    EXPECT_EQ(types,
        (std::set<std::string> { "task", "note", "stack", "folder", "url", "image", "video", "document", "file" }));
    EXPECT_EQ(statuses, (std::set<std::string> { "inbox", "scheduled", "someday", "done", "deleted" }));

    auto const any = [&](auto predicate) { return std::ranges::any_of(items, predicate); };
    // The sizes here and below count bytes, so a title with letters outside ASCII reaches a limit
    // with fewer characters.
    EXPECT_TRUE(any([](db::Item const& item) { return item.title.size() >= 80 && item.title.find(' ') == std::string::npos; }))
        << "a file name of 80 characters without a blank";
    EXPECT_TRUE(any([](db::Item const& item) { return item.source_path && item.source_path->size() >= 200; }))
        << "a very long web address";
    EXPECT_TRUE(any([](db::Item const& item) { return item.title.size() >= 100 && item.title.find(' ') != std::string::npos; }))
        << "a long title";
    EXPECT_TRUE(any([](db::Item const& item) { return item.note && item.note->size() >= 80; })) << "a long note";
    EXPECT_TRUE(any([](db::Item const& item) { return has_right_to_left(item.title); })) << "right-to-left text";
    EXPECT_TRUE(any([](db::Item const& item) {
        // 0xE3 opens the UTF-8 sequences from U+3000 on, where kana and the common CJK ideographs
        // lie. Accented Latin, Hebrew and Arabic letters start with lower bytes.
        return std::ranges::any_of(item.title, [](char c) { return static_cast<unsigned char>(c) >= 0xE3; });
    })) << "text beyond the alphabets (CJK)";
    // A source that starts with a slash is a path on disk and needs a file name; web addresses and
    // items without a source are passed over.
    for (auto const& item : items) {
        if (item.source_path && item.source_path->starts_with("/")) {
            EXPECT_TRUE(item.file_name) << item.title;
        }
    }
}

TEST(LibraryTest, GeneratesTheCountAskedOfVariedItemsInOneGo)
{
    TempDir folder;
    auto const now = at("2024-06-12T15:00:00Z");
    auto const items = library::generated_library(now, 1000);
    ASSERT_EQ(items.size(), 1000u);
    std::set<std::string> ids;
    for (auto const& item : items)
        ids.insert(item.id);
    // A set drops duplicates, so a repeated id would make it smaller than the list.
    EXPECT_EQ(ids.size(), 1000u);

    auto const path = (folder.path() / "quorvel.db").string();
    auto const written = library::fill_database(path, items, {});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, 1000);
    auto connection = db::open_connection(path);
    ASSERT_TRUE(connection);
    auto const counts = db::count_views(*connection, now);
    // Lower bounds and not exact counts: the mix may shift as long as each of these views stays
    // well filled.
    EXPECT_GT(counts.inbox, 100);
    EXPECT_GT(counts.today, 100);
    EXPECT_GT(counts.upcoming, 100);
    EXPECT_GT(counts.done, 50);
    auto found = db::search_items(*connection, "passport");
    ASSERT_TRUE(found) << found.error();
    EXPECT_GE(found->size(), 10u) << "the full-text index follows the written items";
}
