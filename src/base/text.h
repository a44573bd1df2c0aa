#pragma once

#include <string>
#include <string_view>

// Text rules that every layer shares.
namespace quorvel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// Bytes as valid UTF-8, every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The system's text for an errno value. The same text strerror gives, without
// its shared buffer: the reminder thread may be formatting an error of its own
// at the same time.
std::string system_text(int error);

} // namespace quorvel
