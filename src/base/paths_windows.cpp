#include "base/paths.h"

#include "base/win32_text.h"

namespace quorvel {

// std::filesystem reads a narrow path on Windows in the ANSI code page, which
// cannot hold most of the world's letters (and GCC's library writes one back
// as UTF-8, so the two do not even agree): always cross through UTF-16.
std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(win32::widen(text));
}

std::string path_to_utf8(std::filesystem::path const& path)
{
    return win32::narrow(path.native());
}

} // namespace quorvel
