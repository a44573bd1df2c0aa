#pragma once

#include <string>

#include "shell/services.h"

namespace quorvel {

// A detached thread that checks for the day's automatic backup at start and
// then every half hour for the life of the process, on a connection of its
// own: a backup of a large library takes a while, and the pages' commands go
// on meanwhile. The notifier and the event sink must live as long as the
// process.
void start_backup_schedule(std::string db_path, shell::Notifier&, shell::EventSink&);

} // namespace quorvel
