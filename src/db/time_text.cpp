/*
 * Converts between moments, RFC 3339 text and local wall-clock fields. Dates pass through a day
 * count from 1970-01-01, to which the seconds of the day are added. A moment becomes local fields
 * with one offset lookup, but the way back must search, since a wall time can occur twice or not
 * at all. Parsed text becomes an Instant, and instant_key turns that into text that sorts by
 * moment.
 */
#include "db/time_text.h"

#include <array>
#include <cstdio>
#include <set>

#include "base/local_time.h"

namespace quorvel::db {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, which puts the leap day last in the
    // counted year. 1970-01-01 becomes year 1969 with doy 306, and the result is 0.
    y -= m <= 2;
    std::int64_t const era = (y >= 0 ? y : y - 399) / 400;
    auto const yoe = static_cast<unsigned>(y - era * 400);
    // The -3 is added to an unsigned month and wraps, which still gives m - 3 because m is above 2
    // there.
    unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};

// The proleptic Gregorian date of a day count since 1970-01-01 (the inverse
// of days_from_civil, from the same source).
constexpr CivilDate civil_from_days(std::int64_t z)
{
    z += 719'468;
    std::int64_t const era = (z >= 0 ? z : z - 146'096) / 146'097;
    auto const doe = static_cast<unsigned>(z - era * 146'097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where without it the year would come out as 400.
    unsigned const yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    unsigned const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned const mp = (5 * doy + 2) / 153;
    unsigned const d = doy - (153 * mp + 2) / 5 + 1;
    unsigned const m = mp < 10 ? mp + 3 : mp - 9;
    return { static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d };
}

// Division that rounds towards negative infinity, for times before 1970.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    // Plain division truncates towards zero, so -1 / 86400 is 0; the correction makes it -1, the
    // day before 1970-01-01.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr bool is_leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int days_in_month(int y, int m)
{
    constexpr std::array<int, 12> DAYS { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

// A cursor over text it does not own, so the text must outlive it. A failed digits or literal call
// leaves the position where it was, which lets a caller try one alternative after another.
class Reader {
public:
    explicit Reader(std::string_view text)
        : m_text(text)
    {
    }

    bool digits(std::size_t count, int& out)
    {
        if (m_pos + count > m_text.size())
            return false;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char const c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        m_pos += count;
        out = value;
        return true;
    }

    bool literal(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<char> peek() const
    {
        if (m_pos < m_text.size())
            return m_text[m_pos];
        return std::nullopt;
    }

    // Does not check the end; call it after peek has given a character, or at_end can no longer
    // become true.
    void skip() { ++m_pos; }
    bool at_end() const { return m_pos == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct WallTime {
    int year, month, day, hour, minute, second;
};

// The result is a wall reading, not a moment, until the zone's offset is subtracted from it.
std::int64_t as_if_utc(WallTime const& wall)
{
    return days_from_civil(wall.year, static_cast<unsigned>(wall.month), static_cast<unsigned>(wall.day))
        * SECONDS_PER_DAY
        + wall.hour * 3600 + wall.minute * 60 + wall.second;
}

// Every instant whose local wall clock shows `wall`; the earliest is taken.
// Offsets in use within a day either side are the only candidates: an
// instant shows `wall` exactly when the offset in force at it is the one that
// separates the two.
std::optional<std::int64_t> earliest_local_instant(std::int64_t wall_seconds)
{
    std::set<std::int64_t> offsets;
    // The moment sought lies its own offset away from wall_seconds, so the window has to be wider
    // than the largest offset. The set merges repeats, leaving one candidate on days without a
    // change.
    for (std::int64_t probe = wall_seconds - 27 * 3600; probe <= wall_seconds + 27 * 3600; probe += 3600) {
        if (auto const offset = local_utc_offset(probe))
            offsets.insert(*offset);
    }
    std::optional<std::int64_t> best;
    for (std::int64_t const offset : offsets) {
        std::int64_t const t = wall_seconds - offset;
        // Take a clock going from +1h to +2h at 01:00 UTC. Wall time 02:30 gives 01:30 UTC under
        // +1h and 00:30 UTC under +2h, and neither has that offset in force, so nothing is found.
        // When the clock goes back instead, both candidates pass and the smaller is kept.
        if (local_utc_offset(t) == offset && (!best || t < *best))
            best = t;
    }
    return best;
}

std::optional<std::int64_t> earliest_local_instant(WallTime const& wall)
{
    return earliest_local_instant(as_if_utc(wall));
}

// A wall time the clock skipped, read with the offset in force a day before,
// which puts it past the jump, as the clock went on.
std::int64_t past_the_jump(std::int64_t wall_seconds)
{
    // With +1h in force before a jump from 02:00 to 03:00, wall time 02:30 becomes 01:30 UTC,
    // which the clock shows as 03:30. With no known offset the wall time is read as UTC.
    return wall_seconds - local_utc_offset(wall_seconds - SECONDS_PER_DAY).value_or(0);
}

// The local calendar date at `now`; UTC's when the system knows no offset.
CivilDate local_date_of(TimePoint now)
{
    auto const t = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    std::int64_t const local = t + local_utc_offset(t).value_or(0);
    return civil_from_days(floor_div(local, SECONDS_PER_DAY));
}

Instant local_bound(TimePoint now, int hour, int minute, int second, int fallback_hour)
{
    CivilDate const today = local_date_of(now);
    WallTime wall { static_cast<int>(today.year), static_cast<int>(today.month), static_cast<int>(today.day), hour,
        minute, second };
    if (auto t = earliest_local_instant(wall))
        return Instant { *t, 0 };
    // Only the hour changes, so a missing 00:00:00 becomes 01:00:00 and a missing 23:59:59 becomes
    // 22:59:59.
    wall.hour = fallback_hour;
    if (auto t = earliest_local_instant(wall))
        return Instant { *t, 0 };
    // The whole hour is missing too (a zone that skipped more of the day).
    return Instant { past_the_jump(as_if_utc(wall)), 0 };
}

} // namespace

// Without a known offset the fields are UTC's. The floored day keeps the time of day from 0 to
// 86399 before 1970 too. For the weekday, day 3 (1970-01-04) gives 3 - 7 + 4 = 0, a Sunday.
LocalClock local_clock(std::int64_t unix_seconds)
{
    std::int64_t const local = unix_seconds + local_utc_offset(unix_seconds).value_or(0);
    std::int64_t const day = floor_div(local, SECONDS_PER_DAY);
    CivilDate const date = civil_from_days(day);
    auto const of_day = static_cast<int>(local - day * SECONDS_PER_DAY);
    // 1970-01-01 was a Thursday.
    auto const weekday = static_cast<int>(day - floor_div(day + 4, 7) * 7 + 4);
    return { static_cast<int>(date.year), static_cast<int>(date.month), static_cast<int>(date.day), of_day / 3600,
        of_day / 60 % 60, of_day % 60, weekday };
}

std::int64_t local_moment(int year, int month, int day, int hour, int minute, int second)
{
    // Months are counted from zero across years so that overruns carry both ways: month 13 of 2024
    // is January 2025, and month 0 is December 2023.
    std::int64_t const months = static_cast<std::int64_t>(year) * 12 + (month - 1);
    std::int64_t const first = days_from_civil(floor_div(months, 12), static_cast<unsigned>(months - floor_div(months, 12) * 12 + 1), 1);
    // The day is an offset from the first of the month, so January 32 lands on February 1. Hours
    // and minutes are widened before multiplying, so large values do not overflow int.
    std::int64_t const wall_seconds = (first + day - 1) * SECONDS_PER_DAY + static_cast<std::int64_t>(hour) * 3600
        + static_cast<std::int64_t>(minute) * 60 + second;
    if (auto const t = earliest_local_instant(wall_seconds))
        return *t;
    return past_the_jump(wall_seconds);
}

TimePoint current_time()
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

Instant to_instant(TimePoint t)
{
    auto const since = t.time_since_epoch();
    // Flooring keeps nanos non-negative, as Instant requires: half a second before 1970 is -1
    // seconds and 500'000'000 nanos.
    auto const secs = std::chrono::floor<std::chrono::seconds>(since);
    return Instant { secs.count(), static_cast<std::int32_t>((since - secs).count()) };
}

std::string format_time_text(TimePoint t)
{
    Instant const at = to_instant(t);
    std::int64_t const day = floor_div(at.seconds, SECONDS_PER_DAY);
    CivilDate const date = civil_from_days(day);
    auto const of_day = static_cast<int>(at.seconds - day * SECONDS_PER_DAY);

    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(date.year),
        date.month, date.day, of_day / 3600, of_day / 60 % 60, of_day % 60);
    std::string text(buffer, static_cast<std::size_t>(n));
    // The buffer can be reused because its first part is already copied into text. 250'000 nanos
    // are written as ".000250", 500'000'000 as ".500".
    if (at.nanos != 0) {
        if (at.nanos % 1'000'000 == 0)
            n = std::snprintf(buffer, sizeof buffer, ".%03d", at.nanos / 1'000'000);
        else if (at.nanos % 1'000 == 0)
            n = std::snprintf(buffer, sizeof buffer, ".%06d", at.nanos / 1'000);
        else
            n = std::snprintf(buffer, sizeof buffer, ".%09d", at.nanos);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    text += "+00:00";
    return text;
}

std::string now_text()
{
    return format_time_text(current_time());
}

std::optional<Instant> parse_time_text(std::string_view text)
{
    Reader in(text);
    int year, month, day, hour, minute, second;
    if (!in.digits(4, year) || !in.literal('-') || !in.digits(2, month) || !in.literal('-') || !in.digits(2, day))
        return std::nullopt;
    if (!in.literal('T') && !in.literal('t') && !in.literal(' '))
        return std::nullopt;
    if (!in.digits(2, hour) || !in.literal(':') || !in.digits(2, minute) || !in.literal(':') || !in.digits(2, second))
        return std::nullopt;
    // The month is checked before days_in_month uses it as an array index. Second 60 is accepted
    // for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;

    std::int32_t nanos = 0;
    if (in.literal('.')) {
        int places = 0;
        while (auto c = in.peek()) {
            if (*c < '0' || *c > '9')
                break;
            // Digits past the ninth are dropped without rounding, though they are still counted
            // and consumed.
            if (places < 9)
                nanos = nanos * 10 + (*c - '0');
            ++places;
            in.skip();
        }
        if (places == 0)
            return std::nullopt;
        // Scales a short fraction up to nanoseconds: ".5" is 5 multiplied by ten eight times.
        for (int p = places; p < 9; ++p)
            nanos *= 10;
    }

    std::int64_t offset = 0;
    if (!in.literal('Z') && !in.literal('z')) {
        int sign;
        if (in.literal('+'))
            sign = 1;
        else if (in.literal('-'))
            sign = -1;
        else
            return std::nullopt;
        int off_hours, off_minutes;
        if (!in.digits(2, off_hours) || !in.literal(':') || !in.digits(2, off_minutes) || off_hours > 23
            || off_minutes > 59)
            return std::nullopt;
        offset = sign * (off_hours * 3600 + off_minutes * 60);
    }
    if (!in.at_end())
        return std::nullopt;

    // The offset is subtracted because local time runs ahead of UTC by it: 12:00+02:00 is 10:00
    // UTC.
    std::int64_t const seconds
        = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * SECONDS_PER_DAY
        + hour * 3600 + minute * 60 + second - offset;
    return Instant { seconds, nanos };
}

std::string instant_key(Instant at)
{
    // Years 0000 to 9999 with any offset stay within 12 digits once shifted.
    constexpr std::int64_t SHIFT = 100'000'000'000;
    char buffer[32];
    // The shift keeps times before 1970 positive, as a minus sign would break the byte order.
    // Moment 0 becomes "100000000000.000000000".
    int const n
        = std::snprintf(buffer, sizeof buffer, "%012lld.%09d", static_cast<long long>(at.seconds + SHIFT), at.nanos);
    return std::string(buffer, static_cast<std::size_t>(n));
}

Instant start_of_today(TimePoint now)
{
    return local_bound(now, 0, 0, 0, 1);
}

Instant end_of_today(TimePoint now)
{
    // The answer is the whole second; a caller that needs the rest of it raises nanos itself, as
    // end_of_today_key does.
    return local_bound(now, 23, 59, 59, 22);
}

} // namespace quorvel::db
