#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

// The JSON every layer speaks: members keep their order, because the order
// is part of the program's formats.
namespace quorvel {

using Json = nlohmann::ordered_json;

// Compact JSON text, with any text that is not UTF-8 written with replacement
// characters: one bad stored text must not cost the whole answer.
inline std::string to_json_text(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends `text` as a JSON string, escaped as to_json_text escapes it (the
// short forms for the usual control characters, \u00xx for the others,
// everything else as is). The text must be valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

// An optional as its value, or null when absent.
template <typename T> Json value_or_null(std::optional<T> const& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// How deep JSON read from outside may nest. Far beyond anything the program
// writes or reads (a backup is three levels deep, a bridge request about
// five), and far short of what copying, printing or walking a value, all of
// which recurse, could survive.
inline constexpr int MAX_JSON_DEPTH = 128;

// Refuses, with the same texts wherever JSON is read from outside, a text
// whose arrays and objects nest deeper than MAX_JSON_DEPTH, and one holding a
// NUL byte, where the JSON reader would silently stop reading and take what
// came before for the whole text. Safe on any bytes, well-formed or not:
// run it before anything parses them.
Result<void> screen_json_text(std::string_view text);

// How a reader of JSON names a member it could not take.
std::string missing_field(std::string_view key);
std::string wrong_field_type(std::string_view key, std::string_view expected);

} // namespace quorvel
