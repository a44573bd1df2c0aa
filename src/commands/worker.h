#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/json.h"
#include "base/result.h"
#include "commands/app_state.h"
#include "commands/commands.h"
#include "db/connection.h"
#include "shell/services.h"

// The pages' commands, run one after another on a thread of their own with a
// connection kept for the life of the thread, so that the desktop's main
// thread never waits for the database.
namespace quorvel::commands {

// Hands a piece of work to the desktop's main thread, to run there after
// what was handed over before it. Callable from any thread.
using MainThreadPost = std::function<void(std::move_only_function<void()>)>;
// Receives one command's answer: JSON text, or the rejection's text.
using CommandDone = std::move_only_function<void(Result<std::string>)>;
// Work for the worker's thread, with the commands' context (its kept
// connection); what it answers is then run on the main thread.
using WorkerTask = std::move_only_function<std::move_only_function<void()>(CommandContext const&)>;

class CommandWorker {
public:
    // `services` belong to the desktop: the worker calls them on the main
    // thread through `post` and waits for their answer, as the commands
    // always did. `events` is where long commands report their progress.
    CommandWorker(AppState const&, shell::Services services, shell::EventSink& events, MainThreadPost post);
    // Lets the command that is running finish; the ones still queued are
    // dropped unanswered.
    ~CommandWorker();
    CommandWorker(CommandWorker const&) = delete;
    CommandWorker& operator=(CommandWorker const&) = delete;

    // Queues a command. `done` is called on the main thread, and the answers
    // come back in the order the commands were submitted.
    void submit(std::string name, Json args, CommandDone done);
    // Queues other work on the database, in the same queue as the commands.
    void submit(WorkerTask task);

private:
    struct MainThreadServices;

    void serve();

    AppState const& m_state;
    MainThreadPost m_post;
    std::unique_ptr<MainThreadServices> m_services;
    shell::EventSink& m_events;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<WorkerTask> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvel::commands
