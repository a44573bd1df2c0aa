#include "app.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "backup_schedule.h"
#include "base/product.h"
#include "commands/app_state.h"
#include "commands/commands.h"
#include "commands/worker.h"
#include "data_folder.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/settings.h"
#include "db/views.h"
#include "reminder_actions.h"
#include "reminder_engine.h"
#include "shell/bridge.h"
#include "shell/desktop.h"
#include "window_actions.h"

namespace quorvel {

namespace {

int stop(char const* step, std::string const& cause)
{
    std::cerr << step << ": " << cause << std::endl;
    return 1;
}

shell::AppContext app_context()
{
    using shell::Size;
    using shell::WindowDefinition;

    WindowDefinition main;
    main.label = MAIN_WINDOW;
    main.title = product::NAME;
    main.document = "/";
    main.size = Size { 960, 680 };
    main.min_size = Size { 750, 520 };

    WindowDefinition quick_capture;
    quick_capture.label = QUICK_CAPTURE_WINDOW;
    quick_capture.title = "Quick Capture";
    quick_capture.document = "/quick-capture.html";
    quick_capture.size = Size { 600, 150 };
    quick_capture.resizable = false;
    quick_capture.transparent = true;
    quick_capture.always_on_top = true;
    quick_capture.skip_taskbar = true;
    quick_capture.visible = false;

    // Both pages may use every command and every shell service.
    shell::PermissionSet permissions;
    permissions.windows = { MAIN_WINDOW, QUICK_CAPTURE_WINDOW };
    for (auto const& command : commands::command_table())
        permissions.commands.emplace_back(command.name);
    for (auto const& service : shell::service_table())
        permissions.services.emplace_back(service.permission);
    return { product::NAME, { main, quick_capture }, permissions };
}

// The commands after which the day in the tray may have changed.
constexpr std::array<std::string_view, 11> ITEM_CHANGES { "add_item", "update_item_cmd", "complete_item",
    "restore_item", "snooze_item", "delete_item", "hard_delete_item", "clear_completed", "import_backup",
    "restore_backup", "relocate_file" };

// How many of today's items the tray's menu lists.
constexpr std::size_t TRAY_TODAY_ENTRIES = 5;

// The Today view's items, as the tray lists them; nothing when the database
// cannot be read.
shell::TrayToday today_in_tray(std::string const& db_path)
{
    shell::TrayToday today;
    auto db = db::Connection::open(db_path);
    if (!db)
        return today;
    auto items = db::list_view(*db, "today");
    if (!items)
        return today;
    today.count = items->size();
    for (auto const& item : *items) {
        if (today.entries.size() == TRAY_TODAY_ENTRIES)
            break;
        today.entries.push_back({ item.id, item.title });
    }
    return today;
}

// Everything that lives as long as the process. The reminder engine's thread
// holds the desktop's notifier and event sink until the process ends, and the
// command worker's thread may be waiting for the main thread when the loop
// ends, so these are never destroyed, not even after the event loop.
struct Program {
    std::unique_ptr<shell::Desktop> desktop;
    std::unique_ptr<AppState> state;
    std::unique_ptr<commands::CommandWorker> worker;
};

} // namespace

int run(RunOptions const& options)
{
    // A second start (the launcher, the sign-in entry, a double click) only
    // brings the running program forward: never a second tray icon and a
    // second reminder engine.
    auto const start = shell::claim_single_instance(product::ID);
    if (!start)
        return stop("error while running Quorvel", start.error());
    if (*start == shell::Start::HandedOver)
        return 0;

    auto const prepared = prepare_data_folder(shell::user_data_dir());
    if (!prepared)
        return stop("Failed to create app data directory", prepared.error());
    auto const& db_path = *prepared;
    {
        auto connection = db::Connection::open(db_path);
        if (!connection)
            return stop("Failed to open database", connection.error());
        if (auto ready = db::init_database(*connection); !ready)
            return stop("Failed to initialize database", ready.error());
    }

    auto* program = new Program;
    auto opened = shell::open_desktop(product::ID);
    if (!opened)
        return stop("error while running Quorvel", opened.error());
    program->desktop = std::move(*opened);
    program->state = std::make_unique<AppState>(AppState { db_path });
    auto& desktop = *program->desktop;

    // What the tray's and the notifications' actions run, on the main thread.
    commands::CommandContext const context { *program->state, desktop.services() };
    program->worker = std::make_unique<commands::CommandWorker>(*program->state, desktop.services(), desktop,
        [&desktop](std::move_only_function<void()> work) { desktop.run_on_main(std::move(work)); });

    shell::AppHooks hooks;
    hooks.command = [program, &desktop](std::string_view name, Json const& args, shell::CommandDone done) {
        bool const changes_items = std::ranges::find(ITEM_CHANGES, name) != ITEM_CHANGES.end();
        program->worker->submit(
            std::string(name), args, [&desktop, changes_items, done = std::move(done)](Result<std::string> answer) mutable {
                bool const changed = changes_items && answer.has_value();
                done(std::move(answer));
                if (changed)
                    desktop.refresh_tray();
            });
    };
    hooks.close_requested = [program](std::string_view label) {
        if (close_rule(*program->state) == CloseOutcome::Close)
            return shell::CloseAction::Close;
        // Hidden, the main window comes back only through the tray icon;
        // where nothing shows one, minimized it can always be found.
        if (label == MAIN_WINDOW && !program->desktop->tray_shown())
            return shell::CloseAction::Minimize;
        return shell::CloseAction::Hide;
    };
    // The main window closed ends the program: nothing would bring it back.
    hooks.window_closed = [&desktop](std::string_view label) {
        if (label == MAIN_WINDOW)
            desktop.exit(0);
    };
    hooks.shortcut_pressed = [&desktop] { toggle_quick_capture(desktop, desktop); };
    hooks.activated = [&desktop] { bring_main_forward(desktop); };
    hooks.notification_action = [&context, &desktop](shell::NotificationAction action, std::string const& item_id) {
        if (auto done = act_on_reminder(context, desktop, desktop, action, item_id); !done)
            std::cerr << "Reminder action failed: " << done.error() << std::endl;
        desktop.refresh_tray();
    };
    hooks.setup = [program, &context]() -> Result<void> {
        auto& windows = *program->desktop;
        auto tray = windows.show_tray({
            .open = [&windows] { bring_main_forward(windows); },
            .quit = [&windows] { windows.exit(0); },
            .quick_capture = [&windows] { open_quick_capture(windows, windows); },
            // The same as a click on the item's reminder.
            .open_item =
                [&context, &windows](std::string const& id) {
                    if (auto shown = act_on_reminder(context, windows, windows, shell::NotificationAction::Open, id);
                        !shown)
                        std::cerr << "Opening the item failed: " << shown.error() << std::endl;
                },
            .today = [db_path = program->state->db_path] { return today_in_tray(db_path); },
            // A window hidden to the tray comes back when the tray goes.
            .shown_changed =
                [&windows](bool shown) {
                    if (auto visible = windows.is_visible(MAIN_WINDOW); !shown && visible && !*visible)
                        bring_main_forward(windows);
                },
        });
        if (!tray)
            return failure(tray.error());

        start_reminder_engine(program->state->db_path, windows.notifier(), windows);
        start_backup_schedule(program->state->db_path, windows.notifier(), windows);

        if (db::read_switch(program->state->db_path, db::QUICK_CAPTURE_ENABLED))
            windows.services().shortcut.set_enabled(true);
        return {};
    };

    auto windows = app_context();
    windows.automation_allowed = options.automation_allowed;
    auto const code = desktop.run(windows, std::move(hooks));
    if (!code)
        return stop("error while running Quorvel", code.error());
    return *code;
}

} // namespace quorvel
