// A program killed at any moment loses nothing it acknowledged and never
// damages its database: a child process makes adds, updates, setting saves
// and imports through the command table, reporting each acknowledged write
// on a pipe, until it is killed with SIGKILL at a random moment.
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "commands/backup.h"
#include "commands/commands.h"
#include "db/schema.h"
#include "db/store.h"
#include "support/fake_shell.h"
#include "support/fixtures.h"
#include "support/system.h"
#include "support/temp_db.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Each run gets a fresh database, a fresh folder and one killed child, so nothing carries over
// from one run to the next.
constexpr int RUNS = 20;
// The row count of each import round found after the kill is compared with this, so an import cut
// short would show as a count from 1 to 299.
constexpr std::size_t IMPORT_SIZE = 300;

// The round is kept in both the id and the title: round 7, index 12 gives "import-7-12" and
// "import 7". The parent filters on the id prefix and groups by the title, so a change to either
// form must be made in its query too.
db::Item import_item(int round, std::size_t index)
{
    db::Item item;
    item.id = "import-" + std::to_string(round) + "-" + std::to_string(index);
    item.title = "import " + std::to_string(round);
    item.note = "restored in round " + std::to_string(round);
    item.item_type = "note";
    item.category = "read";
    item.status = "inbox";
    item.created_at = item.updated_at = "2024-06-01T09:00:00+00:00";
    return item;
}

// The child: writes until it is killed, acknowledging each write once the
// command has answered success. "add ID SEQ", "update ID SEQ", "setting
// KEY SEQ", "import ROUND".
[[noreturn]] void write_until_killed(
    std::string const& db_path, fs::path const& folder, quorvel::testing::Report const& report, unsigned seed)
{
    std::mt19937 random(seed);
    AppState const state { db_path };
    quorvel::testing::FakeDialogs dialogs;
    quorvel::testing::FakeOpener opener;
    quorvel::testing::FakeSignInLaunch sign_in;
    quorvel::testing::FakeShortcut shortcut;
    commands::CommandContext const context { state, { dialogs, opener, sign_in, shortcut } };
    std::vector<std::string> ids;
    // seq only grows and is written as the value itself, so a larger number found later means a
    // later write. The parent's "at least" checks rest on this.
    for (int seq = 1;; ++seq) {
        // Of the twelve picks, 0 imports, 1 to 3 save a setting, 4 to 7 add and 8 to 11 update.
        // While no id is known, 8 to 11 add as well, because an update needs an item to name.
        auto const pick = random() % 12;
        if (pick == 0) {
            std::vector<db::Item> items;
            for (std::size_t i = 0; i < IMPORT_SIZE; ++i)
                items.push_back(import_item(seq, i));
            auto const path = folder / ("backup-" + std::to_string(seq) + ".json");
            quorvel::testing::write_file(path, *commands::backup_text({ items, {}, "1.0.0", "2024-06-01T09:00:00+00:00" }));
            // The command is given no path in its arguments; it gets one from the dialog, so the
            // answer must be set before the dispatch.
            dialogs.answer = path.string();
            // The report follows the command's success. A kill between the two leaves a write that
            // is stored but not acknowledged, which the parent accepts; reporting first could
            // promise a write that never happened.
            if (commands::dispatch(context, "import_backup", Json::object()))
                report("import " + std::to_string(seq));
        } else if (pick <= 3) {
            // With just four keys the same setting is soon overwritten, so the check is about the
            // latest value and not merely about a row being there.
            auto const key = "crash_" + std::to_string(random() % 4);
            Json const args { { "key", key }, { "value", std::to_string(seq) } };
            if (commands::dispatch(context, "save_setting", args))
                report("setting " + key + " " + std::to_string(seq));
        } else if (pick <= 7 || ids.empty()) {
            Json const args { { "item", { { "title", std::to_string(seq) }, { "item_type", "task" }, { "category", "do" } } } };
            auto const added = commands::dispatch(context, "add_item", args);
            if (added) {
                // The id is known only from the command's answer, and it is what later updates and
                // the parent's lookup use.
                auto const id = Json::parse(added->text()).at("id").get<std::string>();
                ids.push_back(id);
                report("add " + id + " " + std::to_string(seq));
            }
        } else {
            auto const& id = ids[random() % ids.size()];
            Json const args { { "update", { { "id", id }, { "title", std::to_string(seq) } } } };
            if (commands::dispatch(context, "update_item_cmd", args))
                report("update " + id + " " + std::to_string(seq));
        }
    }
}

// What the parent holds the database to. An update replaces the number its add left, so each map
// keeps one number per id or key.
struct Acknowledged {
    std::map<std::string, int> items; // id: the latest acknowledged title
    std::map<std::string, int> settings; // key: the latest acknowledged value
    std::set<int> imports; // rounds
    // Counts every report, also repeated writes to one id or key, so it can be larger than the
    // three collections together.
    int writes = 0;
};

