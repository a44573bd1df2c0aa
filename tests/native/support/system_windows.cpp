/*
 * Makes temporary folders under random names, checks the time zone instead of changing it, and
 * answers for the POSIX-only features with a reason, nothing or 0. enter_time_zone first compares
 * the wanted zone with TZ, then looks it up in PLACES and compares the row with the zone Windows
 * reports. Since that changes no state, leave_time_zone has nothing to undo.
 */
#include "support/system.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <windows.h>

#include "base/random.h"
#include "base/win32_text.h"

namespace quorvel::testing {

namespace {

// The Windows zone a machine in each place the tests name is set to (the
// Unicode CLDR's table of Windows zones). A process started with TZ set to
// the place must be in one of these, or its answers are another zone's.
struct Place {
    std::string_view tz;
    // A place with one zone leaves the second view empty, and the lookup skips it. The first zone
    // is the one named in the message about a mismatch.
    std::array<std::wstring_view, 2> windows_zones;
};

constexpr Place PLACES[] = {
    // Greenwich Standard Time keeps UTC all year, as UTC does.
    { "UTC", { L"UTC", L"Greenwich Standard Time" } },
    // Central Europe Standard Time has kept Berlin's rules since 1996.
    { "Europe/Berlin", { L"W. Europe Standard Time", L"Central Europe Standard Time" } },
    { "America/New_York", { L"Eastern Standard Time" } },
    { "America/St_Johns", { L"Newfoundland Standard Time" } },
    { "America/Havana", { L"Cuba Standard Time" } },
    { "America/Sao_Paulo", { L"E. South America Standard Time" } },
    { "Pacific/Kiritimati", { L"Line Islands Standard Time" } },
    { "Pacific/Pago_Pago", { L"UTC-11" } },
};

// The key name is the same in every display language, unlike the zone's standard and daylight
// names, so it can be compared with the table.
std::wstring current_zone()
{
    DYNAMIC_TIME_ZONE_INFORMATION zone {};
    GetDynamicTimeZoneInformation(&zone);
    return zone.TimeZoneKeyName;
}

} // namespace

std::filesystem::path make_temporary_folder()
{
    auto const base = std::filesystem::temp_directory_path();
    // CreateDirectoryW fails when the name is taken, so success means the folder is new. Any
    // failure leads to another random name, and the eighth ends in the exception.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::array<std::uint8_t, 6> bytes {};
        fill_random(bytes);
        std::string name = "quorvel-test-";
        // One hex digit per byte: 43 % 16 is 11, which gives "b". As 256 is a multiple of 16, each
        // digit is equally likely.
        for (auto const byte : bytes)
            name += "0123456789abcdef"[byte % 16];
        auto const folder = base / name;
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

std::optional<std::string> enter_time_zone(std::string const& zone)
{
    // A missing TZ is ruled out before the comparison, which needs a real string. The match is on
    // the exact text, so another spelling of the same zone is refused.
    char const* started_in = std::getenv("TZ");
    if (!started_in || zone != started_in)
        return "a Windows process has the system's time zone, which Wine takes from TZ when the process starts: "
               "this case runs in the pass started with TZ="
            + zone;
    std::wstring const windows_zone = current_zone();
    for (auto const& place : PLACES) {
        if (place.tz != zone)
            continue;
        for (auto const expected : place.windows_zones) {
            if (!expected.empty() && expected == windows_zone)
                return std::nullopt;
        }
        return "TZ=" + zone + " put the process in " + win32::narrow(windows_zone) + ", not "
            + win32::narrow(place.windows_zones[0])
            + " as on Windows (Wine picks the first zone whose rules match this year's)";
    }
    // Reached when TZ matches but PLACES has no row for it, as with a POSIX rule such as
    // "XST3XDT,M3.2.0/23,M11.1.0/1". Without a row there is no zone to check against, so the case
    // is refused.
    return "TZ=" + zone + " names no Windows zone (the process is in \"" + win32::narrow(windows_zone) + "\")";
}

void leave_time_zone(std::optional<std::string> const&)
{
}

std::optional<unsigned> mode_of(std::filesystem::path const&)
{
    return std::nullopt;
}

unsigned current_umask()
{
    return 0;
}

void limit_file_sizes(std::uint64_t)
{
}

std::optional<std::string> without(PosixFiles what)
{
    switch (what) {
    case PosixFiles::Modes:
        return "Windows files have no POSIX permission bits and no umask";
    case PosixFiles::Links:
        return "making a symbolic link on Windows takes a privilege the tests do not have (and GCC's library for "
               "Windows makes none)";
    case PosixFiles::ByteNames:
        return "Windows file names are UTF-16 text: bytes that are not UTF-8 cannot name a file";
    case PosixFiles::SizeLimit:
        break;
    }
    return "a Windows process cannot limit the size of the files it writes";
}

std::string system_text_for(Trouble trouble)
{
    // Windows reports opening a folder as a file as denied access, and tells a missing folder on
    // the way from a missing file, where POSIX has ENOENT for both.
    switch (trouble) {
    case Trouble::IsAFolder:
        return win32::error_text(ERROR_ACCESS_DENIED);
    case Trouble::NoSuchFolder:
        return win32::error_text(ERROR_PATH_NOT_FOUND);
    case Trouble::NoSuchFile:
        break;
    }
    return win32::error_text(ERROR_FILE_NOT_FOUND);
}

bool dot_dot_is_read_from_the_text()
{
    return true;
}

// `work` is not called here, so a caller must check for nothing before it looks at the reports.
std::optional<std::string> run_and_kill(std::chrono::milliseconds, std::function<void(Report const&)> const&)
{
    return std::nullopt;
}

} // namespace quorvel::testing
