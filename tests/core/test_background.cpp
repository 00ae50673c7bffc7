#include "core/Background.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>

#include "TestMain.h"

namespace test_background {

using namespace quorvane;

class TestBackground : public QObject {
    Q_OBJECT
private slots:
    // Split work never waits for a free background thread: with every one of them
    // held, both halves still run, here.
    void splitWorkRunsWhileEveryThreadIsHeld()
    {
        const int threads = backgroundPool().maxThreadCount();
        QSemaphore started;
        QSemaphore release;
        for (int i = 0; i < threads; ++i) {
            backgroundPool().start([&] {
                started.release();
                release.acquire();
            });
        }
        started.acquire(threads);
        QThread *here = QThread::currentThread();
        QThread *firstOn = nullptr;
        QThread *secondOn = nullptr;
        runSplit([&] { firstOn = QThread::currentThread(); }, [&] { secondOn = QThread::currentThread(); });
        QCOMPARE(firstOn, here);
        QCOMPARE(secondOn, here);
        release.release(threads);
        QVERIFY(backgroundPool().waitForDone(-1));

        secondOn = nullptr;
        runSplit([] {}, [&] { secondOn = QThread::currentThread(); });
        QVERIFY(secondOn != nullptr);
    }

    // The result comes back on the loop of the thread that awaits it, never from
    // inside the call that started the work.
    void resultsArriveThroughTheEventLoop()
    {
        std::atomic<QThread *> ranOn = nullptr;
        QFuture<int> future = runInThread([&] {
            ranOn = QThread::currentThread();
            return 42;
        });
        // Waited for without running the loop, which alone may finish the future.
        while (ranOn.load() == nullptr)
            QThread::yieldCurrentThread();
        QVERIFY(ranOn.load() != QThread::currentThread());
        QVERIFY(!future.isFinished());
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }));
        QCOMPARE(future.result(), 42);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestBackground)

} // namespace test_background

#include "test_background.moc"
