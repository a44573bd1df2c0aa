#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// Whole files, read and written with the system's own calls. A failure
// answers the system's text for it ("Permission denied"). Paths are UTF-8.
namespace quorvel {

// What the file system says of a path, links followed.
struct FileStatus {
    bool directory = false;
    // What the system gives as the size: a file's length; for a folder, what
    // its file system reports (Windows: 0).
    std::uint64_t size = 0;
};

// Nothing when there is nothing at `path` (a broken link included), it cannot
// be reached, or the text cannot name a path (it holds a NUL byte).
std::optional<FileStatus> file_status(std::string const& path);

// The file's bytes, as they are.
Result<std::string> read_file(std::string const& path);

// Puts `text` in the file at `path` without ever costing what was there: the
// text goes to a temporary file beside it, which replaces the old one only
// once it is complete and on disk. What is not a plain file (a device, a pipe,
// a folder) is written to in place. On POSIX systems a link is followed, so
// that it stays a link, and a file that is replaced keeps its permissions; on
// Windows the new file takes the old one's attributes, and a file marked
// read-only is refused.
Result<void> replace_file(std::string const& path, std::string_view text);

} // namespace quorvel
