#pragma once

#include <expected>
#include <string>

namespace quorvel {

// Every step that can fail answers with the text the page will show unchanged.
template <typename T> using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> failure(std::string text)
{
    return std::unexpected(std::move(text));
}

} // namespace quorvel
