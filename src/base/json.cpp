#include "base/json.h"

namespace quorvel {

void append_json_string(std::string& out, std::string_view text)
{
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    out += '"';
    for (char const ch : text) {
        auto const c = static_cast<unsigned char>(ch);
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
            if (c < 0x20) {
                out += "\\u00";
                out += HEX_DIGITS[c >> 4];
                out += HEX_DIGITS[c & 0x0f];
            } else
                out += ch;
        }
    }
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
