#include "base/text.h"

#include <cstdint>
#include <cstring>
#include <system_error>

namespace quorvel {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

struct Sequence {
    std::size_t length;
    bool valid;
};

// The well-formed sequence at the start of `bytes`, or else its longest start
// that could still have become one (at least one byte): that whole run becomes
// one replacement character, and the byte that broke it starts afresh.
Sequence next_sequence(std::string_view bytes)
{
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char const lead = byte(0);
    if (lead < 0x80)
        return { 1, true };
    std::size_t trailing = 0;
    // The first trailing byte's range is narrower after some leads: that
    // rules out overlong forms, surrogates and values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead == 0xE0) {
        trailing = 2;
        low = 0xA0;
    } else if (lead == 0xED) {
        trailing = 2;
        high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        trailing = 2;
    } else if (lead == 0xF0) {
        trailing = 3;
        low = 0x90;
    } else if (lead == 0xF4) {
        trailing = 3;
        high = 0x8F;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        trailing = 3;
    } else {
        return { 1, false };
    }
    for (std::size_t i = 1; i <= trailing; ++i) {
        if (i >= bytes.size() || byte(i) < low || byte(i) > high)
            return { i, false };
        low = 0x80;
        high = 0xBF;
    }
    return { trailing + 1, true };
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Most text is ASCII: eight of its bytes are passed at once.
        while (bytes.size() >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data(), sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            bytes.remove_prefix(8);
        }
        if (bytes.empty())
            break;
        auto const sequence = next_sequence(bytes);
        if (!sequence.valid)
            return false;
        bytes.remove_prefix(sequence.length);
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        auto const sequence = next_sequence(bytes);
        if (sequence.valid)
            text += bytes.substr(0, sequence.length);
        else
            text += REPLACEMENT_CHARACTER;
        bytes.remove_prefix(sequence.length);
    }
    return text;
}

std::string system_text(int error)
{
    return std::generic_category().message(error);
}

} // namespace quorvel
