#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"
#include "commands/app_state.h"
#include "db/connection.h"
#include "db/store.h"
#include "shell/services.h"

// Backup files: every item that is not deleted and every setting, as one
// pretty-printed JSON document.
namespace quorvel::commands {

// The file text: two-space indentation, members in order, non-ASCII as is,
// no line end after the last brace.
Result<std::string> backup_text(db::Snapshot const&);
// Reads a backup document; fails with the JSON reader's text.
Result<db::Snapshot> parse_backup(std::string_view text);

// "Backup exported successfully." or a rejection text.
Result<std::string> export_backup(db::KeptConnection&, shell::Dialogs&);
// "Restored N items." ("1 item.") or a rejection text. Writes the whole
// file or, when anything fails, nothing; `progress` hears how far the write
// has come.
Result<std::string> import_backup(db::KeptConnection&, shell::Dialogs&, db::ImportProgress const& progress = {});
// The same for a file already chosen: what the import does once the dialog
// has answered. Waits for an automatic backup that is being written.
Result<std::string> import_backup_file(
    db::KeptConnection&, std::string const& path, db::ImportProgress const& progress = {});
// The same through a connection of its own.
Result<std::string> import_backup_file(
    AppState const&, std::string const& path, db::ImportProgress const& progress = {});

// Held by an import while it writes and by an automatic backup while it
// runs, so that the two never meet: a backup of half an import would be a
// copy of nothing the user ever had.
std::mutex& import_or_backup();

} // namespace quorvel::commands
