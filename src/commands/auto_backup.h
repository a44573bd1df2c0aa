#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "commands/app_state.h"
#include "db/connection.h"
#include "db/store.h"
#include "shell/services.h"

// Backups the program makes by itself: once a day, in the backup file format,
// into a folder beside the database, keeping a week of daily copies and a
// month of weekly ones.
namespace quorvel::commands {

// When the last automatic backup was written (RFC 3339, UTC).
inline constexpr std::string_view LAST_BACKUP_AT = "last_backup_at";
// The cause of the latest automatic backup's failure; empty (or no row) while
// backups succeed. Once it is set the user has been told. Kept so that a failure that repeats
// every day is told once, across restarts too.
inline constexpr std::string_view BACKUP_FAILED = "backup_failed";

// How many copies the rotation keeps.
inline constexpr std::size_t DAILY_COPIES = 7;
inline constexpr std::size_t WEEKLY_COPIES = 4;

// The folder of automatic backups: "backups" beside the database.
std::string backups_folder(AppState const&);

// "quorvel-backup-2026-12-19.json" for that local date.
std::string backup_file_name(std::chrono::year_month_day);
// The date a file name of that form names; nothing for any other name, so
// that files the user put in the folder are never taken for ours.
std::optional<std::chrono::year_month_day> backup_file_date(std::string_view name);

// Which of the named files the rotation removes. The newest DAILY_COPIES
// dates are kept; of the older ones, the newest of each calendar week
// (Monday to Sunday) is that week's copy, kept for the WEEKLY_COPIES most
// recent such weeks. Names that are not backups of ours are never removed.
std::vector<std::string> backups_to_remove(std::vector<std::string> const& names);

// Whether a backup is due: none was ever made, the stored time cannot be
// read, or it is a day old or more. A stored time in the future (the clock
// was put back) counts as a day old, so that backups do not stop.
bool backup_due(std::optional<std::string> const& last_backup_at, std::chrono::sys_seconds now);

// A moment and the local date at it, so that tests can choose both.
struct BackupClock {
    std::chrono::sys_seconds now;
    std::chrono::year_month_day today;

    static BackupClock current();
};

struct BackupOutcome {
    enum class Kind { NotDue, Written, Failed } kind = Kind::NotDue;
    // The file written, or the cause of the failure.
    std::string detail;
    // A failure the user has not been told of yet: tell them now. Later
    // failures stay quiet until a backup succeeds again.
    bool tell_user = false;
};

// Writes today's backup when one is due, replacing
// the file atomically, then rotates the folder and stores the time; an
// import meanwhile waits (import_or_backup), as this waits for one that
// runs. A failure leaves no partial file and the stored time as it was, so
// that the next check tries again.
BackupOutcome run_automatic_backup(db::Connection&, AppState const&, BackupClock const&);

// The title and text of the one notification of a failed backup.
std::string backup_failure_title();
std::string backup_failure_text(std::string const& cause);

// One check of the schedule, on a connection of its own: the backup when
// due, the one notification of a failure, a line on `errors` for every
// failure, and "backups-changed" to the pages after a backup was written.
BackupOutcome check_automatic_backup(AppState const&, shell::Notifier&, shell::EventSink&, std::ostream& errors,
    BackupClock const& = BackupClock::current());

struct BackupEntry {
    std::string name; // the file's name in the folder
    std::string date; // "2026-12-19", the local date it was made on
    std::string modified_at; // the file's own time, RFC 3339 in UTC
    std::uint64_t size = 0;
};

// The automatic backups in the folder, newest first; none when there is no
// folder yet.
std::vector<BackupEntry> list_backups(AppState const&);

// Restores one of the automatic backups, named as list_backups names it,
// through the import's own path: the same reading, checks and all-or-nothing
// write. Any other name is refused, so that the page cannot point the import
// at a file outside the folder.
Result<std::string> restore_backup(AppState const&, std::string const& name, db::ImportProgress const& progress = {});

} // namespace quorvel::commands
