#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/services.h"
#include "shell/windows.h"

// The one place where the program meets the desktop it runs on. Which desktop
// that is was chosen when the program was built: the build links exactly one
// backend (a folder beside this file, shell/gtk/ here), and that backend
// defines the two functions at the end.
namespace quorvel::shell {

struct TrayActions {
    std::function<void()> open; // a left click, and the menu's "open" entry
    std::function<void()> quit; // the menu's "quit" entry
};

// The desktop: its windows and events, and every service the program takes
// from it, alive as long as the object.
class Desktop : public Windows, public EventSink {
public:
    // Creates the windows, calls the setup hook and runs the event loop until
    // `exit`. Answers the exit code, or the setup hook's error.
    virtual Result<int> run(AppContext const&, AppHooks) = 0;
    // Ends the event loop; `run` then answers `code`.
    virtual void exit(int code) = 0;

    // What the commands use: dialogs, opener, sign-in launch, shortcut.
    virtual Services services() = 0;
    // Any thread, as the events.
    virtual Notifier& notifier() = 0;
    // Runs `work` on the main thread, after the work and events handed over
    // before it. Any thread.
    virtual void run_on_main(std::move_only_function<void()> work) = 0;
    // The icon in the tray with its menu ("Open <name>", "Exit"), for as long
    // as the desktop lives; fails with a text when it cannot be made.
    virtual Result<void> show_tray(TrayActions) = 0;
};

// The folder where this user's programs keep their data, or nothing when the
// system names none.
std::optional<std::string> user_data_dir();

// Connects to the display; fails with a text when there is none. The command
// line is not the desktop's business and is never handed to it. `app_id` is
// the name the desktop knows the program by.
Result<std::unique_ptr<Desktop>> open_desktop(std::string const& app_id);

} // namespace quorvel::shell
