#include "support/system.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <cerrno>

#include <sys/resource.h>
#include <sys/stat.h>

#include "base/text.h"

namespace quorvel::testing {

std::filesystem::path make_temporary_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

std::optional<std::string> enter_time_zone(std::string const& zone)
{
    setenv("TZ", zone.c_str(), 1);
    tzset();
    return std::nullopt;
}

void leave_time_zone(std::optional<std::string> const& previous_tz)
{
    if (previous_tz)
        setenv("TZ", previous_tz->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::optional<std::string> without(PosixFiles)
{
    return std::nullopt;
}

std::optional<unsigned> mode_of(std::filesystem::path const& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_mode & 07777;
}

unsigned current_umask()
{
    mode_t const now = ::umask(0);
    ::umask(now);
    return now;
}

void limit_file_sizes(std::uint64_t bytes)
{
    rlimit const limit { bytes, bytes };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Past the limit a write then fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::string system_text_for(Trouble trouble)
{
    return system_text(trouble == Trouble::IsAFolder ? EISDIR : ENOENT);
}

bool dot_dot_is_read_from_the_text()
{
    return false;
}

} // namespace quorvel::testing
