#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Answers too long to hand to a page as one script value (which WebKit
// copies on the main thread, hundreds of milliseconds for a list of a
// hundred thousand items) wait here, each under a random token, until the
// page that asked fetches it from the app scheme as a stream.
namespace quorvel::shell {

// From this size on an answer is fetched rather than handed over.
inline constexpr std::size_t LARGE_ANSWER_BYTES = 256 * 1024;

// The app-scheme path a kept answer is fetched from, before its token.
inline constexpr std::string_view ANSWER_PATH = "/answer/";

class LargeAnswers {
public:
    using Clock = std::chrono::steady_clock;
    // An answer not fetched in this time is dropped (its page went away).
    static constexpr std::chrono::seconds KEPT_FOR { 60 };

    // Keeps `answer` for the page `owner` (any value that names one page
    // for its life) and answers the token it is fetched by: 32 hexadecimal
    // digits from the system's random source.
    std::string keep(std::string answer, std::uintptr_t owner, Clock::time_point now = Clock::now());

    // The answer under `token`, handed over once and only to its owner;
    // nothing for anyone else, who leaves it where it is.
    std::optional<std::string> claim(std::string_view token, std::uintptr_t owner);

    // Drops every answer kept for `owner` (its page is gone or replaced).
    void forget(std::uintptr_t owner);

    std::size_t size() const { return m_kept.size(); }

private:
    struct Kept {
        std::string answer;
        std::uintptr_t owner;
        Clock::time_point kept_at;
    };
    std::map<std::string, Kept, std::less<>> m_kept;
};

// The token of an app-scheme path naming a kept answer, or nothing.
std::optional<std::string_view> answer_token_for_path(std::string_view path);

} // namespace quorvel::shell
