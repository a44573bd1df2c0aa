/*
 * Checks the automatic backup, from its rules for names, rotation and due times up to the check
 * that writes a copy and tells the user of a failure. The first tests hand names and moments
 * straight to those rules. The later ones fill a temporary database and a backups folder by hand,
 * run a backup or a restore, and compare the files and settings left behind. The clock is passed
 * in, so several days go by without waiting. Recording sinks collect notifications and events, and
 * stored settings are read back through a fresh connection.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "commands/auto_backup.h"
#include "commands/backup.h"
#include "db/settings.h"
#include "db/store.h"
#include "support/fixtures.h"
#include "support/system.h"
#include "support/temp_db.h"

using namespace quorvel;
using namespace std::chrono;
using commands::BackupClock;
using commands::BackupOutcome;
using quorvel::testing::TempDb;
using quorvel::testing::titled;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Builds the date with the parser under test, so a mistyped date shows up as a failed expectation;
// the test then goes on with an empty date instead of reading a missing value.
year_month_day date_of(std::string_view text)
{
    auto const date = commands::backup_file_date("quorvel-backup-" + std::string(text) + ".json");
    EXPECT_TRUE(date) << text;
    return date.value_or(year_month_day {});
}

std::string name_of(std::string_view date)
{
    return "quorvel-backup-" + std::string(date) + ".json";
}

// Noon UTC of a date, with that date as the local one.
BackupClock clock_on(std::string_view date)
{
    auto const day = date_of(date);
    // Clocks for two neighbouring dates are exactly 24 hours apart, which is just enough for the
    // next backup to be due.
    return { sys_seconds { sys_days { day } } + hours { 12 }, day };
}

// Lists files and folders alike, one level deep. A folder that is missing or cannot be read gives
// an empty or shortened list, not an exception.
Names files_in(fs::path const& folder)
{
    Names names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.push_back(path_to_utf8(entry->path().filename()));
    // A directory is read in no particular order, so the names are sorted before a test compares
    // them with a sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through a connection of its own, so it sees what was committed and not just what the
// test's own connection holds. A key that was never stored gives nullopt; a failed read gives it
// too, but also fails the test.
std::optional<std::string> setting(TempDb const& file, std::string_view key)
{
    auto db = file.connect();
    auto value = db::read_setting(db, std::string(key));
    EXPECT_TRUE(value) << key;
    return value ? *value : std::nullopt;
}

// Keeps the title and body of each notification in order, so a test can count them and see that a
// repeated failure adds none.
class RecordingNotifier final : public shell::Notifier {
public:
    std::vector<std::pair<std::string, std::string>> shown;
    void notify(std::string const& title, std::string const& body) override { shown.emplace_back(title, body); }
};

// Keeps the event names in order and drops their payloads.
class RecordingEvents final : public shell::EventSink {
public:
    std::vector<std::string> names;
    void broadcast(std::string const& event, Json const&) override { names.push_back(event); }
};

} // namespace

TEST(AutoBackup, FileNamesAreExactlyOurs)
{
    EXPECT_EQ(commands::backup_file_name(year_month_day { year { 2026 }, month { 3 }, day { 7 } }),
        "quorvel-backup-2026-03-07.json");
    // Each name misses the pattern somewhere: month 13, a 30th of February, a one-digit month,
    // text after or before the name, an upper-case or absent extension, a path in front, a letter
    // in the day. A looser parser would let rotation or a restore touch files that are not
    // backups.
    for (auto const* name :
        { "quorvel-backup-2026-13-01.json", "quorvel-backup-2026-02-30.json", "quorvel-backup-2026-1-01.json",
            "quorvel-backup-2026-01-01.json.tmp", ".quorvel-backup-2026-01-01.json.1a2b3c4d.tmp",
            "my-quorvel-backup-2026-01-01.json", "quorvel-backup-2026-01-01.JSON", "quorvel-backup-2026-01-01",
            "../quorvel-backup-2026-01-01.json", "quorvel-backup-2026-01-0a.json" })
        EXPECT_FALSE(commands::backup_file_date(name)) << name;
    // 2024 is a leap year, so the 29th of February is a real date and must be accepted; the
    // calendar is checked, not just the digits.
    EXPECT_EQ(commands::backup_file_date("quorvel-backup-2024-02-29.json"),
        (year_month_day { year { 2024 }, month { 2 }, day { 29 } }));
}

// backups_to_remove names what should go, so each case lists a folder's files and what must
// remain. The seven newest copies stay, then the newest of each week among the older ones until
// four weeks are filled. The seven count copies, not days: in the case with gaps they reach back
// from 2026-12-19 to 2026-11-02.
TEST(AutoBackup, RotationKeepsSevenDailyAndFourWeeklyCopies)
{
    // Consecutive days from `first` to `last`, newest last.
    auto const days_between = [](std::string_view first, std::string_view last) {
        Names names;
        // Stepping in sys_days carries over the ends of months, and `last` itself is included.
        for (sys_days day { date_of(first) }; day <= sys_days { date_of(last) }; day += days { 1 })
            names.push_back(commands::backup_file_name(year_month_day { day }));
        return names;
    };
    struct Case {
        char const* what;
        Names present;
        Names kept;
    };
    // 2026-12-19 is a Saturday; weeks run Monday to Sunday.
    for (auto const& c : std::initializer_list<Case> {
             { "a week or less: all kept", days_between("2026-12-13", "2026-12-19"),
                 days_between("2026-12-13", "2026-12-19") },
             { "forty days in a row: seven days, then the newest of each of four weeks",
                 days_between("2026-11-10", "2026-12-19"),
                 [&] {
                     // Of the forty copies eleven stay: 13 to 19 December as daily ones and four
                     // weekly ones. 6 December, 29 November and 22 November are Sundays, each the
                     // last day of its week.
                     Names kept = days_between("2026-12-13", "2026-12-19");
                     // Sat 12 closes what is left of the week of Mon 7 (Sun 13 is a daily copy).
                     for (auto const* date : { "2026-12-12", "2026-12-06", "2026-11-29", "2026-11-22" })
                         kept.push_back(name_of(date));
                     return kept;
                 }() },
             { "gaps: each of the older ones is its own week's copy until four weeks are kept",
                 { name_of("2026-12-19"), name_of("2026-12-18"), name_of("2026-12-10"), name_of("2026-12-09"),
                     name_of("2026-12-01"), name_of("2026-11-20"), name_of("2026-11-02"), name_of("2026-10-30"),
                     name_of("2026-10-29"), name_of("2026-10-01"), name_of("2026-09-01"), name_of("2025-12-31") },
                 { name_of("2026-12-19"), name_of("2026-12-18"), name_of("2026-12-10"), name_of("2026-12-09"),
                     name_of("2026-12-01"), name_of("2026-11-20"), name_of("2026-11-02"),
                     // Fri 30 Oct is its week's newest; Thu 29 is the same week's older copy.
                     name_of("2026-10-30"), name_of("2026-10-01"), name_of("2026-09-01"), name_of("2025-12-31") } },
             { "the same week twice among the older ones keeps its newest",
                 [&] {
                     Names names = days_between("2026-12-13", "2026-12-19");
                     // Monday 30 November to Sunday 6 December is one week, so the copies of the
                     // 30th and the 1st give way to the 3rd. Sunday the 29th closes the week
                     // before and stays as that week's copy.
                     for (auto const* date : { "2026-12-01", "2026-12-03", "2026-11-30", "2026-11-29" })
                         names.push_back(name_of(date));
                     return names;
                 }(),
                 [&] {
                     Names kept = days_between("2026-12-13", "2026-12-19");
                     kept.push_back(name_of("2026-12-03"));
                     kept.push_back(name_of("2026-11-29"));
                     return kept;
                 }() },
             { "files that are not ours are never removed",
                 [&] {
                     Names names = days_between("2026-11-01", "2026-12-19");
                     names.push_back("notes.txt");
                     names.push_back("quorvel-backup-old.json");
                     // Rotation leaves a temporary file alone even with a backup's name inside it.
                     // Clearing such leftovers is a separate part of run_automatic_backup, which
                     // WritesTodaysBackupOnceADayAndRotates covers.
                     names.push_back(".quorvel-backup-2026-12-19.json.0badf00d.tmp");
                     return names;
                 }(),
                 [&] {
                     Names kept = days_between("2026-12-13", "2026-12-19");
                     for (auto const* date : { "2026-12-12", "2026-12-06", "2026-11-29", "2026-11-22" })
                         kept.push_back(name_of(date));
                     kept.push_back("notes.txt");
                     kept.push_back("quorvel-backup-old.json");
                     kept.push_back(".quorvel-backup-2026-12-19.json.0badf00d.tmp");
                     return kept;
                 }() },
         }) {
        Names const removed = commands::backups_to_remove(c.present);
        Names kept;
        for (auto const& name : c.present) {
            if (std::find(removed.begin(), removed.end(), name) == removed.end())
                kept.push_back(name);
        }
        Names expected = c.kept;
        // Only the set of names matters: the cases list weekly copies after daily ones, and the
        // one with gaps starts with the newest.
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << c.what;
    }
}

// A backup is due once 24 full hours have passed since the last one. With now at 2026-12-19 12:00
// UTC, 12:00:01 the day before is one second short and 12:00:00 is enough. A missing or unreadable
// time counts as due, and so does one in the future, which would otherwise hold backups off until
// the clock caught up.
TEST(AutoBackup, DueOnceADay)
{
    auto const now = sys_seconds { sys_days { date_of("2026-12-19") } } + hours { 12 };
    struct Case {
        std::optional<std::string> last;
        bool due;
    };
    for (auto const& c : std::initializer_list<Case> {
             { std::nullopt, true }, { "not a time", true }, { "2026-12-18T12:00:01+00:00", false },
             { "2026-12-19T11:59:00Z", false }, { "2026-12-18T12:00:00+00:00", true },
             { "2026-12-18T13:00:00+01:00", true }, // the same moment in another offset
             { "2026-01-01T00:00:00+00:00", true }, { "2027-01-01T00:00:00+00:00", true }, // the clock was put back
         })
        EXPECT_EQ(commands::backup_due(c.last, now), c.due) << c.last.value_or("(none)");
}

// Runs a whole backup over a folder with 48 older copies and checks the new file, the stored time,
// the rotation and the sweep of leftovers together, then moves the clock on to see when the next
// one is made.
TEST(AutoBackup, WritesTodaysBackupOnceADayAndRotates)
{
    TempDb file;
    AppState const state { file.path() };
    fs::path const folder = path_from_utf8(commands::backups_folder(state));
    {
        auto db = file.connect();
        // The dash in the title is not ASCII, so the comparison further down also shows that the
        // text survives the way through the file.
        ASSERT_TRUE(db::insert_item(db, titled("Taxes — the letter")));
        ASSERT_TRUE(db::write_setting(db, std::string(commands::LAST_BACKUP_AT), "2026-11-01T08:00:00+00:00"));
    }
    // Older copies from earlier runs, and a file of the user's.
    fs::create_directories(folder);
    // Stops at 18 December, so that today's copy can only come from the run below. The content is
    // a bare pair of braces because rotation goes by the names alone.
    for (sys_days day { date_of("2026-11-01") }; day < sys_days { date_of("2026-12-19") }; day += days { 1 })
        quorvel::testing::write_file(folder / commands::backup_file_name(year_month_day { day }), "{}");
    quorvel::testing::write_file(folder / "keep me.txt", "mine");
    // What a write cut short by the program's end leaves, and a file that only looks like one.
    quorvel::testing::write_file(folder / ".quorvel-backup-2026-11-30.json.0badf00d.tmp", "{\"version\": ");
    quorvel::testing::write_file(folder / ".quorvel-backup-2026-11-30.json.mine.tmp", "mine");

    auto db = file.connect();
    auto const outcome = commands::run_automatic_backup(db, state, clock_on("2026-12-19"));
    ASSERT_EQ(outcome.kind, BackupOutcome::Kind::Written) << outcome.detail;
    // For a written backup the detail is the full path of the file; for a failed one it is the
    // message.
    EXPECT_EQ(outcome.detail, path_to_utf8(folder / name_of("2026-12-19")));

    auto const snapshot = commands::parse_backup(quorvel::testing::read_file(folder / name_of("2026-12-19")));
    ASSERT_TRUE(snapshot) << snapshot.error();
    // Asserted, not expected, because the next line reads the first element.
    ASSERT_EQ(snapshot->items.size(), 1u);
    EXPECT_EQ(snapshot->items[0].title, "Taxes — the letter");
    // The stored time is the clock's moment, not the real one, and it is what the next due check
    // starts from.
    EXPECT_EQ(setting(file, commands::LAST_BACKUP_AT), "2026-12-19T12:00:00+00:00");

    // The 48 older copies and the new one make 49, of which eleven stay. The two files that are
    // not backups stay as well, while the leftover ending in 0badf00d.tmp is gone.
    Names expected { ".quorvel-backup-2026-11-30.json.mine.tmp", "keep me.txt" };
    for (auto const* date : { "2026-11-22", "2026-11-29", "2026-12-06", "2026-12-12", "2026-12-13", "2026-12-14",
             "2026-12-15", "2026-12-16", "2026-12-17", "2026-12-18", "2026-12-19" })
        expected.push_back(name_of(date));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(folder), expected);

    // Not again the same day, nor the next morning; the next noon it is due.
    auto later = clock_on("2026-12-20");
    // 09:00 on the 20th is 21 hours after the last backup. The date has changed but the backup is
    // not due, since elapsed time decides and not the calendar day.
    later.now -= hours { 3 };
    EXPECT_EQ(commands::run_automatic_backup(db, state, later).kind, BackupOutcome::Kind::NotDue);
    EXPECT_EQ(commands::run_automatic_backup(db, state, clock_on("2026-12-20")).kind, BackupOutcome::Kind::Written);
    // With the 20th written, the seven daily copies are the 14th to the 20th. Sunday the 13th
    // drops to the older ones, where it is the newest of its week and pushes out Saturday the
    // 12th.
    EXPECT_TRUE(fs::exists(folder / name_of("2026-12-20")));
    EXPECT_FALSE(fs::exists(folder / name_of("2026-12-12"))) << "the week's copy is now Sun 13";
    EXPECT_TRUE(fs::exists(folder / name_of("2026-12-13")));
}

TEST(AutoBackup, AFailureLeavesNoPartialFileAndTheTimeAsItWas)
{
    TempDb file;
    AppState const state { file.path() };
    fs::path const folder = path_from_utf8(commands::backups_folder(state));
    auto db = file.connect();
    ASSERT_TRUE(db::insert_item(db, titled("One")));
    ASSERT_TRUE(db::write_setting(db, std::string(commands::LAST_BACKUP_AT), "2026-12-01T08:00:00+00:00"));
    // A neighbour of the backups folder, so the listing of the parent below shows that a failed
    // run neither removes nor adds anything there.
    quorvel::testing::write_file(folder.parent_path() / "earlier.txt", "");

    struct Case {
        char const* what;
        std::function<void()> arrange;
        char const* cause_starts;
    };
    // The order matters: the second case clears away the folder that the first one made. It also
    // relies on the first failure leaving the stored time alone, because otherwise the same clock
    // would find no backup due.
    for (auto const& c : std::initializer_list<Case> {
             // The rename at the end cannot replace a folder: the text was
             // written to the temporary file first, and that must go.
             { "today's name is taken by a folder",
                 [&] { fs::create_directories(folder / name_of("2026-12-19") / "inside"); },
                 "Failed to write backup file: " },
             { "the folder's place is taken by a file",
                 [&] {
                     fs::remove_all(folder);
                     quorvel::testing::write_file(folder, "not a folder");
                 },
                 "Failed to create the backups folder: " },
         }) {
        c.arrange();
        // In the second case a file stands at the folder's path, so there is nothing to list.
        auto const before = fs::is_directory(folder) ? files_in(folder) : Names {};
        auto const outcome = commands::run_automatic_backup(db, state, clock_on("2026-12-19"));
        EXPECT_EQ(outcome.kind, BackupOutcome::Kind::Failed) << c.what;
        EXPECT_TRUE(outcome.detail.starts_with(c.cause_starts)) << c.what << ": " << outcome.detail;
        if (fs::is_directory(folder)) {
            EXPECT_EQ(files_in(folder), before) << c.what << ": nothing left behind";
            // The folder that holds today's name must not be removed to make room for the backup.
            EXPECT_TRUE(fs::is_directory(folder / name_of("2026-12-19")));
        } else {
            EXPECT_EQ(quorvel::testing::read_file(folder), "not a folder") << c.what;
        }
        // The connection opened above is still in use, so SQLite's -shm and -wal files are
        // expected beside the database. The entry "backups" is a folder in the first case and a
        // plain file in the second.
        EXPECT_EQ(files_in(folder.parent_path()),
            (Names { "backups", "earlier.txt", "quorvel.db", "quorvel.db-shm", "quorvel.db-wal" }))
            << c.what;
        // The old time stays, so the next check finds the backup due and tries again.
        EXPECT_EQ(setting(file, commands::LAST_BACKUP_AT), "2026-12-01T08:00:00+00:00") << c.what;
    }
}

namespace {

// Runs in a child process of its own: the limit must not reach other tests.
[[noreturn]] void back_up_with_files_limited_to(std::uint64_t bytes, TempDb const& file)
{
    // Set before the database is opened, so it holds for every write of this process, those of
    // SQLite included.
    quorvel::testing::limit_file_sizes(bytes);
    auto db = file.connect();
    auto const outcome = commands::run_automatic_backup(db, AppState { file.path() }, clock_on("2026-12-19"));
    // The death test matches its pattern against stderr. The brackets mark both ends of the
    // message, so extra text around it would not match.
    std::fprintf(stderr, "[%s]\n", outcome.detail.c_str());
    // Leaves at once, without exit handlers or static destructors. Code 0 tells the parent that
    // the backup came back with an outcome and did not bring the process down.
    std::_Exit(0);
}

} // namespace

// Simulates a full disk with a limit on file sizes: the backup fails part of the way through its
// text, and the copy already stored under today's name must come through untouched.
TEST(AutoBackupDeathTest, AWriteCutShortLeavesTodaysEarlierCopyAsItWas)
{
    // Not every system can limit file sizes; `why` then holds the reason shown for the skipped
    // test.
    if (auto const why = quorvel::testing::without(quorvel::testing::PosixFiles::SizeLimit))
        GTEST_SKIP() << *why;
    TempDb file;
    AppState const state { file.path() };
    fs::path const folder = path_from_utf8(commands::backups_folder(state));
    {
        auto db = file.connect();
        db::NewItem big = titled("big");
        // 512 KiB against the child's limit of 256 KiB, so the backup's text cannot fit whatever
        // else it holds.
        big.note = std::string(512 * 1024, 'x');
        ASSERT_TRUE(db::insert_item(db, big));
        ASSERT_TRUE(db::write_setting(db, std::string(commands::LAST_BACKUP_AT), "2026-12-18T08:00:00+00:00"));
        // Moves the write-ahead log into the database file and empties it, so the child does not
        // have half a megabyte of log to write back under its own limit.
        ASSERT_TRUE(db.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    fs::create_directories(folder);
    quorvel::testing::write_file(folder / name_of("2026-12-19"), "this morning's copy");

    // Room for the database's companion files, but the half-megabyte note
    // runs out of it in the middle of the backup.
    EXPECT_EXIT(back_up_with_files_limited_to(256 * 1024, file), ::testing::ExitedWithCode(0),
        "\\[Failed to write backup file: File too large\\]");

    EXPECT_EQ(quorvel::testing::read_file(folder / name_of("2026-12-19")), "this morning's copy");
    // Today's copy is the one entry, so the half-written temporary file has been removed too.
    EXPECT_EQ(files_in(folder), Names { name_of("2026-12-19") });
    EXPECT_EQ(setting(file, commands::LAST_BACKUP_AT), "2026-12-18T08:00:00+00:00");
}

// Follows one failure through repeats, a restart, a success and a new failure. The notification is
// shown when backups start to fail and not again until one succeeds, whereas the error stream gets
// a line each time.
TEST(AutoBackup, AFailureIsToldOnceUntilABackupSucceeds)
{
    TempDb file;
    AppState const state { file.path() };
    fs::path const folder = path_from_utf8(commands::backups_folder(state));
    RecordingNotifier notifier;
    RecordingEvents events;
    std::ostringstream errors;

    // A plain file at the folder's path makes every attempt fail while the folder is being
    // created.
    quorvel::testing::write_file(folder, "in the way");
    for (auto const* date : { "2026-12-19", "2026-12-20", "2026-12-21" })
        EXPECT_EQ(commands::check_automatic_backup(state, notifier, events, errors, clock_on(date)).kind,
            BackupOutcome::Kind::Failed);
    // A restart remembers that the user was told.
    file.restart();
    // The fourth failure. It stays silent only because the earlier one is recorded in the
    // database, as nothing in memory is passed from check to check.
    EXPECT_EQ(commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-22")).kind,
        BackupOutcome::Kind::Failed);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Quorvel — Automatic backup failed");
    EXPECT_TRUE(notifier.shown[0].second.starts_with("Failed to create the backups folder: "))
        << notifier.shown[0].second;
    EXPECT_EQ(std::ranges::count(errors.str(), '\n'), 4) << "a line for every failure: " << errors.str();
    // The event tells of a change in the list of backups, and a failed run makes none.
    EXPECT_TRUE(events.names.empty());

    fs::remove(folder);
    EXPECT_EQ(commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-23")).kind,
        BackupOutcome::Kind::Written);
    EXPECT_EQ(events.names, Names { "backups-changed" });
    // The success clears the stored failure, and with it the mark that kept later notifications
    // back.
    EXPECT_EQ(setting(file, commands::BACKUP_FAILED), "");

    // Failing again after a success is news again.
    fs::create_directories(folder / name_of("2026-12-24"));
    // Both calls use the same moment, and both find the backup due because the failed first one
    // does not move the stored time on from the 23rd. Only the first of them may notify.
    commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-24"));
    commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-24"));
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_TRUE(notifier.shown[1].second.starts_with("Failed to write backup file: ")) << notifier.shown[1].second;

    // A failure with another cause is not news either, but Settings shows the latest.
    fs::remove_all(folder);
    quorvel::testing::write_file(folder, "in the way again");
    commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-25"));
    EXPECT_EQ(notifier.shown.size(), 2u);
    // The stored text now names the folder and no longer the file, so it was replaced although no
    // notification went out.
    EXPECT_TRUE(setting(file, commands::BACKUP_FAILED)->starts_with("Failed to create the backups folder: "));
}

// Starts a due backup from inside the import's progress callback and shows that it cannot finish
// until the import has. The count of items in the written file then proves that it read the
// database after the import's commit.
TEST(AutoBackup, NeverRunsWhileAnImportDoes)
{
    TempDb file;
    AppState const state { file.path() };
    quorvel::testing::TempDir elsewhere;
    db::Snapshot incoming;
    // Enough items for the import to report progress before it is done; the test needs one such
    // report to start the backup from. Each id is different, so no two items merge.
    for (int i = 0; i < 3000; ++i) {
        db::Item item;
        item.id = "imported-" + std::to_string(i);
        item.title = "Imported " + std::to_string(i);
        item.item_type = "task";
        item.category = "do";
        item.status = "inbox";
        item.created_at = item.updated_at = "2026-12-01T08:00:00+00:00";
        incoming.items.push_back(item);
    }
    incoming.version = "1.0.0";
    incoming.exported_at = "2026-12-01T08:00:00+00:00";
    fs::path const source = elsewhere.path() / "in.json";
    quorvel::testing::write_file(source, *commands::backup_text(incoming));

    RecordingNotifier notifier;
    RecordingEvents events;
    std::ostringstream errors;
    // The future carries the outcome out of the thread and, unlike a join, can be waited on for a
    // limited time.
    std::promise<BackupOutcome> outcome;
    auto backup = outcome.get_future();
    std::thread backing_up;
    bool finished_during_import = false;
    // Half-way through the import's write, a due backup starts on a thread
    // of its own, as the schedule runs it.
    auto const progress = [&](std::size_t done, std::size_t total) {
        // A joinable thread means the backup was started by an earlier report, so it starts once.
        // The last report is passed over because the import's write may be over by then.
        if (backing_up.joinable() || done == total)
            return;
        backing_up = std::thread([&] {
            outcome.set_value(
                commands::check_automatic_backup(state, notifier, events, errors, clock_on("2026-12-19")));
        });
        // The wait has to be limited: the import stands still inside this callback, and the backup
        // is waiting for the import, so waiting for its end would block both for good.
        finished_during_import = backup.wait_for(milliseconds(300)) == std::future_status::ready;
    };
    auto const imported = commands::import_backup_file(state, path_to_utf8(source), progress);
    ASSERT_TRUE(backing_up.joinable()) << "the import reported no progress";
    // Joined before the next assertion that can leave the test, since destroying a joinable
    // std::thread ends the whole program. The thread also uses this function's locals by
    // reference.
    backing_up.join();

    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(*imported, "Restored 3000 items.");
    EXPECT_FALSE(finished_during_import) << "the backup waits for the import";
    auto const made = backup.get();
    ASSERT_EQ(made.kind, BackupOutcome::Kind::Written) << made.detail;
    // Had it run beside the import, it would hold none of the imported items
    // (the import writes in one transaction).
    auto const written = commands::parse_backup(quorvel::testing::read_file(path_from_utf8(made.detail)));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->items.size(), 3000u);
}

// Restores an automatic backup by its name and checks three limits: what was added since is kept,
// a name that is not a backup's is refused, and a damaged file changes nothing into a success.
TEST(AutoBackup, RestoresOnlyItsOwnFilesThroughTheImport)
{
    TempDb file;
    AppState const state { file.path() };
    fs::path const folder = path_from_utf8(commands::backups_folder(state));
    {
        auto db = file.connect();
        ASSERT_TRUE(db::insert_item(db, titled("Was there")));
        ASSERT_TRUE(
            commands::run_automatic_backup(db, state, clock_on("2026-12-18")).kind == BackupOutcome::Kind::Written);
        ASSERT_TRUE(db::insert_item(db, titled("Came later")));
        // Differs from the 2026-12-18 noon at which the copy was made, so a restore that brought
        // an old time back would show.
        ASSERT_TRUE(db::write_setting(db, std::string(commands::LAST_BACKUP_AT), "2026-12-19T12:00:00+00:00"));
    }
    // Today's items, then back to yesterday's copy: it merges, as an import does,
    // and this computer's record of its backups stays its own.
    auto const restored = commands::restore_backup(state, name_of("2026-12-18"));
    ASSERT_TRUE(restored) << restored.error();
    // The copy was made before "Came later" was added, so it holds one item. Merging that into the
    // two present leaves two, not three.
    EXPECT_EQ(*restored, "Restored 1 item.");
    EXPECT_EQ(setting(file, commands::LAST_BACKUP_AT), "2026-12-19T12:00:00+00:00");
    {
        auto db = file.connect();
        auto const now = db::export_snapshot(db);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->items.size(), 2u) << "the later item stays: a restore merges";
    }

    // Each name would lead out of the backups folder, the last one although it starts with a real
    // backup's name. The error is the refusal of the name and not a failed read, so none gets as
    // far as being opened.
    for (auto const& [name, expected] : std::initializer_list<std::pair<std::string, std::string>> {
             { "../quorvel.db", "No automatic backup is called \"../quorvel.db\"." },
             { "/etc/passwd", "No automatic backup is called \"/etc/passwd\"." },
             { "quorvel-backup-2026-12-18.json/../../quorvel.db",
                 "No automatic backup is called \"quorvel-backup-2026-12-18.json/../../quorvel.db\"." },
         })
        EXPECT_EQ(commands::restore_backup(state, name).error(), expected);
    // The name is well formed, so it passes the check on names and fails only when the file is
    // read.
    auto const missing = commands::restore_backup(state, name_of("2020-01-01"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Failed to read backup file: ")) << missing.error();

    // A damaged copy is refused whole, as any import's file.
    quorvel::testing::write_file(folder / name_of("2026-12-17"), "{\"version\": \"1.0.0\", \"items\": [");
    auto const damaged = commands::restore_backup(state, name_of("2026-12-17"));
    ASSERT_FALSE(damaged);
    EXPECT_TRUE(damaged.error().starts_with("Invalid backup file: ")) << damaged.error();

    // Newest first, going by the date in the name: the 17th was written last but comes second. It
    // is listed even though it is damaged, so being in the list does not mean that a copy can be
    // restored.
    auto const listed = commands::list_backups(state);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, name_of("2026-12-18"));
    EXPECT_EQ(listed[0].date, "2026-12-18");
    EXPECT_GT(listed[0].size, 100u);
    EXPECT_EQ(listed[1].name, name_of("2026-12-17"));
}
