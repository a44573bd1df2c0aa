#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/services.h"
#include "shell/windows.h"

// The one place where the program meets the desktop it runs on. Which desktop
// that is was chosen when the program was built: the build links exactly one
// backend (a folder beside this file, shell/gtk/ here), and that backend
// defines the two functions at the end.
namespace quorvel::shell {

// What is due today, as the tray lists it.
struct TrayToday {
    struct Entry {
        std::string id;
        std::string title;
    };
    std::vector<Entry> entries; // the first few, in the Today view's order
    std::size_t count = 0; // how many in all
};

struct TrayActions {
    std::function<void()> open; // a left click, and the menu's "open" entry
    std::function<void()> quit; // the menu's "quit" entry
    std::function<void()> quick_capture; // the menu's "Quick Capture…"
    std::function<void(std::string const& item_id)> open_item; // one of today's entries
    // Asked whenever the tray shows the day afresh: when it is made, every
    // minute (the day turns), and on refresh_tray(). The answer is handed to
    // `show`, later, on the main thread; answers come in the order asked.
    std::function<void(std::move_only_function<void(TrayToday)> show)> today;
    // Whether something on the desktop now shows the icon, each time that
    // changes (a panel or its tray host starting or going away).
    std::function<void(bool shown)> shown_changed;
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
    // Whether something on the desktop shows the tray icon: a tray host
    // registered with the StatusNotifierWatcher, or a system tray that took
    // the XEmbed icon. False before show_tray.
    virtual bool tray_shown() = 0;
    // Asks the tray's `today` again, after a change of items; main thread.
    virtual void refresh_tray() = 0;
};

enum class Start {
    Run, // this is the program's one process in the session
    HandedOver, // it runs already and was asked to bring its main window forward
};

// Before anything else of a start: makes this process the program's one
// process in the user's session, or hands the start over to the one that
// runs already, and then the caller ends. Without a way to tell (no session
// bus) the program runs. Fails with a text when the running one does not
// answer.
Result<Start> claim_single_instance(std::string const& app_id);

// The folder where this user's programs keep their data, or nothing when the
// system names none.
std::optional<std::string> user_data_dir();

// Connects to the display; fails with a text when there is none. The command
// line is not the desktop's business and is never handed to it. `app_id` is
// the name the desktop knows the program by.
Result<std::unique_ptr<Desktop>> open_desktop(std::string const& app_id);

} // namespace quorvel::shell
