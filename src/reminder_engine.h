#pragma once

#include <iosfwd>
#include <string>

#include "shell/services.h"

namespace quorvel {

// The check at start-up announces two or more due items in one summary; the
// periodic checks announce each on its own, up to three at once, and more
// than that in one summary too.
enum class ReminderCheck { AtStartup, Periodic };

// One look for due items: announce, mark fired, log, broadcast. Failures to
// open or query the database cost only this check and are written to
// `errors` as one line.
void run_reminder_check(
    std::string const& db_path, ReminderCheck, shell::Notifier&, shell::EventSink&, std::ostream& errors);

// A detached thread that makes the start-up check, then checks every 30
// seconds for the life of the process. The notifier and the
// event sink must live as long as the process.
void start_reminder_engine(std::string db_path, shell::Notifier&, shell::EventSink&);

} // namespace quorvel
