#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/services.h"

namespace quorvel::shell::xdg {

// The sign-in launch entry as a desktop autostart file,
// <autostart_dir>/<product name>.desktop, starting `executable --minimized`.
class XdgAutostart final : public SignInLaunch {
public:
    XdgAutostart(std::string autostart_dir, std::string executable);

    // Writes (or rewrites, as enabled) the entry, or removes it; removing an
    // entry that is not there is refused.
    Result<void> set_enabled(bool enabled) override;
    // Present, and not hidden or switched off by the desktop.
    Result<bool> is_enabled() override;

    // An enabled entry whose program is no longer there (the program was
    // moved, or installed elsewhere and the old copy removed) is written
    // again for this program; anything else is left as it is.
    Result<void> follow_this_program();

    std::string entry_path() const;
    // The program an entry's Exec value starts, as exec_line() quoted it;
    // nothing when the value starts with no quoted argument.
    static std::optional<std::string> exec_program(std::string_view exec);
    // The Exec value: each argument quoted as desktop entries require.
    static std::string exec_line(std::string const& executable);

private:
    std::string m_dir;
    std::string m_executable;
};

} // namespace quorvel::shell::xdg
