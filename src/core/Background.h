#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace quorvane {

inline constexpr int kBackgroundNice = 10;

// Runs `work` on a thread of its own; the future answers with its result. Work that
// reads or writes a large file goes here so that the GUI thread never waits on it.
template <typename Work>
auto runInThread(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThread *thread = QThread::create([promise, work = std::optional<Work>(std::move(work))]() mutable {
        // The GUI thread comes first for the processor: on Linux each thread has a nice
        // value of its own, and threads this one starts (a sort's helper) inherit it.
        setpriority(PRIO_PROCESS, id_t(gettid()), kBackgroundNice);
        promise->addResult((*work)());
        // What the work holds (a copy of a long list) goes here, not on the GUI thread.
        work.reset();
        // Finished from the GUI thread's loop, so an awaiting command always resumes
        // there, never inside the call that started it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [promise] { promise->finish(); },
                                  Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}

} // namespace quorvane
