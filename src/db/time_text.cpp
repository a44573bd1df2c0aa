#include "db/time_text.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <set>

namespace quorvel::db {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    std::int64_t const era = (y >= 0 ? y : y - 399) / 400;
    auto const yoe = static_cast<unsigned>(y - era * 400);
    unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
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

    void skip() { ++m_pos; }
    bool at_end() const { return m_pos == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct WallTime {
    int year, month, day, hour, minute, second;
};

// Every instant whose local wall clock shows `wall`; the earliest is taken.
// Offsets in use within a day either side are the only candidates.
std::optional<std::time_t> earliest_local_instant(WallTime const& wall)
{
    std::int64_t const as_utc = days_from_civil(wall.year, wall.month, wall.day) * SECONDS_PER_DAY + wall.hour * 3600
        + wall.minute * 60 + wall.second;
    std::set<long> offsets;
    for (std::int64_t probe = as_utc - 27 * 3600; probe <= as_utc + 27 * 3600; probe += 3600) {
        auto const t = static_cast<std::time_t>(probe);
        std::tm local {};
        if (localtime_r(&t, &local))
            offsets.insert(local.tm_gmtoff);
    }
    std::optional<std::time_t> best;
    for (long const offset : offsets) {
        auto const t = static_cast<std::time_t>(as_utc - offset);
        std::tm local {};
        if (!localtime_r(&t, &local) || local.tm_gmtoff != offset)
            continue;
        if (local.tm_year + 1900 == wall.year && local.tm_mon + 1 == wall.month && local.tm_mday == wall.day
            && local.tm_hour == wall.hour && local.tm_min == wall.minute && local.tm_sec == wall.second) {
            if (!best || t < *best)
                best = t;
        }
    }
    return best;
}

std::tm local_date_of(TimePoint now)
{
    tzset();
    auto const t = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count());
    std::tm local {};
    localtime_r(&t, &local);
    return local;
}

Instant local_bound(TimePoint now, int hour, int minute, int second, int fallback_hour)
{
    std::tm const today = local_date_of(now);
    WallTime wall { today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, hour, minute, second };
    if (auto t = earliest_local_instant(wall))
        return Instant { *t, 0 };
    wall.hour = fallback_hour;
    if (auto t = earliest_local_instant(wall))
        return Instant { *t, 0 };
    // The whole hour is missing too (a zone that skipped a day): whatever the
    // C library makes of it.
    std::tm guess = today;
    guess.tm_hour = fallback_hour;
    guess.tm_min = minute;
    guess.tm_sec = second;
    guess.tm_isdst = -1;
    return Instant { mktime(&guess), 0 };
}

} // namespace

TimePoint current_time()
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

Instant to_instant(TimePoint t)
{
    auto const since = t.time_since_epoch();
    auto const secs = std::chrono::floor<std::chrono::seconds>(since);
    return Instant { secs.count(), static_cast<std::int32_t>((since - secs).count()) };
}

std::string format_time_text(TimePoint t)
{
    Instant const at = to_instant(t);
    auto const tt = static_cast<std::time_t>(at.seconds);
    std::tm utc {};
    gmtime_r(&tt, &utc);

    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string text(buffer, static_cast<std::size_t>(n));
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
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;

    std::int32_t nanos = 0;
    if (in.literal('.')) {
        int places = 0;
        while (auto c = in.peek()) {
            if (*c < '0' || *c > '9')
                break;
            if (places < 9)
                nanos = nanos * 10 + (*c - '0');
            ++places;
            in.skip();
        }
        if (places == 0)
            return std::nullopt;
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
    return local_bound(now, 23, 59, 59, 22);
}

} // namespace quorvel::db
