#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::db {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

TimePoint current_time();

// A moment to the nanosecond, over every year RFC 3339 can write.
struct Instant {
    std::int64_t seconds = 0; // since 1970-01-01T00:00:00Z
    std::int32_t nanos = 0; // 0 to 999'999'999

    auto operator<=>(Instant const&) const = default;
};

Instant to_instant(TimePoint);

// The native writer's form: UTC, "+00:00", and a fraction of 3, 6 or 9 digits
// (the fewest that are exact), left out when the time has none.
std::string format_time_text(TimePoint);
std::string now_text();

// Reads RFC 3339 text in any offset, "Z" included. Anything else is not a time.
std::optional<Instant> parse_time_text(std::string_view);

// Fixed-width text whose byte order is the order of the instants, so that SQL
// can compare stored times of either spelling by the moment they name.
std::string instant_key(Instant);

// The local wall clock at a moment (seconds since 1970-01-01T00:00:00Z), in
// the process's time zone as start_of_today reads it. Month 1 to 12;
// weekday 0 (Sunday) to 6.
struct LocalClock {
    int year, month, day, hour, minute, second, weekday;
};
LocalClock local_clock(std::int64_t unix_seconds);
// The moment the local clock shows these fields, read as the page's Date
// reads them: fields may run over (hour 25, day 32, month 13) and are
// carried; a wall time that occurs twice is the earlier moment; one the clock
// skips is read with the offset in force before the jump, so it moves
// forward.
std::int64_t local_moment(int year, int month, int day, int hour, int minute, int second);

// Today's local day, computed from `now` in the process's time zone (TZ on
// POSIX systems, the system's zone on Windows: base/local_time.h).
// A wall time that occurs twice gives the earlier instant; a start or end that
// does not occur (the clock jumps over it) moves to 01:00:00 or 22:59:59.
Instant start_of_today(TimePoint now);
Instant end_of_today(TimePoint now);

} // namespace quorvel::db
