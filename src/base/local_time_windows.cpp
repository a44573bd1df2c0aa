#include "base/local_time.h"

#include <chrono>
#include <map>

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

// The zone and its rules for a year, read again at most once a second: the
// system reads them from the registry (Wine from its list of zones, above a
// millisecond a call), and a day's bounds ask for a hundred moments at once.
// One per thread, so that no lock is needed; a change of the system's zone is
// seen within a second.
class ZoneRules {
public:
    std::optional<TIME_ZONE_INFORMATION> for_year(WORD year)
    {
        auto const now = std::chrono::steady_clock::now();
        if (!m_read || now - *m_read > std::chrono::seconds(1)) {
            m_by_year.clear();
            m_valid = GetDynamicTimeZoneInformation(&m_zone) != TIME_ZONE_ID_INVALID;
            m_read = now;
        }
        if (!m_valid)
            return std::nullopt;
        if (auto const known = m_by_year.find(year); known != m_by_year.end())
            return known->second;
        // The zone's rules for that year (a zone's daylight saving and its
        // offset have changed over the years); a zone without a name in the
        // system's list, or with the yearly rules switched off, has one set.
        TIME_ZONE_INFORMATION rules {};
        bool const yearly = m_zone.TimeZoneKeyName[0] != L'\0' && !m_zone.DynamicDaylightTimeDisabled
            && GetTimeZoneInformationForYear(year, &m_zone, &rules);
        if (!yearly && GetTimeZoneInformation(&rules) == TIME_ZONE_ID_INVALID)
            return std::nullopt;
        m_by_year.emplace(year, rules);
        return rules;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> m_read;
    bool m_valid = false;
    DYNAMIC_TIME_ZONE_INFORMATION m_zone {};
    std::map<WORD, TIME_ZONE_INFORMATION> m_by_year;
};

} // namespace

std::optional<std::int64_t> local_utc_offset(std::int64_t unix_seconds)
{
    auto const utc = system_time_of(unix_seconds);
    if (!utc)
        return std::nullopt;
    thread_local ZoneRules zone;
    auto const rules = zone.for_year(utc->wYear);
    if (!rules)
        return std::nullopt;
    SYSTEMTIME local {};
    if (!SystemTimeToTzSpecificLocalTime(&*rules, &*utc, &local))
        return std::nullopt;
    auto const local_seconds = seconds_of(local);
    if (!local_seconds)
        return std::nullopt;
    return *local_seconds - unix_seconds;
}

} // namespace quorvel
