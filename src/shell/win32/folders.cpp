#include "shell/win32/folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "base/win32_text.h"

namespace quorvel::shell::win32 {

std::optional<std::string> user_data_dir()
{
    wchar_t* folder = nullptr;
    HRESULT const found = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    std::optional<std::string> path;
    if (SUCCEEDED(found) && folder && *folder)
        path = quorvel::win32::narrow(folder);
    // Freed whether or not the call succeeded, as the system asks.
    CoTaskMemFree(folder);
    return path;
}

Result<std::string> executable_path()
{
    // A long path may need more than MAX_PATH; the call says so by filling
    // the whole buffer.
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        DWORD const length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return failure(quorvel::win32::last_error_text());
        if (length < buffer.size()) {
            buffer.resize(length);
            return quorvel::win32::narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace quorvel::shell::win32
