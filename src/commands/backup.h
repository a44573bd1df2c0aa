#pragma once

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

} // namespace quorvel::commands
