#pragma once

#include <string>

#include "shell/services.h"

namespace quorvel::shell::win32 {

// Where Windows keeps the current user's programs to start at sign-in, and
// where it notes whether the user allowed or disabled each of them; both
// under HKEY_CURRENT_USER.
inline constexpr char const* RUN_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char const* APPROVAL_KEY
    = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

struct SignInKeys {
    std::string run = RUN_KEY;
    std::string approval = APPROVAL_KEY;
};

// The sign-in launch entry as the value `name` of the Run key, starting
// `executable --minimized`; enabling also writes the approval record, marked
// enabled. Another pair of keys (under HKEY_CURRENT_USER too) serves tests.
class RunKeyLaunch final : public SignInLaunch {
public:
    RunKeyLaunch(std::string name, std::string executable, SignInKeys keys = {});

    // Writes (or rewrites) the Run value and approves it; or deletes the Run
    // value, which is refused when there is none.
    Result<void> set_enabled(bool enabled) override;
    // The Run value is there and its approval record, if any, does not mark
    // it disabled.
    Result<bool> is_enabled() override;

    // The Run value's text: the executable, quoted when it holds a space or a
    // tab (Windows would otherwise start a program named by its first word),
    // a space, and --minimized.
    static std::string command_line(std::string const& executable);
    // The approval record Windows reads: twelve bytes, a little-endian flag
    // word (2: enabled; odd: disabled) and the time the user disabled it.
    static std::string enabled_record();
    static bool marks_disabled(std::string const& record);

private:
    std::string m_name;
    std::string m_executable;
    SignInKeys m_keys;
};

} // namespace quorvel::shell::win32
