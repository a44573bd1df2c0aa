#pragma once

#include "app_state.h"

namespace quorvel {

enum class CloseOutcome { Close, Hide };

// What a close request of either window does: hide it only while the setting
// "close_to_tray" is exactly "true"; when the database cannot be opened or
// the setting read, the window closes.
CloseOutcome close_rule(AppState const&);

} // namespace quorvel
