#pragma once

#include <string>

namespace quorvel {

// The one piece of state the program shares: built once at start-up, read-only
// afterwards, so every thread may read it without a lock.
struct AppState {
    std::string db_path;
};

} // namespace quorvel
