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

#ifdef _WIN32

TEST(CrashSafety, AKilledProgramKeepsEveryAcknowledgedWriteAndAnIntactDatabase)
{
    GTEST_SKIP() << "kills a forked child with SIGKILL: a POSIX system's test";
}

#else

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/backup.h"
#include "commands/commands.h"
#include "db/schema.h"
#include "db/store.h"
#include "support/fake_shell.h"
#include "support/fixtures.h"
#include "support/temp_db.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

constexpr int RUNS = 20;
constexpr std::size_t IMPORT_SIZE = 300;

void report(int pipe, std::string const& line)
{
    // One write of less than PIPE_BUF arrives whole or not at all.
    auto const text = line + "\n";
    if (::write(pipe, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(3);
}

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
[[noreturn]] void write_until_killed(std::string const& db_path, fs::path const& folder, int pipe, unsigned seed)
{
    std::mt19937 random(seed);
    AppState const state { db_path };
    quorvel::testing::FakeDialogs dialogs;
    quorvel::testing::FakeOpener opener;
    quorvel::testing::FakeSignInLaunch sign_in;
    quorvel::testing::FakeShortcut shortcut;
    commands::CommandContext const context { state, { dialogs, opener, sign_in, shortcut } };
    std::vector<std::string> ids;
    for (int seq = 1;; ++seq) {
        auto const pick = random() % 12;
        if (pick == 0) {
            std::vector<db::Item> items;
            for (std::size_t i = 0; i < IMPORT_SIZE; ++i)
                items.push_back(import_item(seq, i));
            auto const path = folder / ("backup-" + std::to_string(seq) + ".json");
            quorvel::testing::write_file(path, *commands::backup_text({ items, {}, "1.0.0", "2024-06-01T09:00:00+00:00" }));
            dialogs.answer = path.string();
            if (commands::dispatch(context, "import_backup", Json::object()))
                report(pipe, "import " + std::to_string(seq));
        } else if (pick <= 3) {
            auto const key = "crash_" + std::to_string(random() % 4);
            Json const args { { "key", key }, { "value", std::to_string(seq) } };
            if (commands::dispatch(context, "save_setting", args))
                report(pipe, "setting " + key + " " + std::to_string(seq));
        } else if (pick <= 7 || ids.empty()) {
            Json const args { { "item", { { "title", std::to_string(seq) }, { "item_type", "task" }, { "category", "do" } } } };
            auto const added = commands::dispatch(context, "add_item", args);
            if (added) {
                auto const id = Json::parse(added->text()).at("id").get<std::string>();
                ids.push_back(id);
                report(pipe, "add " + id + " " + std::to_string(seq));
            }
        } else {
            auto const& id = ids[random() % ids.size()];
            Json const args { { "update", { { "id", id }, { "title", std::to_string(seq) } } } };
            if (commands::dispatch(context, "update_item_cmd", args))
                report(pipe, "update " + id + " " + std::to_string(seq));
        }
    }
}

struct Acknowledged {
    std::map<std::string, int> items; // id: the latest acknowledged title
    std::map<std::string, int> settings; // key: the latest acknowledged value
    std::set<int> imports; // rounds
    int writes = 0;
};

Acknowledged read_acknowledgements(int pipe)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    Acknowledged acknowledged;
    std::istringstream lines(text);
    for (std::string kind; lines >> kind;) {
        ++acknowledged.writes;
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
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int acknowledged_writes = 0;
    int acknowledged_imports = 0;

    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        quorvel::testing::TempDb file;
        quorvel::testing::TempDir folder;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            write_until_killed(file.path(), folder.path(), fds[1], static_cast<unsigned>(random()));
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 900));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
        auto const acknowledged = read_acknowledgements(fds[0]);
        ::close(fds[0]);
        acknowledged_writes += acknowledged.writes;
        acknowledged_imports += static_cast<int>(acknowledged.imports.size());

        // As the next start finds the file, before start-up touches it.
        {
            auto opened = db::Connection::open(file.path());
            ASSERT_TRUE(opened) << opened.error();
            auto& db = *opened;
            EXPECT_EQ(single_text(db, "PRAGMA integrity_check"), "ok");
            auto const index = db.exec("INSERT INTO items_fts(items_fts, rank) VALUES('integrity-check', 1)");
            EXPECT_TRUE(index) << index.error();

            for (auto const& [id, seq] : acknowledged.items) {
                auto const item = db::fetch_item(db, id);
                ASSERT_TRUE(item) << id << " was acknowledged and is gone";
                // A later write may have landed before its acknowledgement did.
                EXPECT_GE(std::stoi(item->title), seq) << id;
            }
            for (auto const& [key, seq] : acknowledged.settings)
                EXPECT_GE(std::stoi(single_text(db, "SELECT value FROM settings WHERE key = '" + key + "'")), seq) << key;

            // Every import is whole or absent; an acknowledged one is whole.
            auto rounds = db.prepare("SELECT title, COUNT(*) FROM items WHERE id LIKE 'import-%' GROUP BY title");
            ASSERT_TRUE(rounds);
            std::set<int> present;
            while (rounds->step().value_or(false)) {
                EXPECT_EQ(rounds->integer(1), static_cast<std::int64_t>(IMPORT_SIZE)) << rounds->text(0);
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
    EXPECT_GT(acknowledged_imports, 0);
    std::printf("crash safety: %d runs, %d acknowledged writes (%d imports) checked\n", RUNS, acknowledged_writes,
        acknowledged_imports);
}

#endif
