#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace quorvel {

// Start-up's first steps: the data folder is the user's application-data
// folder (or "." when the system names none) followed by the product's
// identifier; it is made with every missing parent. Answers the database
// file's path in it, or the folder and the system's text when it cannot be
// made. Paths are UTF-8.
Result<std::string> prepare_data_folder(std::optional<std::string> const& user_data_dir);

} // namespace quorvel
