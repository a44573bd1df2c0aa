#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// Whole files, read and written with the system's own calls. A failure
// answers the system's text for it ("Permission denied").
namespace quorvel {

// The file's bytes, as they are.
Result<std::string> read_file(std::string const& path);

// Puts `text` in the file at `path` without ever costing what was there: the
// text goes to a temporary file beside it, which replaces the old one only
// once it is complete and on disk. A link is followed, so that it stays a
// link; a file that is replaced keeps its permissions; what is not a plain
// file (a device, a pipe, a folder) is written to in place.
Result<void> replace_file(std::string const& path, std::string_view text);

} // namespace quorvel
