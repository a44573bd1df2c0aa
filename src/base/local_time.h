#pragma once

#include <cstdint>
#include <optional>

// The local time zone as the system keeps it.
namespace quorvel {

// How far the process's local clock is ahead of UTC, in seconds, at the moment
// `unix_seconds` (seconds since 1970-01-01T00:00:00Z), by the system's zone
// data for that moment: daylight saving and past changes of the zone's rules
// included. Nothing when the system cannot say for that moment.
//
// POSIX systems read the zone from TZ whenever it is asked; on Windows it is
// the system's zone, as it is set at the time of asking (a process has none
// of its own).
std::optional<std::int64_t> local_utc_offset(std::int64_t unix_seconds);

} // namespace quorvel
