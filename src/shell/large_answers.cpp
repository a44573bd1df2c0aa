/*
 * Holds long answers in memory between the call that produced them and the page's request for
 * them. Keeping an answer yields a token; the request path is checked and cut down to that token,
 * which then claims the answer. The map has no lock, so callers must not use one object from
 * several threads at once.
 */
#include "shell/large_answers.h"

#include <array>
#include <iterator>

#include "base/random.h"

namespace quorvel::shell {

namespace {

constexpr std::size_t TOKEN_BYTES = 16;

std::string new_token()
{
    std::array<std::uint8_t, TOKEN_BYTES> bytes {};
    fill_random(bytes);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string token;
    token.reserve(2 * TOKEN_BYTES);
    for (auto const byte : bytes) {
        token += DIGITS[byte >> 4];
        token += DIGITS[byte & 0xF];
    }
    return token;
}

} // namespace

std::string LargeAnswers::keep(std::string answer, std::uintptr_t owner, Clock::time_point now)
{
    // Expired entries are swept when a new answer arrives; one exactly 60 seconds old still stays.
    std::erase_if(m_kept, [&](auto const& entry) { return now - entry.second.kept_at > KEPT_FOR; });
    std::string token = new_token();
    while (m_kept.contains(token))
        token = new_token();
    m_kept.emplace(token, Kept { std::move(answer), owner, now });
    return token;
}

std::optional<std::string> LargeAnswers::claim(std::string_view token, std::uintptr_t owner)
{
    auto const found = m_kept.find(token);
    if (found == m_kept.end() || found->second.owner != owner)
        return std::nullopt;
    // Moved out first, because erasing destroys the entry.
    std::string answer = std::move(found->second.answer);
    m_kept.erase(found);
    return answer;
}

void LargeAnswers::forget(std::uintptr_t owner)
{
    std::erase_if(m_kept, [&](auto const& entry) { return entry.second.owner == owner; });
}

std::optional<std::string_view> answer_token_for_path(std::string_view path)
{
    if (!path.starts_with(ANSWER_PATH))
        return std::nullopt;
    path.remove_prefix(ANSWER_PATH.size());
    if (path.size() != 2 * TOKEN_BYTES)
        return std::nullopt;
    // Only lower-case digits pass, as new_token() writes them. The result is a view into the
    // caller's path and must not outlive it.
    for (char const c : path)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return path;
}

} // namespace quorvel::shell
