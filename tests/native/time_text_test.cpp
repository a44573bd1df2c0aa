/*
 * Checks the time texts from three sides: writing and reading them, ordering them by key, and
 * finding the first and last second of a local day. Most cases are tables of literal texts, with
 * instants given as seconds since 1970 plus nanoseconds. The day cases run as a parameterised test
 * that enters each zone before asking for the bounds, and compares the results as UTC text so that
 * the expected values do not depend on the zone.
 */
#include <gtest/gtest.h>

#include "db/time_text.h"
#include "support/temp_db.h"

using namespace quorvel::db;
using quorvel::testing::at;
using quorvel::testing::utc_text;

namespace {

// The nanoseconds count forward even before 1970: -1 and 999'999'999 make the moment one
// nanosecond before the epoch.
TimePoint since_epoch(std::int64_t seconds, std::int64_t nanos)
{
    return TimePoint(std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos));
}

} // namespace

TEST(TimeText, WritesUtcWithTheFewestExactFractionDigits)
{
    struct Case {
        std::int64_t nanos;
        char const* expected;
    };
    // 2024-03-05T07:08:09Z
    std::int64_t const base = 1'709'622'489;
    // The fraction has 0, 3, 6 or 9 digits, the shortest that loses nothing: 120'000'000 ns is
    // written .120, not .12, and 100 ns needs all nine.
    for (auto const& c : {
             Case { 0, "2024-03-05T07:08:09+00:00" },
             Case { 120'000'000, "2024-03-05T07:08:09.120+00:00" },
             Case { 123'456'000, "2024-03-05T07:08:09.123456+00:00" },
             Case { 100, "2024-03-05T07:08:09.000000100+00:00" },
             Case { 999'999'999, "2024-03-05T07:08:09.999999999+00:00" },
         })
        EXPECT_EQ(format_time_text(since_epoch(base, c.nanos)), c.expected) << c.nanos;
}

TEST(TimeText, NowIsInTheNativeForm)
{
    auto const text = now_text();
    // Stops the test here when the form is wrong, as the steps below need a text that parses.
    ASSERT_TRUE(text.ends_with("+00:00")) << text;
    auto const parsed = parse_time_text(text);
    ASSERT_TRUE(parsed);
    // The clock is read again after the text was made, so the two differ a little; five seconds
    // leaves room for a slow machine.
    auto const drift = std::chrono::abs(current_time() - at(text));
    EXPECT_LT(drift, std::chrono::seconds(5));
}

