#pragma once

#include "commands/worker.h"
#include "shell/services.h"

namespace quorvel {

// A detached thread that, at start and then every half hour for the life of
// the process, hands the worker a check for the day's automatic backup. The
// worker and the notifier must live as long as the process.
void start_backup_schedule(commands::CommandWorker&, shell::Notifier&);

} // namespace quorvel
