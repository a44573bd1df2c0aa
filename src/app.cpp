#include "app.h"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "base/product.h"
#include "commands/app_state.h"
#include "commands/commands.h"
#include "data_folder.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/settings.h"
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

// Everything that lives as long as the process. The reminder engine's thread
// holds the desktop's notifier and event sink until the process ends, so
// these are never destroyed, not even after the event loop.
struct Program {
    std::unique_ptr<shell::Desktop> desktop;
    std::unique_ptr<AppState> state;
};

} // namespace

int run(RunOptions const& options)
{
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

    commands::CommandContext const context { *program->state, desktop.services() };

    shell::AppHooks hooks;
    hooks.command = [&context](std::string_view name, Json const& args) -> Result<std::string> {
        auto answer = commands::dispatch(context, name, args);
        if (!answer)
            return failure(answer.error());
        return std::move(*answer).take_text();
    };
    hooks.close_requested = [program](std::string_view) {
        return close_rule(*program->state) == CloseOutcome::Hide ? shell::CloseAction::Hide : shell::CloseAction::Close;
    };
    hooks.shortcut_pressed = [&desktop] { toggle_quick_capture(desktop, desktop); };
    hooks.setup = [program]() -> Result<void> {
        auto& windows = *program->desktop;
        auto tray = windows.show_tray({
            .open = [&windows] { bring_main_forward(windows); },
            .quit = [&windows] { windows.exit(0); },
        });
        if (!tray)
            return failure(tray.error());

        start_reminder_engine(program->state->db_path, windows.notifier(), windows);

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
