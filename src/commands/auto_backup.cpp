/*
 * Keeps dated copies of the database in a folder beside it, at most one file per local day, and
 * thins out the old ones. A check opens the database, and under the lock shared with imports
 * decides from the stored time whether a backup is due, writes it, rotates the folder and stores
 * the new time. The outcome then travels back to the check, which logs, notifies or broadcasts.
 * The file name is the only record of a copy's date, so rotation, listing and restoring all
 * recognise copies through the same strict name parser.
 */
#include "commands/auto_backup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <ostream>
#include <set>
#include <system_error>

#include "base/files.h"
#include "base/local_time.h"
#include "base/paths.h"
#include "commands/backup.h"
#include "db/settings.h"
#include "db/time_text.h"

namespace quorvel::commands {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::string_view NAME_START = "quorvel-backup-";
constexpr std::string_view NAME_END = ".json";

// Zero padding gives years 0 to 9999 a fixed ten characters, which backup_file_date relies on, and
// makes the text sort in date order.
std::string date_text(year_month_day date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The Monday that opens the date's week.
sys_days week_of(year_month_day date)
{
    // Weekday subtraction wraps around and gives 0 to 6 days: a Monday stays where it is, a Sunday
    // goes back six days.
    sys_days const day { date };
    return day - (weekday(day) - Monday);
}

std::string utc_text(sys_seconds moment)
{
    return db::format_time_text(time_point_cast<nanoseconds>(moment));
}

} // namespace

std::string backups_folder(AppState const& state)
{
    // The folder follows the database file: "data/app.db" gives "data/backups", and a bare
    // "app.db" gives the relative "backups".
    return path_to_utf8(path_from_utf8(state.db_path).parent_path() / "backups");
}

std::string backup_file_name(year_month_day date)
{
    return std::string(NAME_START) + date_text(date) + std::string(NAME_END);
}

std::optional<year_month_day> backup_file_date(std::string_view name)
{
    // "quorvel-backup-" YYYY "-" MM "-" DD ".json", nothing more or less.
    if (name.size() != NAME_START.size() + 10 + NAME_END.size() || !name.starts_with(NAME_START)
        || !name.ends_with(NAME_END))
        return std::nullopt;
    std::string_view const date = name.substr(NAME_START.size(), 10);
    for (std::size_t i = 0; i < date.size(); ++i) {
        bool const dash = i == 4 || i == 7;
        // Positions 4 and 7 must be dashes and the rest ASCII digits, so the number helper below
        // can subtract '0' without checking again.
        if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9'))
            return std::nullopt;
    }
    auto const number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + (date[i] - '0');
        return value;
    };
    year_month_day const parsed { year { number(0, 4) }, month { static_cast<unsigned>(number(5, 2)) },
        day { static_cast<unsigned>(number(8, 2)) } };
    // The digits may still name no real day, such as month 13 or 30 February.
    if (!parsed.ok())
        return std::nullopt;
    return parsed;
}

std::vector<std::string> backups_to_remove(std::vector<std::string> const& names)
{
    std::vector<std::pair<sys_days, std::string>> dated;
    for (auto const& name : names) {
        // Names that are not exactly a backup's are passed over, so other files in the folder
        // never end up in the list to remove.
        if (auto const date = backup_file_date(name))
            dated.emplace_back(sys_days { *date }, name);
    }
    std::sort(dated.begin(), dated.end(), [](auto const& a, auto const& b) { return a.first > b.first; });

    std::vector<std::string> removed;
    std::set<sys_days> weeks;
    for (std::size_t i = 0; i < dated.size(); ++i) {
        // The newest copies stay whatever their week, and their weeks are not recorded. A week
        // that straddles this limit can therefore keep one more copy as its weekly one.
        if (i < DAILY_COPIES)
            continue;
        sys_days const week = week_of(year_month_day { dated[i].first });
        // Newest first: the first copy met in a week is its newest.
        if (!weeks.contains(week) && weeks.size() < WEEKLY_COPIES) {
            // Only a kept copy takes up a place for its week. Once all places are taken, every
            // older copy is removed.
            weeks.insert(week);
            continue;
        }
        removed.push_back(dated[i].second);
    }
    return removed;
}

