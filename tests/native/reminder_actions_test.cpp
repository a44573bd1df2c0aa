#include <gtest/gtest.h>

#include "reminder_actions.h"
#include "support/temp_db.h"

using quorvel::snooze_preset_moment;
using quorvel::testing::at;

namespace {

struct PresetCase {
    char const* zone;
    char const* now;
    char const* preset;
    std::optional<std::string> expected;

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
    QUORVEL_IN_TIME_ZONE(c.zone);
    EXPECT_EQ(snooze_preset_moment(c.preset, at(c.now)), c.expected);
}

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
