#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/bridge_request.h"
#include "shell/services.h"

// What the program tells the desktop shell: the windows it wants, who may
// call what, and the hooks the shell calls back.
namespace quorvel::shell {

struct Size {
    int width = 0;
    int height = 0;
};

struct WindowDefinition {
    std::string label;
    std::string title;
    std::string document; // path below app://main/; "/" is index.html
    Size size;
    std::optional<Size> min_size;
    bool resizable = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool visible = true;
};

struct AppContext {
    std::string name; // also the browser name an automation session reports
    std::vector<WindowDefinition> windows;
    PermissionSet permissions;
    // Lets WebDriver drive the main view when the driver started the process
    // (only the end-to-end tests' program asks for it).
    bool automation_allowed = false;
};

enum class CloseAction { Close, Hide, Minimize };

// A command's answer: JSON text, or the rejection's text.
using CommandDone = std::move_only_function<void(Result<std::string>)>;

// Each is called on the main thread.
struct AppHooks {
    // Starts one command for a page. `done` must be called once, on the main
    // thread, with the answer; answers to one window must come in the order
    // its page asked.
    std::function<void(std::string_view command, Json const& args, CommandDone done)> command;
    // Decides what a close request of the labelled window does.
    std::function<CloseAction(std::string_view label)> close_requested;
    // Called for what the user did with one of the program's notifications;
    // `item_id` is empty for one that names no item.
    std::function<void(NotificationAction, std::string const& item_id)> notification_action;
    // Called after the labelled window has closed for good.
    std::function<void(std::string_view label)> window_closed;
    // Called once per deliberate press of the quick-capture shortcut.
    std::function<void()> shortcut_pressed;
    // Called when another start of the program asks this one to come
    // forward.
    std::function<void()> activated;
    // Called once, after the windows exist and before the event loop runs.
    std::function<Result<void>()> setup;
};

} // namespace quorvel::shell
