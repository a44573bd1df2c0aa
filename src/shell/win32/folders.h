#pragma once

#include <optional>
#include <string>

#include "base/result.h"

// The folders Windows names for a user's programs, as UTF-8 text.
namespace quorvel::shell::win32 {

// The known folder RoamingAppData (%APPDATA%), or nothing when the system
// names none.
std::optional<std::string> user_data_dir();
// The running program's own file.
Result<std::string> executable_path();

} // namespace quorvel::shell::win32
