#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths are UTF-8 text everywhere in the program (the pages, the database,
// backups); these are the only crossings into the system's own form of a
// path: its bytes on POSIX systems, UTF-16 on Windows.
namespace quorvel {

std::filesystem::path path_from_utf8(std::string_view text);
// A path the system gave that is not valid text (bytes that are not UTF-8,
// a lone surrogate) comes back with U+FFFD in place of what is invalid on
// Windows, and as its bytes elsewhere.
std::string path_to_utf8(std::filesystem::path const& path);

} // namespace quorvel