TEST(TimeText, ReadsBothSpellingsAndAnyOffsetAsTheSameInstant)
{
    // The offset is subtracted to reach UTC: 18:00 at +05:30 and 09:30 at -03:00 are both 12:30. A
    // lower-case t or z, or a space in place of the T, changes nothing.
    auto const expected = Instant { 1'718'454'600, 0 }; // 2024-06-15T12:30:00Z
    for (char const* text : {
             "2024-06-15T12:30:00Z",
             "2024-06-15T12:30:00.000Z",
             "2024-06-15T12:30:00+00:00",
             "2024-06-15T12:30:00.000000000+00:00",
             "2024-06-15T18:00:00+05:30",
             "2024-06-15T09:30:00-03:00",
             "2024-06-15t12:30:00z",
             "2024-06-15 12:30:00Z",
         })
        EXPECT_EQ(parse_time_text(text), expected) << text;
}

TEST(TimeText, RejectsWhatIsNotATime)
{
    // Some of these are near misses: 2023 has no 29 February, hour 24 is refused even at 24:00:00,
    // a point needs a digit after it, an offset needs its colon, and a trailing space is not
    // trimmed.
    for (char const* text : {
             "",
             "tomorrow",
             "2024-06-15",
             "2024-06-15T12:30:00",
             "2024-06-15T12:30Z",
             "2024-02-30T00:00:00Z",
             "2023-02-29T00:00:00Z",
             "2024-13-01T00:00:00Z",
             "2024-06-15T24:00:00Z",
             "2024-06-15T12:30:00.Z",
             "2024-06-15T12:30:00+0530",
             "2024-06-15T12:30:00Z ",
         })
        EXPECT_FALSE(parse_time_text(text)) << text;
}

TEST(TimeText, FractionsAreExactToTheNanosecond)
{
    EXPECT_EQ(parse_time_text("2024-06-15T12:30:00.5Z")->nanos, 500'000'000);
    EXPECT_EQ(parse_time_text("2024-06-15T12:30:00.123456789Z")->nanos, 123'456'789);
    // A tenth digit is accepted but adds nothing to the nanoseconds.
    EXPECT_EQ(parse_time_text("2024-06-15T12:30:00.1234567891Z")->nanos, 123'456'789);
    // As texts these two sort the other way round, since "0" comes before "Z" at the fourth
    // fraction digit, so the comparison has to be made on the parsed values.
    auto const later = *parse_time_text("2024-06-15T12:30:00.000000001+00:00");
    auto const earlier = *parse_time_text("2024-06-15T12:30:00.000Z");
    EXPECT_LT(earlier, later);
}

TEST(TimeText, KeysSortAsTheInstantsTheyName)
{
    // Text order and instant order disagree for each of these pairs.
    struct Pair {
        char const* earlier;
        char const* later;
    };
    // Offsets can reverse the order of the texts: 23:00 at +02:00 is 21:00 UTC, before 22:00Z, and
    // 01:00 on the 16th at +05:00 is 20:00 UTC on the 15th. The last two pairs cover the far ends
    // of the years and the step from negative to positive seconds.
    for (auto const& p : {
             Pair { "2024-06-15T12:30:00.999Z", "2024-06-15T12:30:01+00:00" },
             Pair { "2024-06-15T12:30:00+00:00", "2024-06-15T12:30:00.001Z" },
             Pair { "2024-06-15T23:00:00+02:00", "2024-06-15T22:00:00Z" },
             Pair { "2024-06-16T01:00:00+05:00", "2024-06-15T23:00:00Z" },
             Pair { "0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999999999Z" },
             Pair { "1969-12-31T23:59:59.999Z", "1970-01-01T00:00:00Z" },
         }) {
        auto const a = instant_key(*parse_time_text(p.earlier));
        auto const b = instant_key(*parse_time_text(p.later));
        EXPECT_LT(a, b) << p.earlier << " vs " << p.later;
    }
    // Two spellings of one instant must share a key, or equal times would sort apart.
    EXPECT_EQ(instant_key(*parse_time_text("2024-06-15T12:30:00.000Z")),
        instant_key(*parse_time_text("2024-06-15T12:30:00+00:00")));
}

TEST(TimeText, WrittenTextReadsBackAsTheSameInstant)
{
    // Covers the epoch itself, a time in milliseconds, the last nanosecond before 1970, and
    // 2100-01-01 with 7 ns, which needs all nine digits.
    for (auto const t : { since_epoch(0, 0), since_epoch(1'709'622'489, 123'000'000), since_epoch(-1, 999'999'999),
             since_epoch(4'102'444'800, 7) })
        EXPECT_EQ(parse_time_text(format_time_text(t)), to_instant(t)) << format_time_text(t);
}

// `now` is read by at(), so any offset would do, but `start` and `end` are compared as text and
// must be spelled as utc_text writes them, with +00:00 and no fraction for a whole second.
struct DayCase {
    char const* zone;
    char const* now;
    char const* start;
    char const* end;

    // GoogleTest finds this by the argument's type and uses it to show the parameter.
    friend void PrintTo(DayCase const& c, std::ostream* out) { *out << c.zone << " at " << c.now; }
};

class DayBounds : public ::testing::TestWithParam<DayCase> { };

TEST_P(DayBounds, FollowTheLocalCalendarDay)
{
    auto const& c = GetParam();
    // Must come before the bounds are computed, as they follow the process's zone. The macro skips
    // by returning from the function it stands in, so it belongs in the test body and not in a
    // helper.
    QUORVEL_IN_TIME_ZONE(c.zone);
    EXPECT_EQ(utc_text(start_of_today(at(c.now))), c.start);
    EXPECT_EQ(utc_text(end_of_today(at(c.now))), c.end);
}

// Each expected text is local time less the zone's offset, and the offset can differ between the
// two ends of a day. In Sao Paulo on 2018-11-04 the day starts at 03:00 UTC, when -03:00 gives way
// to -02:00, and ends at 23:59:59 -02:00, which is 01:59:59 UTC: 23 hours. In Havana on 2024-11-03
// midnight at -04:00 is 04:00 UTC and the end at -05:00 is 04:59:59 UTC: 25 hours. Adding 24 hours
// to the start would miss both.
INSTANTIATE_TEST_SUITE_P(Zones, DayBounds,
    ::testing::Values(
        // An ordinary day in UTC, at its first and its last second.
        DayCase { "UTC", "2024-06-15T00:00:00Z", "2024-06-15T00:00:00+00:00", "2024-06-15T23:59:59+00:00" },
        DayCase { "UTC", "2024-06-15T23:59:59.999Z", "2024-06-15T00:00:00+00:00", "2024-06-15T23:59:59+00:00" },
        // Far east: the local day began on the previous UTC date.
        DayCase {
            "Pacific/Kiritimati", "2024-06-14T22:00:00Z", "2024-06-14T10:00:00+00:00", "2024-06-15T09:59:59+00:00" },
        // Far west: the local day ends on the next UTC date.
        DayCase {
            "Pacific/Pago_Pago", "2024-06-15T23:00:00Z", "2024-06-15T11:00:00+00:00", "2024-06-16T10:59:59+00:00" },
        // Midnight did not exist (00:00 became 01:00): the day starts at 01:00 local.
        DayCase {
            "America/Sao_Paulo", "2018-11-04T15:00:00Z", "2018-11-04T03:00:00+00:00", "2018-11-05T01:59:59+00:00" },
        // 23:00 to 23:59:59 happened twice: the earlier 23:59:59 ends the day.
        DayCase {
            "America/Sao_Paulo", "2018-02-17T15:00:00Z", "2018-02-17T02:00:00+00:00", "2018-02-18T01:59:59+00:00" },
        // 00:00:00 happened twice (the clock went back at 00:01): the earlier one.
        DayCase {
            "America/St_Johns", "2006-10-29T15:00:00Z", "2006-10-29T02:30:00+00:00", "2006-10-30T03:29:59+00:00" },
        // Midnight did not exist (00:00 became 01:00), by this year's rules.
        DayCase {
            "America/Havana", "2024-03-10T15:00:00Z", "2024-03-10T05:00:00+00:00", "2024-03-11T03:59:59+00:00" },
        // 00:00 to 00:59:59 happened twice (01:00 became 00:00): the earlier midnight.
        DayCase {
            "America/Havana", "2024-11-03T15:00:00Z", "2024-11-03T04:00:00+00:00", "2024-11-04T04:59:59+00:00" },
        // An ordinary summer day and the day the clocks went forward.
        DayCase {
            "America/New_York", "2024-07-04T12:00:00Z", "2024-07-04T04:00:00+00:00", "2024-07-05T03:59:59+00:00" },
        DayCase {
            "America/New_York", "2024-03-10T12:00:00Z", "2024-03-10T05:00:00+00:00", "2024-03-11T03:59:59+00:00" },
        // A rule that jumps from 23:00 to midnight: 23:59:59 does not occur, 22:59:59 ends the day.
        DayCase { "XST3XDT,M3.2.0/23,M11.1.0/1", "2024-03-10T15:00:00Z", "2024-03-10T03:00:00+00:00",
            "2024-03-11T01:59:59+00:00" }));