bool backup_due(std::optional<std::string> const& last_backup_at, sys_seconds now)
{
    // A missing or unreadable time counts as due: better one backup too many than none.
    if (!last_backup_at)
        return true;
    auto const last = db::parse_time_text(*last_backup_at);
    if (!last)
        return true;
    auto const since = now.time_since_epoch().count() - last->seconds;
    // A negative difference means the stored time lies in the future, for instance after the clock
    // was set back; waiting for it could put off backups for long. Otherwise 86,399 seconds is too
    // soon and 86,400 is due.
    return since < 0 || since >= duration_cast<seconds>(days { 1 }).count();
}

BackupClock BackupClock::current()
{
    auto const now = floor<seconds>(system_clock::now());
    // `now` stays in UTC for the stored time, while `today` is the local date for the file name:
    // at 23:30 UTC with an offset of 3,600 seconds, today is already the next day. If the offset
    // is unknown, the UTC date serves.
    auto const offset = local_utc_offset(now.time_since_epoch().count()).value_or(0);
    return { now, year_month_day { floor<days>(now + seconds { offset }) } };
}

namespace {

Result<void> write_backup(db::Connection& db, AppState const& state, BackupClock const& clock, std::string& written)
{
    // The whole text is made before the disk is touched, so a failed export leaves an earlier copy
    // of the same day as it was.
    auto snapshot = db::export_snapshot(db);
    if (!snapshot)
        return failure(snapshot.error());
    auto text = backup_text(*snapshot);
    if (!text)
        return failure(text.error());

    fs::path const folder = path_from_utf8(backups_folder(state));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return failure("Failed to create the backups folder: " + error.message());
    fs::path const target = folder / backup_file_name(clock.today);
    if (auto replaced = replace_file(path_to_utf8(target), *text); !replaced)
        return failure("Failed to write backup file: " + replaced.error());
    // Set only on success; the caller passes its outcome's detail here and overwrites it with the
    // cause on failure.
    written = path_to_utf8(target);
    return {};
}

// The temporary file of a backup whose write was cut short (the program
// ended in the middle): "." + the copy's name + "." + eight hexadecimal
// digits + ".tmp", as the atomic replace names it.
bool cut_short(std::string_view name)
{
    constexpr std::size_t TAG = 8;
    constexpr std::string_view END = ".tmp";
    // The length check comes first because the subtractions below are unsigned and would wrap
    // around on a shorter name.
    if (!name.starts_with('.') || !name.ends_with(END) || name.size() < 1 + TAG + 1 + END.size())
        return false;
    std::string_view const tag = name.substr(name.size() - END.size() - TAG, TAG);
    // A full name has 44 characters: the dot, the copy's 30, a dot, the tag's 8 and the ending's
    // 4. The copy is then at 1 to 30, the second dot at 31 and the tag from 32.
    std::string_view const copy = name.substr(1, name.size() - 1 - 1 - TAG - END.size());
    return name[name.size() - END.size() - TAG - 1] == '.' && backup_file_date(copy)
        && std::ranges::all_of(tag, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A copy that cannot be removed now is tried again at the next rotation; it
// costs the user nothing but the space. Runs under the lock that any write
// of a backup holds, so a temporary file found here is none in progress.
void rotate(AppState const& state)
{
    fs::path const folder = path_from_utf8(backups_folder(state));
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error))
            names.push_back(path_to_utf8(entry->path().filename()));
    }
    // The cut-short files are added after the choice of copies, since their names carry no date
    // that backup_file_date accepts and would not be picked there.
    auto removed = backups_to_remove(names);
    std::ranges::copy_if(names, std::back_inserter(removed), cut_short);
    for (auto const& name : removed)
        fs::remove(folder / path_from_utf8(name), error);
}

} // namespace

