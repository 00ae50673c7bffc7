#include "core/Background.h"

#include <QSemaphore>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

namespace quorvane {

namespace {

constexpr int kBackgroundNice = 10;
// Jobs that wait on a printer or a slow disk should not hold up the others.
constexpr int kBackgroundThreads = 8;

} // namespace

QThreadPool &backgroundPool()
{
    // Never destroyed: work still running when the program ends is abandoned, not
    // waited for.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("background"));
        threads->setMaxThreadCount(std::max(kBackgroundThreads, QThread::idealThreadCount()));
        return threads;
    }();
    return *pool;
}

void enterBackground()
{
    // The GUI thread comes first for the processor: on Linux each thread has a nice
    // value of its own. Counted from the program's, so that a program started at a
    // higher or lower priority keeps the same order among its threads.
    static const int niceness = std::min(getpriority(PRIO_PROCESS, id_t(getpid())) + kBackgroundNice, 19);
    setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
}

void runSplit(const std::function<void()> &here, const std::function<void()> &there)
{
    struct Shared {
        const std::function<void()> *there;
        std::atomic<bool> taken{false};
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    shared->there = &there;
    backgroundPool().start([shared] {
        if (shared->taken.exchange(true))
            return;
        enterBackground();
        (*shared->there)();
        shared->done.release();
    });
    here();
    if (!shared->taken.exchange(true))
        there();
    else
        shared->done.acquire();
}

} // namespace quorvane