// Reads the reports in the order they were sent, so the last one for a name wins: "add a 4" and
// then "update a 9" leave items["a"] at 9, with writes at 2.
Acknowledged read_acknowledgements(std::string const& text)
{
    Acknowledged acknowledged;
    std::istringstream lines(text);
    for (std::string kind; lines >> kind;) {
        ++acknowledged.writes;
        // An import report has two words and the others three, so it has to be finished here
        // before a name is read.
        if (kind == "import") {
            int round = 0;
            lines >> round;
            acknowledged.imports.insert(round);
            continue;
        }
        std::string name;
        int seq = 0;
        lines >> name >> seq;
        (kind == "setting" ? acknowledged.settings : acknowledged.items)[name] = seq;
    }
    return acknowledged;
}

// Gives the first column of the first row. A query without a row gives "(no row)", which is no
// number, so a caller that passes it to std::stoi gets an exception and the test fails.
std::string single_text(db::Connection& db, std::string const& sql)
{
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement) << sql;
    if (!statement || !statement->step().value_or(false))
        return "(no row)";
    return statement->text(0);
}

} // namespace

TEST(CrashSafety, AKilledProgramKeepsEveryAcknowledgedWriteAndAnIntactDatabase)
{
    std::random_device entropy;
    unsigned const seed = entropy();
    // Printed with any failure inside this scope, as the seed is different each time the test is
    // run.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int acknowledged_writes = 0;
    int acknowledged_imports = 0;

    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        quorvel::testing::TempDb file;
        quorvel::testing::TempDir folder;
        // The kill comes 100 to 999 milliseconds after the start, as random() % 900 gives 0 to
        // 899.
        auto const reports = quorvel::testing::run_and_kill(std::chrono::milliseconds(100 + random() % 900),
            [&, seed = static_cast<unsigned>(random())](quorvel::testing::Report const& report) {
                write_until_killed(file.path(), folder.path(), report, seed);
            });
        if (!reports)
            GTEST_SKIP() << "this system cannot start a child process and kill it with SIGKILL";
        auto const acknowledged = read_acknowledgements(*reports);
        acknowledged_writes += acknowledged.writes;
        acknowledged_imports += static_cast<int>(acknowledged.imports.size());

        // As the next start finds the file, before start-up touches it.
        {
            // The connection lives in this block alone, so it is gone before file.restart() opens
            // the same database below.
            auto opened = db::Connection::open(file.path());
            ASSERT_TRUE(opened) << opened.error();
            auto& db = *opened;
            EXPECT_EQ(single_text(db, "PRAGMA integrity_check"), "ok");
            // This is an FTS5 command and adds no row. The rank of 1 asks it to compare the index
            // with the content table too, and a mismatch comes back as an error of the statement.
            auto const index = db.exec("INSERT INTO items_fts(items_fts, rank) VALUES('integrity-check', 1)");
            EXPECT_TRUE(index) << index.error();

            for (auto const& [id, seq] : acknowledged.items) {
                auto const item = db::fetch_item(db, id);
                // This must stop the test, because the next check reads through the item.
                ASSERT_TRUE(item) << id << " was acknowledged and is gone";
                // A later write may have landed before its acknowledgement did.
                EXPECT_GE(std::stoi(item->title), seq) << id;
            }
            for (auto const& [key, seq] : acknowledged.settings)
                EXPECT_GE(std::stoi(single_text(db, "SELECT value FROM settings WHERE key = '" + key + "'")), seq) << key;

            // Every import is whole or absent; an acknowledged one is whole.
            auto rounds = db.prepare("SELECT title, COUNT(*) FROM items WHERE id LIKE 'import-%' GROUP BY title");
            // A round that was never acknowledged may still be here if the kill came before its
            // report, but then it must have all 300 rows like the others.
            ASSERT_TRUE(rounds);
            std::set<int> present;
            while (rounds->step().value_or(false)) {
                EXPECT_EQ(rounds->integer(1), static_cast<std::int64_t>(IMPORT_SIZE)) << rounds->text(0);
                // Drops the seven characters of "import ", so "import 12" becomes round 12.
                present.insert(std::stoi(rounds->text(0).substr(std::string("import ").size())));
            }
            for (int round : acknowledged.imports)
                EXPECT_TRUE(present.contains(round)) << "import " << round;
        }
        // And start-up takes it as it is.
        EXPECT_NO_THROW(file.restart());
    }
    // The runs must have written something for the checks to mean anything.
    EXPECT_GT(acknowledged_writes, RUNS);
    // An import is one pick in twelve, so a single run may well have none; one is asked for over
    // all the runs together.
    EXPECT_GT(acknowledged_imports, 0);
    std::printf("crash safety: %d runs, %d acknowledged writes (%d imports) checked\n", RUNS, acknowledged_writes,
        acknowledged_imports);
}