BackupOutcome run_automatic_backup(db::Connection& db, AppState const& state, BackupClock const& clock)
{
    // Taken before the stored time is read: a second caller waits here, then sees the time the
    // first one stored and finds nothing due.
    std::lock_guard const alone(import_or_backup());
    auto const last = db::read_setting(db, std::string(LAST_BACKUP_AT));
    if (last && !backup_due(*last, clock.now))
        return {};

    BackupOutcome outcome;
    // If the time cannot be read, no backup is tried; the read error takes the same path as a
    // failed write.
    auto written = last ? write_backup(db, state, clock, outcome.detail) : Result<void>(failure(last.error()));
    if (!written) {
        outcome.kind = BackupOutcome::Kind::Failed;
        outcome.detail = written.error();
        auto const told = db::read_setting(db, std::string(BACKUP_FAILED));
        // Must be read before the cause is stored below. A non-empty text means the user was told
        // of this run of failures; a success empties it, so the next failure is told again. If it
        // cannot be read, the user is told.
        outcome.tell_user = !told || !*told || told->value().empty();
        // The latest cause, for Settings to show; told or not, it is news only
        // once.
        (void)db::write_setting(db, std::string(BACKUP_FAILED), outcome.detail);
        return outcome;
    }
    // Rotation runs only after a new copy is in place, so failing backups never use up the old
    // ones.
    outcome.kind = BackupOutcome::Kind::Written;
    rotate(state);
    // A failure to store these costs one more backup at the next check, no
    // more: the file itself is in place.
    (void)db::write_setting(db, std::string(LAST_BACKUP_AT), utc_text(clock.now));
    (void)db::write_setting(db, std::string(BACKUP_FAILED), "");
    return outcome;
}

std::string backup_failure_title()
{
    return "Quorvel — Automatic backup failed";
}

std::string backup_failure_text(std::string const& cause)
{
    std::string text = cause;
    // Keeps the cause and the sentence added after it apart, without doubling a full stop the
    // cause already has.
    if (!text.ends_with('.'))
        text += '.';
    return text + " Quorvel tries again later and says no more until a backup succeeds.";
}

BackupOutcome check_automatic_backup(AppState const& state, shell::Notifier& notifier, shell::EventSink& events,
    std::ostream& errors, BackupClock const& clock)
{
    BackupOutcome outcome;
    // Without a database there is nothing to back up, and no place to
    // remember that the user was told: the line on `errors` says it.
    if (auto db = db::open_connection(state.db_path))
        outcome = run_automatic_backup(*db, state, clock);
    else
        outcome = { BackupOutcome::Kind::Failed, db.error(), false };

    if (outcome.kind == BackupOutcome::Kind::Failed)
        errors << "Automatic backup: " << outcome.detail << std::endl;
    if (outcome.tell_user)
        notifier.notify(backup_failure_title(), backup_failure_text(outcome.detail));
    if (outcome.kind == BackupOutcome::Kind::Written)
        events.broadcast("backups-changed", Json::object());
    return outcome;
}

std::vector<BackupEntry> list_backups(AppState const& state)
{
    fs::path const folder = path_from_utf8(backups_folder(state));
    std::vector<BackupEntry> entries;
    std::error_code error;
    // A folder that is missing or cannot be opened sets the error, and the list comes back empty.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = path_to_utf8(entry->path().filename());
        auto const date = backup_file_date(name);
        std::error_code ignored;
        if (!date || !entry->is_regular_file(ignored))
            continue;
        BackupEntry found;
        found.name = std::move(name);
        found.date = date_text(*date);
        found.size = entry->file_size(ignored);
        auto const modified = entry->last_write_time(ignored);
        // Without a readable time the copy is still listed, with modified_at left at its default.
        if (!ignored)
            found.modified_at = utc_text(floor<seconds>(file_clock::to_sys(modified)));
        entries.push_back(std::move(found));
    }
    // Comparing the texts puts the newest first, as the dates are zero-padded with the year in
    // front.
    std::sort(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.date > b.date; });
    return entries;
}

Result<std::string> restore_backup(AppState const& state, std::string const& name, db::ImportProgress const& progress)
{
    // The name must match the backup pattern exactly, which leaves no room for a path separator,
    // so the path below stays inside the backups folder.
    if (!backup_file_date(name))
        return failure("No automatic backup is called \"" + name + "\".");
    fs::path const path = path_from_utf8(backups_folder(state)) / path_from_utf8(name);
    return import_backup_file(state, path_to_utf8(path), progress);
}

} // namespace quorvel::commands
