#pragma once

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What the tests need of the system they run on, where systems differ. One
// source for POSIX systems and one for Windows; the build picks.
namespace quorvel::testing {

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path make_temporary_folder();

// Puts the process in the time zone `zone` (a TZ value such as
// "America/New_York"), or answers why it cannot: a Windows process has no
// zone of its own, only the system's (which Wine sets from TZ when the
// process starts), so there a case runs only in a process started in it.
std::optional<std::string> enter_time_zone(std::string const& zone);
// Back to the zone the process had before; nothing to do where the zone never
// changed.
void leave_time_zone(std::optional<std::string> const& previous_tz);

// What POSIX files have and a test may need: permission bits and a umask,
// symbolic links any user may make, names that are bytes rather than text,
// a limit on the size of the files a process writes.
enum class PosixFiles {
    Modes,
    Links,
    ByteNames,
    SizeLimit,
};
// Why the file system here lacks it, or nothing when it has it.
std::optional<std::string> without(PosixFiles);

// Where the system has them (see without): a path's permission
// bits, the process's umask, and a limit past which a write fails (EFBIG)
// instead of ending the process. Elsewhere nothing, 0 and nothing done.
std::optional<unsigned> mode_of(std::filesystem::path const& path);
unsigned current_umask();
void limit_file_sizes(std::uint64_t bytes);

// Whether ".." in a path is taken from the text alone, so that "gone/.."
// names the folder holding "gone" even when there is no "gone" (Windows), or
// is walked through on disk, where "gone" must exist (POSIX).
bool dot_dot_is_read_from_the_text();

// The system's own text for what went wrong, which the program passes on:
// each system words it differently ("No such file or directory", "The system
// cannot find the path specified.").
enum class Trouble {
    IsAFolder, // a file was asked for
    NoSuchFolder, // on the way to the file
    NoSuchFile,
};
std::string system_text_for(Trouble);

// Runs `work` in a child process of its own and kills it with SIGKILL once
// `delay` has passed; `work` reports through the function it is given (each
// report arrives whole or not at all) and never returns. Answers every
// report, in order, once the child is gone, or nothing where the system
// cannot start and kill such a child (Windows).
using Report = std::function<void(std::string const&)>;
std::optional<std::string> run_and_kill(std::chrono::milliseconds delay, std::function<void(Report const&)> const& work);

} // namespace quorvel::testing
