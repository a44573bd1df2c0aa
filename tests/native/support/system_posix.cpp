/*
 * Serves the tests through direct POSIX calls, throwing when a folder, pipe or child process
 * cannot be made. The time zone, umask and file size limit belong to the whole process, so a
 * change reaches all its threads. enter_time_zone and leave_time_zone form a pair for that reason,
 * while limit_file_sizes has no counterpart that lifts the limit.
 */
#include "support/system.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <cerrno>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/text.h"

namespace quorvel::testing {

std::filesystem::path make_temporary_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    // mkdtemp fills in the six X in place, so it needs a writable string, which then holds the
    // folder's real name.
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
    // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 gives 0644.
    return info.st_mode & 07777;
}

unsigned current_umask()
{
    // umask tells the old mask only while setting a new one, so the mask is 0 until the next call
    // restores it.
    mode_t const now = ::umask(0);
    ::umask(now);
    return now;
}

void limit_file_sizes(std::uint64_t bytes)
{
    // The hard limit falls with the soft one, so a process without privileges cannot raise it
    // again.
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

std::optional<std::string> run_and_kill(std::chrono::milliseconds delay, std::function<void(Report const&)> const& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("cannot make a pipe");
    pid_t const child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start a child process");
    if (child == 0) {
        ::close(fds[0]);
        work([pipe = fds[1]](std::string const& line) {
            // One write of less than PIPE_BUF arrives whole or not at all.
            auto const text = line + "\n";
            if (::write(pipe, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                _exit(3);
        });
        _exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The parent has closed its write end and the child is gone, so the read below meets the end
    // of the pipe instead of waiting for more.
    std::string reports;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        reports.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    // A child that ended by itself, with 0 after work returned or 3 after a failed write, was not
    // interrupted by the kill, so its reports are not handed out.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        throw std::runtime_error("the child ended before it was killed");
    return reports;
}

} // namespace quorvel::testing
