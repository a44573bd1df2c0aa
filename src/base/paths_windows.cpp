#include "base/paths.h"

#include "base/win32_text.h"

namespace quorvel {

// std::filesystem's own narrow form on Windows is the ANSI code page, which
// cannot hold most of the world's letters: always cross through UTF-16.
std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(win32::widen(text));
}

std::string path_to_utf8(std::filesystem::path const& path)
{
    return win32::narrow(path.native());
}

} // namespace quorvel
