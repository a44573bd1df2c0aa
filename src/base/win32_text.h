#pragma once

#include <string>
#include <string_view>

// Windows only: the crossings between the program's UTF-8 and the system's
// UTF-16, and the system's own text for an error code.
namespace quorvel::win32 {

// Invalid UTF-8 becomes U+FFFD, as a lone surrogate does the other way.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's sentence for a GetLastError() code ("Access is denied."),
// without its line end; the code in figures when the system has none.
std::string error_text(unsigned long code);
// The same for the calling thread's last error.
std::string last_error_text();

} // namespace quorvel::win32
