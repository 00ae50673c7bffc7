// One running copy per program folder.
#include "platform/SingleInstance.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace test_singleinstance {

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void aLaterStartHandsOverToTheRunningCopy()
    {
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("quorvane.lock"));
        SingleInstance running(lock);
        QCOMPARE(running.claim(), SingleInstance::Outcome::Run);
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        // The later start waits for its answer; this thread must stay free to give it.
        auto later = std::async(std::launch::async, [&lock] { return SingleInstance(lock).claim(); });
        QTRY_VERIFY_WITH_TIMEOUT(later.wait_for(0s) == std::future_status::ready, 15000);
        QCOMPARE(later.get(), SingleInstance::Outcome::HandedOver);
        QCOMPARE(shown.count(), 1);
    }

    void aLockLeftByACopyThatIsGoneIsTakenOver()
    {
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("quorvane.lock"));
        // The lock of a copy that crashed: its process is gone.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QVERIFY(writeBytes(lock, QByteArray::number(pid) + "\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        SingleInstance next(lock);
        QCOMPARE(next.claim(), SingleInstance::Outcome::Run);

        // And the copy that took it over is the one a later start reaches.
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        auto later = std::async(std::launch::async, [&lock] { return SingleInstance(lock).claim(); });
        QTRY_VERIFY_WITH_TIMEOUT(later.wait_for(0s) == std::future_status::ready, 15000);
        QCOMPARE(later.get(), SingleInstance::Outcome::HandedOver);
        QCOMPARE(shown.count(), 1);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestSingleInstance)

} // namespace test_singleinstance

#include "test_singleinstance.moc"
