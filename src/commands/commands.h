#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/app_state.h"
#include "db/record.h"
#include "shell/services.h"

// The command table: every command the pages may call, by name.
namespace quorvel::db {
class Connection;
}

namespace quorvel::commands {

struct CommandContext {
    AppState const& state;
    shell::Services services;
};

// A command's answer: a JSON value, or JSON text written directly (the item
// lists, which are long and asked for often).
class Answer {
public:
    Answer(Json value)
        : m_value(std::move(value))
    {
    }
    static Answer from_json_text(std::string text);

    // The JSON text that goes back to the page.
    std::string text() const;
    // The same text, moved out rather than copied: the answer is spent.
    std::string take_text() &&;

private:
    Answer() = default;

    std::optional<Json> m_value;
    std::string m_text;
};

using Handler = Result<Answer> (*)(CommandContext const&, Json const& args);

struct Command {
    std::string_view name;
    Handler handler;
};

std::span<Command const> command_table();

// Finds the command, converts its arguments (camel-case keys, exactly as the
// page sends them) and runs it. An unknown name, a missing argument or one of
// the wrong shape is rejected before the handler runs. Never throws.
Result<Answer> dispatch(CommandContext const&, std::string_view name, Json const& args);

} // namespace quorvel::commands
