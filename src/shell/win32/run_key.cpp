/*
 * Switches starting at sign-in on and off through two registry values of the same name, a command
 * line under the run key and a binary record under the approval key. Enabling writes the command
 * and then the record, disabling deletes just the command, and the query looks at the record only
 * once it has found the command. Nothing is cached, so a query sees what the registry holds at
 * that moment.
 */
#include "shell/win32/run_key.h"

#include <utility>

#include <windows.h>

#include "base/win32_text.h"

namespace quorvel::shell::win32 {

namespace {

using quorvel::win32::error_text;
using quorvel::win32::widen;

// Owns one registry handle and closes it at the end of its scope, which covers the early returns
// below. Copying is deleted because two owners would close the same handle twice.
class Key {
public:
    Key() = default;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(Key const&) = delete;
    Key& operator=(Key const&) = delete;

    // For a call that opens a key. Use it once per Key: a second open would overwrite the first
    // handle without closing it.
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

std::string where(std::string const& key, std::string const& name)
{
    return "HKEY_CURRENT_USER\\" + key + "\\" + name;
}

// Registry calls return their error code instead of leaving it for GetLastError, so the status has
// to be passed in.
std::unexpected<std::string> registry_failure(char const* action, std::string const& place, LSTATUS status)
{
    return failure(
        std::string("Failed to ") + action + " " + place + ": " + error_text(static_cast<unsigned long>(status)));
}

// Opens (and makes, when missing) a key for writing values.
LSTATUS open_for_writing(std::string const& key, Key& opened)
{
    // The handle carries the right to set values only; reading through it would be denied.
    return RegCreateKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
        nullptr, opened.out(), nullptr);
}

} // namespace

RunKeyLaunch::RunKeyLaunch(std::string name, std::string executable, SignInKeys keys)
    : m_name(std::move(name))
    , m_executable(std::move(executable))
    , m_keys(std::move(keys))
{
}

std::string RunKeyLaunch::command_line(std::string const& executable)
{
    // A path such as C:\My Apps\q.exe is wrapped in quotes, C:\Apps\q.exe is not. Windows file
    // names cannot hold a double quote, so none needs escaping.
    bool const spaced = executable.find_first_of(" \t") != std::string::npos;
    return (spaced ? "\"" + executable + "\"" : executable) + " --minimized";
}

std::string RunKeyLaunch::enabled_record()
{
    std::string record(12, '\0');
    record[0] = '\x02';
    return record;
}

bool RunKeyLaunch::marks_disabled(std::string const& record)
{
    // The flag word is little-endian, so its lowest bit sits in the first byte: 3 & 1 is 1,
    // disabled; 2 & 1 is 0, enabled. An empty record disables nothing.
    return !record.empty() && (static_cast<unsigned char>(record[0]) & 1) != 0;
}

Result<void> RunKeyLaunch::set_enabled(bool enabled)
{
    std::wstring const name = widen(m_name);
    if (!enabled) {
        Key run;
        if (auto status = RegOpenKeyExW(HKEY_CURRENT_USER, widen(m_keys.run).c_str(), 0, KEY_SET_VALUE, run.out());
            status != ERROR_SUCCESS)
            return registry_failure("open", "HKEY_CURRENT_USER\\" + m_keys.run, status);
        // The approval record stays behind. It does no harm, since is_enabled answers false
        // without the Run value and the next enabling overwrites it.
        if (auto status = RegDeleteValueW(run.get(), name.c_str()); status != ERROR_SUCCESS)
            return registry_failure("remove", where(m_keys.run, m_name), status);
        return {};
    }

    Key run;
    if (auto status = open_for_writing(m_keys.run, run); status != ERROR_SUCCESS)
        return registry_failure("open", "HKEY_CURRENT_USER\\" + m_keys.run, status);
    std::wstring const command = widen(command_line(m_executable));
    // The size is in bytes and includes the terminating null: a command of 20 characters gives (20
    // + 1) * 2 = 42.
    auto const command_bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    if (auto status = RegSetValueExW(
            run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<BYTE const*>(command.c_str()), command_bytes);
        status != ERROR_SUCCESS)
        return registry_failure("write", where(m_keys.run, m_name), status);

    Key approval;
    if (auto status = open_for_writing(m_keys.approval, approval); status != ERROR_SUCCESS)
        return registry_failure("open", "HKEY_CURRENT_USER\\" + m_keys.approval, status);
    // Overwrites a record left from an earlier disabling, which would otherwise keep is_enabled at
    // false although the command is there.
    std::string const record = enabled_record();
    if (auto status = RegSetValueExW(approval.get(), name.c_str(), 0, REG_BINARY,
            reinterpret_cast<BYTE const*>(record.data()), static_cast<DWORD>(record.size()));
        status != ERROR_SUCCESS)
        return registry_failure("write", where(m_keys.approval, m_name), status);
    return {};
}

Result<bool> RunKeyLaunch::is_enabled()
{
    std::wstring const name = widen(m_name);
    Key run;
    if (auto status = RegOpenKeyExW(HKEY_CURRENT_USER, widen(m_keys.run).c_str(), 0, KEY_QUERY_VALUE, run.out());
        status != ERROR_SUCCESS)
        return registry_failure("open", "HKEY_CURRENT_USER\\" + m_keys.run, status);
    // With no buffers given, the call only tells whether the value exists.
    auto const present = RegQueryValueExW(run.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (present == ERROR_FILE_NOT_FOUND)
        return false;
    if (present != ERROR_SUCCESS)
        return registry_failure("read", where(m_keys.run, m_name), present);

    // A key or record that cannot be read is no record: the entry counts as
    // approved.
    Key approval;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(m_keys.approval).c_str(), 0, KEY_QUERY_VALUE, approval.out())
        != ERROR_SUCCESS)
        return true;
    DWORD type = 0;
    DWORD size = 0;
    // Asks for type and size first, so that the buffer can be made to fit.
    if (RegQueryValueExW(approval.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_BINARY)
        return true;
    std::string record(size, '\0');
    // The value may have changed since the first call, so the type is checked again, and a record
    // that has outgrown the buffer fails here and counts as approved.
    if (RegQueryValueExW(approval.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(record.data()), &size)
            != ERROR_SUCCESS
        || type != REG_BINARY)
        return true;
    // The call has set size to the bytes it really read, which may be fewer than before.
    record.resize(size);
    return !marks_disabled(record);
}

} // namespace quorvel::shell::win32
