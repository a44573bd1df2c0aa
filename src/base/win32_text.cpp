/*
 * Converts text between UTF-8 and UTF-16 by calling the system twice, first to measure and then to
 * fill, and turns error codes into sentences through the same conversion.
 */
#include "base/win32_text.h"

#include <windows.h>

namespace quorvel::win32 {

std::wstring widen(std::string_view utf8)
{
    // The system call rejects a length of zero, so empty text is answered here.
    if (utf8.empty())
        return {};
    int const size = static_cast<int>(utf8.size());
    int const length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    int const size = static_cast<int>(utf16.size());
    int const length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::string error_text(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which LocalFree must release. Inserts stay unexpanded
    // because no arguments are passed for them.
    DWORD const length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer)
        text = narrow(std::wstring_view(buffer, length));
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return text;
}

std::string last_error_text()
{
    // GetLastError must be read before any other system call can overwrite it.
    return error_text(GetLastError());
}

} // namespace quorvel::win32
