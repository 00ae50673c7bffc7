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

struct BackgroundJob::Shared {
    std::function<void()> work;
    std::atomic<bool> taken{false};
    QSemaphore done;
};

BackgroundJob::BackgroundJob(std::function<void()> work) : m_shared(std::make_shared<Shared>())
{
    m_shared->work = std::move(work);
    backgroundPool().start([shared = m_shared] {
        if (shared->taken.exchange(true))
            return;
        enterBackground();
        shared->work();
        shared->done.release();
    });
}

void BackgroundJob::wait()
{
    if (std::exchange(m_waited, true))
        return;
    if (!m_shared->taken.exchange(true))
        m_shared->work();
    else
        m_shared->done.acquire();
}

void runSplit(const std::function<void()> &here, const std::function<void()> &there)
{
    BackgroundJob job([&there] { there(); });
    here();
    job.wait();
}

} // namespace quorvane
