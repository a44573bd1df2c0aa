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
constexpr std::array<std::string_view, 15> ITEM_CHANGES { "add_item", "update_item_cmd", "complete_item",
    "restore_item", "snooze_item", "put_back_item", "delete_item", "hard_delete_item", "complete_items", "delete_items",
    "put_back_items", "clear_completed", "import_backup", "restore_backup", "relocate_file" };

// Everything that lives as long as the process. The reminder engine's thread
// holds the desktop's notifier and event sink until the process ends, and the
// command worker's thread may be waiting for the main thread when the loop
// ends, so these are never destroyed, not even after the event loop.
struct Program {
    std::unique_ptr<shell::Desktop> desktop;
    std::unique_ptr<AppState> state;
    std::unique_ptr<commands::CommandWorker> worker;
    // The close rule as last read by the worker (main thread only): a close
    // request is answered at once, without waiting for the database.
    CloseOutcome close_outcome = CloseOutcome::Close;

    // Reads the close rule again on the worker, after what is queued.
    void read_close_rule()
    {
        worker->submit([this](commands::CommandContext const& context) -> std::move_only_function<void()> {
            auto const outcome = close_rule(*context.connection);
            return [this, outcome] { close_outcome = outcome; };
        });
    }

    // Carries out a reminder's or a tray entry's action on the worker, then
    // tells the pages on the main thread.
    void act_on_reminder(shell::NotificationAction action, std::string item_id)
    {
        if (action == shell::NotificationAction::Open)
            bring_main_forward(*desktop);
        worker->submit([this, action, item_id = std::move(item_id)](
                           commands::CommandContext const& context) -> std::move_only_function<void()> {
            auto told = reminder_action(context, action, item_id);
            return [this, told = std::move(told)] {
                if (told)
                    desktop->broadcast("item-action", *told);
                else
                    std::cerr << "Reminder action failed: " << told.error() << std::endl;
                desktop->refresh_tray();
            };
        });
    }
};

// The commands after which the close rule is read again.
constexpr std::array<std::string_view, 2> SETTING_CHANGES { "save_setting", "import_backup" };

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

    program->worker = std::make_unique<commands::CommandWorker>(*program->state, desktop.services(), desktop,
        [&desktop](std::move_only_function<void()> work) { desktop.run_on_main(std::move(work)); });

    shell::AppHooks hooks;
    program->read_close_rule();
    hooks.command = [program, &desktop](std::string_view name, Json const& args, shell::CommandDone done) {
        bool const changes_items = std::ranges::find(ITEM_CHANGES, name) != ITEM_CHANGES.end();
        bool const changes_settings = std::ranges::find(SETTING_CHANGES, name) != SETTING_CHANGES.end();
        program->worker->submit(std::string(name), args,
            [program, &desktop, changes_items, changes_settings, done = std::move(done)](
                Result<std::string> answer) mutable {
                bool const succeeded = answer.has_value();
                done(std::move(answer));
                if (changes_items && succeeded)
                    desktop.refresh_tray();
                if (changes_settings && succeeded)
                    program->read_close_rule();
            });
    };
    hooks.close_requested = [program](std::string_view label) {
        if (program->close_outcome == CloseOutcome::Close)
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
    hooks.notification_action = [program](shell::NotificationAction action, std::string const& item_id) {
        program->act_on_reminder(action, item_id);
    };
    hooks.setup = [program]() -> Result<void> {
        auto& windows = *program->desktop;
        auto tray = windows.show_tray({
            .open = [&windows] { bring_main_forward(windows); },
            .quit = [&windows] { windows.exit(0); },
            .quick_capture = [&windows] { open_quick_capture(windows, windows); },
            // The same as a click on the item's reminder.
            .open_item
            = [program](std::string const& id) { program->act_on_reminder(shell::NotificationAction::Open, id); },
            .today =
                [program](std::move_only_function<void(shell::TrayToday)> show) {
                    program->worker->submit([show = std::move(show)](commands::CommandContext const& context) mutable
                        -> std::move_only_function<void()> {
                        shell::TrayToday today;
                        if (auto db = context.connection->get())
                            today = today_in_tray(**db);
                        return [show = std::move(show), today = std::move(today)]() mutable { show(std::move(today)); };
                    });
                },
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

        program->worker->submit([&windows](commands::CommandContext const& context) -> std::move_only_function<void()> {
            auto db = context.connection->get();
            bool const enabled = db ? db::read_switch(**db, db::QUICK_CAPTURE_ENABLED)
                                    : db::switch_is_on(db::QUICK_CAPTURE_ENABLED, std::nullopt);
            return [&windows, enabled] {
                if (enabled)
                    windows.services().shortcut.set_enabled(true);
            };
        });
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
