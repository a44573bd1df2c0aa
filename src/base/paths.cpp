#include "base/paths.h"

namespace quorvel {

// A POSIX path is bytes; the program's text is the same bytes.
std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

std::string path_to_utf8(std::filesystem::path const& path)
{
    return path.native();
}

} // namespace quorvel
