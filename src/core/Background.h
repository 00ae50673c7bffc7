#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorvane {

// The one way the program runs work off the GUI thread: the threads of this pool, each
// at a lower priority than the GUI thread. Calls that can hang for ever (a lookup on a
// dead name server, a dead network mount) are the exception: they get a detached thread
// of their own, so that they hold neither a pool thread nor the program's end.
QThreadPool &backgroundPool();

// Called first thing in every background job.
void enterBackground();

// Runs `work` in the background; the future answers with its result. Work that reads or
// writes a large file goes here so that the GUI thread never waits on it.
template <typename Work>
auto runInThread(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    struct Job {
        QPromise<Result> promise;
        std::optional<Work> work;
    };
    auto job = std::make_shared<Job>();
    job->work.emplace(std::move(work));
    QFuture<Result> future = job->promise.future();
    job->promise.start();
    backgroundPool().start([job] {
        enterBackground();
        job->promise.addResult((*job->work)());
        // What the work holds (a copy of a long list) goes here, not on the GUI thread.
        job->work.reset();
        // Finished from the GUI thread's loop, so an awaiting command always resumes
        // there, never inside the call that started it.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [job] { job->promise.finish(); }, Qt::QueuedConnection);
    });
    return future;
}

// Frees `doomed` in the background: freeing a million texts takes longer than a window
// may stall.
template <typename T>
void freeInBackground(T &&doomed)
{
    auto held = std::make_shared<std::optional<std::decay_t<T>>>(std::forward<T>(doomed));
    backgroundPool().start([held] {
        enterBackground();
        held->reset();
    });
}

// Work handed to the background that its caller waits for in the end: should no
// background thread have begun it by then, the caller runs it itself, so that jobs that
// split their work never wait on each other.
class BackgroundJob {
public:
    explicit BackgroundJob(std::function<void()> work);
    ~BackgroundJob() { wait(); }
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;
    // Returns once the work is done.
    void wait();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    bool m_waited = false;
};

// Runs `here` on this thread and `there` in the background at the same time, and
// returns when both are done. When no background thread is free by the time `here` is
// done, `there` runs here too, so jobs that split their work never wait on each other.
void runSplit(const std::function<void()> &here, const std::function<void()> &there);

} // namespace quorvane
