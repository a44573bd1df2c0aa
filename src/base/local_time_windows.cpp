#include "base/local_time.h"

#include <windows.h>

namespace quorvel {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01T00:00:00Z.
constexpr std::int64_t UNIX_EPOCH_IN_FILETIME_SECONDS = 11'644'473'600;
constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;

std::optional<SYSTEMTIME> system_time_of(std::int64_t unix_seconds)
{
    std::int64_t const seconds = unix_seconds + UNIX_EPOCH_IN_FILETIME_SECONDS;
    if (seconds < 0)
        return std::nullopt;
    ULARGE_INTEGER ticks {};
    ticks.QuadPart = static_cast<ULONGLONG>(seconds) * TICKS_PER_SECOND;
    FILETIME const file_time { ticks.LowPart, ticks.HighPart };
    SYSTEMTIME system_time {};
    if (!FileTimeToSystemTime(&file_time, &system_time))
        return std::nullopt;
    return system_time;
}

std::optional<std::int64_t> seconds_of(SYSTEMTIME const& system_time)
{
    FILETIME file_time {};
    if (!SystemTimeToFileTime(&system_time, &file_time))
        return std::nullopt;
    ULARGE_INTEGER ticks {};
    ticks.LowPart = file_time.dwLowDateTime;
    ticks.HighPart = file_time.dwHighDateTime;
    return static_cast<std::int64_t>(ticks.QuadPart / TICKS_PER_SECOND) - UNIX_EPOCH_IN_FILETIME_SECONDS;
}

} // namespace

std::optional<std::int64_t> local_utc_offset(std::int64_t unix_seconds)
{
    auto const utc = system_time_of(unix_seconds);
    if (!utc)
        return std::nullopt;

    // The zone's rules for that year (a zone's daylight saving and its
    // offset have changed over the years); a zone without a name in the
    // system's list, or with the yearly rules switched off, has one set.
    DYNAMIC_TIME_ZONE_INFORMATION zone {};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return std::nullopt;
    TIME_ZONE_INFORMATION rules {};
    bool const yearly = zone.TimeZoneKeyName[0] != L'\0' && !zone.DynamicDaylightTimeDisabled
        && GetTimeZoneInformationForYear(utc->wYear, &zone, &rules);
    if (!yearly && GetTimeZoneInformation(&rules) == TIME_ZONE_ID_INVALID)
        return std::nullopt;

    SYSTEMTIME local {};
    if (!SystemTimeToTzSpecificLocalTime(&rules, &*utc, &local))
        return std::nullopt;
    auto const local_seconds = seconds_of(local);
    if (!local_seconds)
        return std::nullopt;
    return *local_seconds - unix_seconds;
}

} // namespace quorvel
