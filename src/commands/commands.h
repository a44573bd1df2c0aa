#pragma once

#include <span>
#include <string_view>

#include "app_state.h"
#include "db/item.h"
#include "db/result.h"
#include "shell/services.h"

// The command table: every command the pages may call, by name.
namespace quorvel::commands {

struct CommandContext {
    AppState const& state;
    shell::Services services;
};

using Handler = Result<db::Json> (*)(CommandContext const&, db::Json const& args);

struct Command {
    std::string_view name;
    Handler handler;
};

std::span<Command const> command_table();

// Finds the command, converts its arguments (camel-case keys, exactly as the
// page sends them) and runs it. An unknown name, a missing argument or one of
// the wrong shape is rejected before the handler runs. Never throws.
Result<db::Json> dispatch(CommandContext const&, std::string_view name, db::Json const& args);

} // namespace quorvel::commands
