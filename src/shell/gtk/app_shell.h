#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/bridge_request.h"
#include "shell/services.h"
#include "shell/windows.h"

// The desktop shell: frameless GTK windows holding web views of the app
// scheme's documents, the bridge that serves their pages, and broadcast
// events. The header stays free of GTK so that the program's start-up can
// describe what it wants without knowing how it is done.
namespace quorvel::shell::gtk {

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

enum class CloseAction { Close, Hide };

struct AppHooks {
    // Runs one command for a page, on the main thread; answers JSON text.
    std::function<Result<std::string>(std::string_view command, Json const& args)> command;
    // Decides what a close request of the labelled window does.
    std::function<CloseAction(std::string_view label)> close_requested;
    // Called once, after the windows exist and before the event loop runs.
    std::function<Result<void>()> setup;
};

class Shell final : public Windows, public EventSink {
public:
    // Connects to the display; fails with a text when there is none. The
    // command line is not GTK's business and is never handed to it.
    // `app_id` names the program to the desktop; `opener` takes the links the
    // user sends out of the program.
    static Result<std::unique_ptr<Shell>> open(std::string const& app_id, Opener& opener);
    ~Shell() override;
    Shell(Shell const&) = delete;
    Shell& operator=(Shell const&) = delete;

    // Creates the windows, calls the setup hook and runs the event loop
    // until `exit`. Answers the exit code, or the setup hook's error.
    Result<int> run(AppContext const&, AppHooks);

    // Ends the event loop; `run` then answers `code`.
    void exit(int code);

    bool exists(std::string_view label) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> unminimize(std::string_view label) override;
    Result<void> focus(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;

    // Any thread; delivered to every window's page on the main thread.
    void broadcast(std::string const& event, Json const& payload) override;

    struct Impl;

private:
    explicit Shell(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

// The user's data folder ($XDG_DATA_HOME), or nothing when the system names
// none.
std::optional<std::string> user_data_dir();
// Where the desktop looks for autostart entries ($XDG_CONFIG_HOME/autostart).
std::string autostart_dir();
// The running program's own file, as the system resolves it.
Result<std::string> executable_path();

} // namespace quorvel::shell::gtk
