#pragma once

#include "commands/app_state.h"
#include "db/connection.h"
#include "shell/services.h"
#include "shell/windows.h"

// What the tray, the global shortcut and a close request do with the windows.
namespace quorvel {

inline constexpr char const* MAIN_WINDOW = "main";
inline constexpr char const* QUICK_CAPTURE_WINDOW = "quick-capture";

// Show, restore, focus the main window, in that order and each failure
// ignored; nothing when there is no main window.
void bring_main_forward(shell::Windows&);

// Hides the quick-capture window when it is visible; otherwise shows,
// restores and focuses it and then tells the pages with
// "quick-capture-opened".
void toggle_quick_capture(shell::Windows&, shell::EventSink&);

// Shows, restores and focuses the quick-capture window and tells the pages
// with "quick-capture-opened", whether or not it was visible.
void open_quick_capture(shell::Windows&, shell::EventSink&);

enum class CloseOutcome { Close, Hide };

// What a close request of either window does: hide it only while the setting
// "close_to_tray" is exactly "true"; when the database cannot be opened or
// the setting read, the window closes.
CloseOutcome close_rule(db::KeptConnection&);

} // namespace quorvel
