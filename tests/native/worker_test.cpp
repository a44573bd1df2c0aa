/*
 * Checks that a command worker runs its work on a thread of its own, in the order asked and over
 * one kept database connection, while the answers arrive on the thread that plays the desktop's
 * main one. A submitted command or task runs on the worker, which posts its answer into a locked
 * queue; run_until takes it out and runs it on the test's thread. No answer is delivered until
 * run_until is called, so the tests submit everything first and then wait for the expected count.
 */
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "commands/worker.h"
#include "support/fake_shell.h"
#include "support/temp_db.h"

using namespace quorvel;
using quorvel::testing::TempDb;

namespace {

// The desktop's main thread, played by the test's own thread: work handed
// over from the worker waits here until the test runs it.
class FakeMainThread {
public:
    // The returned callable is used from the worker's thread and holds a bare pointer to this
    // object, which therefore has to outlive the worker.
    commands::MainThreadPost poster()
    {
        return [this](std::move_only_function<void()> work) {
            {
                std::lock_guard lock(m_mutex);
                m_work.push_back(std::move(work));
            }
            // Notified once the lock is released, so that the woken thread does not at once block
            // on the mutex.
            m_wake.notify_one();
        };
    }

    // Runs what arrives until `done` holds; fails the test after a while.
    template <typename Done> void run_until(Done&& done)
    {
        // One deadline covers the whole run; it does not start again with each piece of work.
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::unique_lock lock(m_mutex);
            // The queue is looked at before sleeping, so work posted earlier is not missed, and
            // false means it was still empty at the deadline.
            if (!m_wake.wait_until(lock, give_up, [this] { return !m_work.empty(); })) {
                ADD_FAILURE() << "the worker stopped answering";
                return;
            }
            auto work = std::move(m_work.front());
            m_work.pop_front();
            // Unlocked before the work runs: otherwise the worker could not post meanwhile, and
            // work that itself posted would lock a mutex its own thread already holds.
            lock.unlock();
            work();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::move_only_function<void()>> m_work;
};

class NoEvents final : public shell::EventSink {
public:
    void broadcast(std::string const&, Json const&) override { }
};

// Dialogs that note the thread they were called on.
class ThreadNotingDialogs final : public shell::Dialogs {
public:
    std::thread::id called_on;

    std::optional<std::string> open_file(std::string const&, std::optional<shell::FileFilter> const&) override
    {
        called_on = std::this_thread::get_id();
        return "/picked/file.txt";
    }
    std::optional<std::string> choose_folder(std::string const&) override { return std::nullopt; }
    std::optional<std::string> save_file(std::string const&, std::string const&, shell::FileFilter const&) override
    {
        return std::nullopt;
    }
};

// A worker on a fresh file, with the services it hands its commands; the
// worker is the last member, so that it stops before the rest go.
class CommandWorkerTest : public ::testing::Test {
protected:
    TempDb file;
    AppState const state { file.path() };
    ThreadNotingDialogs dialogs;
    quorvel::testing::FakeOpener opener;
    quorvel::testing::FakeSignInLaunch sign_in;
    quorvel::testing::FakeShortcut shortcut;
    NoEvents events;
    FakeMainThread main;
    commands::CommandWorker worker { state, { dialogs, opener, sign_in, shortcut }, events, main.poster() };
};

struct Answered {
    std::string name;
    Result<std::string> answer;
    std::thread::id on;
};

} // namespace

TEST_F(CommandWorkerTest, AnswersOnTheMainThreadInTheOrderAskedOffOneKeptConnection)
{

    std::vector<std::pair<std::string, Json>> const asked {
        { "add_item", { { "item", { { "title", "first" } } } } },
        { "get_item", { { "id", "no-such-id" } } },
        { "pick_file", Json::object() },
        { "add_item", { { "item", { { "title", "second" } } } } },
        { "no_such_command", Json::object() },
        { "get_items", { { "view", "inbox" } } },
        { "get_view_counts", Json::object() },
    };
    std::vector<Answered> answers;
    for (auto const& [name, args] : asked) {
        // The callbacks run inside run_until on this thread, so the vector of answers needs no
        // lock. Each callback keeps its own copy of the name.
        worker.submit(name, args, [&answers, name](Result<std::string> answer) {
            answers.push_back({ name, std::move(answer), std::this_thread::get_id() });
        });
    }
    main.run_until([&] { return answers.size() == asked.size(); });
    // After a timeout the vector is too short, and stopping here keeps the indexing below in
    // range.
    ASSERT_EQ(answers.size(), asked.size());

    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(answers[i].name, asked[i].first);
        EXPECT_EQ(answers[i].on, std::this_thread::get_id()) << answers[i].name;
    }
    // The commands at index 1 and 4 fail, yet the ones after them are still carried out: an error
    // is an answer like any other and does not stop the queue.
    EXPECT_EQ(answers[1].answer.error(), "Item not found: Query returned no rows");
    EXPECT_EQ(answers[2].answer.value(), R"("/picked/file.txt")");
    EXPECT_EQ(dialogs.called_on, std::this_thread::get_id());
    EXPECT_EQ(answers[4].answer.error(), "Unknown command: no_such_command");
    auto const inbox = Json::parse(answers[5].answer.value());
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0]["title"], "second");
    EXPECT_EQ(inbox[1]["title"], "first");
    EXPECT_EQ(Json::parse(answers[6].answer.value())["inbox"], 2);

    // Each command committed on its own: another connection sees the rows
    // while the worker still holds its own open.
    auto db = file.connect();
    auto count = db.prepare("SELECT COUNT(*) FROM items");
    ASSERT_TRUE(count && count->step().value_or(false));
    EXPECT_EQ(count->integer(0), 2);
}

