#pragma once

#include <optional>
#include <string>

#include "base/result.h"

// The folders a freedesktop system names for a user's programs.
namespace quorvel::shell::xdg {

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), or nothing
// when the system names none.
std::optional<std::string> user_data_dir();
// Where the desktop looks for autostart entries ($XDG_CONFIG_HOME/autostart).
std::string autostart_dir();
// The running program's own file, as the system resolves it.
Result<std::string> executable_path();

} // namespace quorvel::shell::xdg
