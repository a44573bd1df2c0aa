/*
 * Builds JSON string literals by hand, and the texts that name a missing or mistyped member.
 */
#include "base/json.h"

namespace quorvel {

void append_json_string(std::string& out, std::string_view text)
{
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    out += '"';
    // Runs of bytes that need no escape are copied whole: item lists are long
    // and almost all of their text is such a run.
    std::size_t run = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // As a plain char, a UTF-8 byte from 0x80 up could be negative and would fall into the
        // escape branch.
        auto const c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // For a"b the quote is met at 1: "a" is copied, run becomes 2, and the last append after
        // the loop adds "b".
        out.append(text.data() + run, at - run);
        run = at + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += HEX_DIGITS[c >> 4];
            out += HEX_DIGITS[c & 0x0f];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string missing_field(std::string_view key)
{
    return "missing field `" + std::string(key) + "`";
}

std::string wrong_field_type(std::string_view key, std::string_view expected)
{
    return "invalid type for field `" + std::string(key) + "`: expected " + std::string(expected);
}

} // namespace quorvel
