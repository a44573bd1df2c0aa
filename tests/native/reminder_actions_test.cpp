/*
 * Checks the moment that each snooze preset leads to and the short list of today's items for the
 * tray. Every test first sets a time zone and hands in the current moment, so the results do not
 * depend on the clock or zone of the machine. The presets run as a table of cases, the tray on a
 * temporary database.
 */
#include <gtest/gtest.h>

#include "db/store.h"
#include "reminder_actions.h"
#include "support/temp_db.h"

using quorvel::snooze_preset_moment;
using quorvel::testing::at;

namespace {

struct PresetCase {
    char const* zone;
    char const* now;
    char const* preset;
    // nullopt where the name must give no moment, as for "someday" and "2_hours".
    std::optional<std::string> expected;

    // googletest finds this through the argument's type and uses it to describe a case, in place
    // of printing its raw bytes.
    friend void PrintTo(PresetCase const& c, std::ostream* out)
    {
        *out << c.zone << " at " << c.now << ": " << c.preset;
    }
};

class SnoozePresets : public ::testing::TestWithParam<PresetCase> { };

} // namespace

// The moments the page's schedule rules give for the same clock and zone.
TEST_P(SnoozePresets, FollowThePageRulesOnTheLocalClock)
{
    auto const& c = GetParam();
    // Has to be in force before the call below, which works on the local clock.
    QUORVEL_IN_TIME_ZONE(c.zone);
    EXPECT_EQ(snooze_preset_moment(c.preset, at(c.now)), c.expected);
}

// Expected values are in UTC. In Sao Paulo (UTC-3), 23:00Z on 5 May is 20:00 local time, so
// tomorrow at 09:00 is 12:00Z on 6 May.
INSTANTIATE_TEST_SUITE_P(ReminderActions, SnoozePresets,
    ::testing::Values(
        // Wednesday 10:15:30.250 in Berlin (UTC+1).
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "30_min", "2026-01-14T09:45:30.250Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "1_hour", "2026-01-14T10:15:30.250Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "later_today", "2026-01-14T12:15:30.250Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "tomorrow", "2026-01-15T08:00:00.000Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "this_weekend", "2026-01-17T09:00:00.000Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "next_week", "2026-01-19T08:00:00.000Z" },
        // In the evening "later today" stops at 20:00.
        PresetCase { "Europe/Berlin", "2026-01-14T17:30:00.000Z", "later_today", "2026-01-14T19:00:00.000Z" },
        // On a Saturday the weekend is next week's; on a Sunday next week is tomorrow.
        PresetCase { "Europe/Berlin", "2026-01-17T12:00:00.000Z", "this_weekend", "2026-01-24T09:00:00.000Z" },
        PresetCase { "Europe/Berlin", "2026-01-18T12:00:00.000Z", "next_week", "2026-01-19T08:00:00.000Z" },
        // An hour on the local clock across the spring change: 01:30 + 1 h is 03:30 summer time.
        PresetCase { "Europe/Berlin", "2026-03-29T00:30:00.000Z", "1_hour", "2026-03-29T01:30:00.000Z" },
        PresetCase { "America/Sao_Paulo", "2026-05-05T23:00:00.000Z", "tomorrow", "2026-05-06T12:00:00.000Z" },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "someday", std::nullopt },
        PresetCase { "Europe/Berlin", "2026-01-14T09:15:30.250Z", "2_hours", std::nullopt }));

TEST(TrayToday, ListsTheFirstFiveOfTodayByReturnTimeAndCountsThemAll)
{
    QUORVEL_IN_TIME_ZONE("UTC");
    quorvel::testing::TempDb file;
    auto db = file.connect();
    auto const now = at("2024-06-15T12:00:00Z");
    // Inserts an item, then sets its status and snooze directly in the table. A failed ASSERT
    // leaves only this lambda; the test itself goes on.
    auto put = [&](std::string const& title, char const* scheduled_at, char const* snoozed_until = nullptr) {
        quorvel::db::NewItem item;
        item.title = title;
        item.scheduled_at = scheduled_at;
        auto added = quorvel::db::insert_item(db, item);
        ASSERT_TRUE(added) << added.error();
        ASSERT_TRUE(db.run("UPDATE items SET status = 'scheduled', snoozed_until = ?1 WHERE id = ?2",
            snoozed_until ? std::optional<std::string>(snoozed_until) : std::nullopt, added->id));
    };
    // Put in out of order, so that the expected list can only come from sorting.
    put("evening", "2024-06-15T20:00:00Z");
    put("last week", "2024-06-08T09:00:00Z");
    // Sorts by its return at 11:00, between morning and afternoon, and not by its date on 1 June.
    put("snoozed to noon", "2024-06-01T09:00:00Z", "2024-06-15T11:00:00Z");
    // Scheduled for today but away until the 18th, so it is neither listed nor counted.
    put("snoozed away", "2024-06-15T08:00:00Z", "2024-06-18T08:00:00Z");
    put("tomorrow", "2024-06-16T09:00:00Z");
    put("morning", "2024-06-15T08:00:00Z");
    put("late", "2024-06-15T23:59:00Z");
    put("afternoon", "2024-06-15T15:00:00Z");

    auto const today = quorvel::today_in_tray(db, now);
    // Of the eight items, "snoozed away" and "tomorrow" drop out. The count keeps all six that
    // remain, while the entries stop at five and leave out "late".
    EXPECT_EQ(today.count, 6u);
    std::vector<std::string> titles;
    for (auto const& entry : today.entries)
        titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "last week", "morning", "snoozed to noon", "afternoon", "evening" }));
}
