#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "commands/app_state.h"
#include "db/connection.h"
#include "db/record.h"
#include "shell/services.h"

// The command table: every command the pages may call, by name.
namespace quorvel::commands {

struct CommandContext {
    AppState const& state;
    shell::Services services;
    // The connection the item and settings commands run on, kept from one
    // command to the next; without one, each of them opens its own.
    db::KeptConnection* connection = nullptr;
    // Where a long command reports how far it has come (to every page, from
    // any thread); without one, it reports nothing.
    shell::EventSink* events = nullptr;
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

// The most items one command changes: a page sends a longer selection in
// parts, and so can show how far it has come.
inline constexpr std::size_t MOST_ITEMS_AT_ONCE = 1000;

// A command's arguments, taken from the page's object by their camel-case
// keys. A missing or misshapen one is refused with a text that names the
// argument and the command, which the reader knows from the table.
class CommandArgs {
public:
    CommandArgs(std::string_view command, Json const& args);

    Result<std::string> text(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    // Nothing when the argument is absent or null.
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<std::optional<std::int64_t>> optional_count(std::string_view key) const;
    Result<db::NewItem> new_item(std::string_view key) const;
    Result<db::UpdateItem> update_item(std::string_view key) const;
    Result<db::Item> item(std::string_view key) const;
    // A list of at most MOST_ITEMS_AT_ONCE ids, or of items in their JSON form.
    Result<std::vector<std::string>> ids(std::string_view key) const;
    Result<std::vector<db::Item>> items(std::string_view key) const;

private:
    template <typename Form> Result<Form> form(std::string_view key, Result<Form> (*read)(Json const&)) const;
    Result<Json const*> find(std::string_view key) const;
    std::string invalid(std::string_view key, std::string_view detail) const;

    std::string_view m_command;
    Json const& m_args;
};

// Runs one command with the reader of its own arguments.
using Handler = Result<Answer> (*)(CommandContext const&, CommandArgs const&);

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