TEST_F(CommandWorkerTest, OtherWorkRunsInTheSameQueueOnTheKeptConnectionAndAnswersOnTheMainThread)
{

    struct Seen {
        std::int64_t items = -1;
        db::Connection* connection = nullptr;
        std::thread::id ran_on;
        std::thread::id answered_on;
    };
    // Each task writes only to its own element and the vector never grows, so the references stay
    // valid. The worker fills its part before posting, and the mutex of the queue makes it visible
    // to this thread.
    std::vector<Seen> seen(2);
    std::vector<std::string> order;
    auto task = [&](std::size_t i) {
        return [&, i](commands::CommandContext const& context) -> std::move_only_function<void()> {
            // Without a connection the element keeps its -1 and null pointer, so the checks at the
            // end fail rather than the task.
            auto db = context.connection->get();
            seen[i].ran_on = std::this_thread::get_id();
            if (db) {
                seen[i].connection = *db;
                auto count = (*db)->prepare("SELECT COUNT(*) FROM items");
                if (count && count->step().value_or(false))
                    seen[i].items = count->integer(0);
            }
            return [&, i] {
                seen[i].answered_on = std::this_thread::get_id();
                order.push_back("task " + std::to_string(i));
            };
        };
    };
    auto command = [&](std::string name, Json args) {
        worker.submit(name, std::move(args), [&order, name](Result<std::string>) { order.push_back(name); });
    };
    command("add_item", { { "item", { { "title", "before" } } } });
    worker.submit(task(0));
    command("add_item", { { "item", { { "title", "after" } } } });
    worker.submit(task(1));
    main.run_until([&] { return order.size() == 4; });

    EXPECT_EQ(order, (std::vector<std::string> { "add_item", "task 0", "add_item", "task 1" }));
    // The queue runs add, task 0, add, task 1, so the counts are 1 and then 2; a task that
    // overtook a command would see another number.
    EXPECT_EQ(seen[0].items, 1) << "the task sees what the command before it wrote";
    EXPECT_EQ(seen[1].items, 2);
    ASSERT_NE(seen[0].connection, nullptr);
    EXPECT_EQ(seen[0].connection, seen[1].connection) << "one connection, kept";
    EXPECT_NE(seen[0].ran_on, std::this_thread::get_id());
    EXPECT_EQ(seen[0].ran_on, seen[1].ran_on);
    EXPECT_EQ(seen[0].answered_on, std::this_thread::get_id());
    EXPECT_EQ(seen[1].answered_on, std::this_thread::get_id());
}
