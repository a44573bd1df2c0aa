/*
 * Runs queued commands one after another on a single thread and sends their answers to the main
 * thread. A submitted command becomes a task that dispatches it and returns a closure holding the
 * answer; serve() takes tasks from the front of the queue and posts those closures. Calls to the
 * desktop go the other way round: the MainThread wrappers post the call and block the worker until
 * the main thread has run it. m_mutex guards the queue and the stop flag, the state shared between
 * submitters and the worker.
 */
#include "commands/worker.h"

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "commands/commands.h"

namespace quorvel::commands {

namespace {

// Runs `call` on the main thread and waits for its answer. Should the main
// thread drop the work unrun (its loop has ended), the wait ends in an
// exception, which the command table turns into the command's rejection.
template <typename Call> auto on_main_thread(MainThreadPost const& post, Call&& call) -> std::invoke_result_t<Call&>
{
    using Answer = std::invoke_result_t<Call&>;
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    // `call` is captured by reference, which holds because this frame stays blocked in
    // answer.get() until the closure has run it and set the promise.
    post([promise, &call]() mutable {
        // A void result cannot be passed to set_value(), so the call runs first and the empty
        // set_value() only reports that it is done.
        if constexpr (std::is_void_v<Answer>) {
            call();
            promise->set_value();
        } else {
            promise->set_value(call());
        }
    });
    return answer.get();
}

// Keeps references only, so both the desktop's dialogs and the posting function must outlive it;
// the three wrappers below follow the same rule.
class MainThreadDialogs final : public shell::Dialogs {
public:
    MainThreadDialogs(shell::Dialogs& target, MainThreadPost const& post)
        : m_target(target)
        , m_post(post)
    {
    }

    std::optional<std::string> open_file(
        std::string const& title, std::optional<shell::FileFilter> const& filter) override
    {
        return on_main_thread(m_post, [&] { return m_target.open_file(title, filter); });
    }

    std::optional<std::string> choose_folder(std::string const& title) override
    {
        return on_main_thread(m_post, [&] { return m_target.choose_folder(title); });
    }

    std::optional<std::string> save_file(
        std::string const& title, std::string const& proposed_name, shell::FileFilter const& filter) override
    {
        return on_main_thread(m_post, [&] { return m_target.save_file(title, proposed_name, filter); });
    }

private:
    shell::Dialogs& m_target;
    MainThreadPost const& m_post;
};

class MainThreadOpener final : public shell::Opener {
public:
    MainThreadOpener(shell::Opener& target, MainThreadPost const& post)
        : m_target(target)
        , m_post(post)
    {
    }

    Result<void> open_path(std::string const& path) override
    {
        return on_main_thread(m_post, [&] { return m_target.open_path(path); });
    }

    Result<void> open_url(std::string const& url) override
    {
        return on_main_thread(m_post, [&] { return m_target.open_url(url); });
    }

private:
    shell::Opener& m_target;
    MainThreadPost const& m_post;
};

class MainThreadSignIn final : public shell::SignInLaunch {
public:
    MainThreadSignIn(shell::SignInLaunch& target, MainThreadPost const& post)
        : m_target(target)
        , m_post(post)
    {
    }

    Result<void> set_enabled(bool enabled) override
    {
        return on_main_thread(m_post, [&] { return m_target.set_enabled(enabled); });
    }

    Result<bool> is_enabled() override
    {
        return on_main_thread(m_post, [&] { return m_target.is_enabled(); });
    }

private:
    shell::SignInLaunch& m_target;
    MainThreadPost const& m_post;
};

class MainThreadShortcut final : public shell::ShortcutControl {
public:
    MainThreadShortcut(shell::ShortcutControl& target, MainThreadPost const& post)
        : m_target(target)
        , m_post(post)
    {
    }

    void set_enabled(bool enabled) override
    {
        on_main_thread(m_post, [&] { m_target.set_enabled(enabled); });
    }

private:
    shell::ShortcutControl& m_target;
    MainThreadPost const& m_post;
};

} // namespace

// The desktop's services as the commands see them on the worker: every call
// carried out on the main thread, which owns the desktop.
struct CommandWorker::MainThreadServices {
    MainThreadServices(shell::Services const& desktop, MainThreadPost const& post)
        : dialogs(desktop.dialogs, post)
        , opener(desktop.opener, post)
        , sign_in(desktop.sign_in, post)
        , shortcut(desktop.shortcut, post)
    {
    }

    // The answer refers to the wrappers in this struct, not to the desktop's own services, and so
    // is good only while the struct lives.
    shell::Services services() { return { dialogs, opener, sign_in, shortcut }; }

    MainThreadDialogs dialogs;
    MainThreadOpener opener;
    MainThreadSignIn sign_in;
    MainThreadShortcut shortcut;
};

// Members are initialised in the order of their declaration, and that order matters: m_post comes
// before m_services, whose wrappers keep references to it, and m_thread comes last because serve()
// uses the other members at once.
CommandWorker::CommandWorker(
    AppState const& state, shell::Services services, shell::EventSink& events, MainThreadPost post)
    : m_state(state)
    , m_post(std::move(post))
    , m_services(std::make_unique<MainThreadServices>(services, m_post))
    , m_events(events)
    , m_thread([this] { serve(); })
{
}

CommandWorker::~CommandWorker()
{
    {
        // The flag is set under the mutex so that the worker cannot test it, find it false and
        // then miss the wake-up before it sleeps.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CommandWorker::submit(std::string name, Json args, CommandDone done)
{
    // The closure owns the name and the arguments because dispatch() only borrows them, long after
    // submit() has returned. `done` moves on into the second closure, so the worker carries it but
    // never calls it.
    submit([name = std::move(name), args = std::move(args), done = std::move(done)](
               CommandContext const& context) mutable -> std::move_only_function<void()> {
        auto answer = dispatch(context, name, args);
        Result<std::string> text = answer ? Result<std::string>(std::move(*answer).take_text())
                                          : Result<std::string>(failure(answer.error()));
        return [done = std::move(done), text = std::move(text)]() mutable { done(std::move(text)); };
    });
}

void CommandWorker::submit(WorkerTask task)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CommandWorker::serve()
{
    // The connection belongs to this thread alone, from its first command to
    // the end.
    db::KeptConnection connection(m_state.db_path);
    // The connection is only a holder so far: the database is opened by the first get(), on this
    // thread.
    CommandContext const context { m_state, m_services->services(), &connection, &m_events };
    while (true) {
        WorkerTask job;
        {
            std::unique_lock lock(m_mutex);
            // The condition is tested before sleeping and after each wake-up, so a job queued
            // while the worker was busy is found without a new notification.
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping is tested before the queue: with three jobs waiting and the flag set, none
            // of the three is started.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs here with the mutex released, so submit() never waits for a command; only
        // the closure it returns goes to the main thread.
        m_post(job(context));
    }
}

} // namespace quorvel::commands
