#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/app_state.h"
#include "db/connection.h"
#include "db/record.h"
#include "shell/services.h"

// File intake and opening: guessing a source's type and category, a path's
// facts, whether a source still exists, relocating, opening, and the pickers.
namespace quorvel::commands {

struct TypeGuess {
    std::string item_type;
    std::string category;
};

struct FileFacts {
    std::optional<std::string> file_name;
    std::optional<std::string> file_extension; // with its leading dot, as written
    std::optional<std::uint64_t> file_size;
};

TypeGuess detect_item_type(std::string const& source);
FileFacts file_metadata(std::string const& path);
bool source_exists(std::string const& source);
Result<db::Item> relocate_file(db::KeptConnection&, std::string const& id, std::string const& new_path);
Result<void> open_item(shell::Opener&, std::string const& source);
Result<void> open_data_location(AppState const&, shell::Opener&);
// The chosen path as text, or nothing when the user cancels.
std::optional<std::string> pick_file(shell::Dialogs&);
std::optional<std::string> pick_folder(shell::Dialogs&);

Json type_guess_to_json(TypeGuess const&);
Json file_facts_to_json(FileFacts const&);

} // namespace quorvel::commands
