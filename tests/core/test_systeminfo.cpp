/*
 * Checks LinuxSystemInfo on the machine running the test: residentMemory must count only pages in
 * use, and lanAddress must give an IPv4 address that is not the loopback, or an empty string.
 */
#include "platform/linux/LinuxSystemInfo.h"

#include <QHostAddress>
#include <QTest>
#include <cstdlib>
#include <cstring>

#include "TestMain.h"

namespace test_systeminfo {

using namespace quorvane;

class TestSystemInfo : public QObject {
    Q_OBJECT
private slots:
    void residentMemoryCountsOnlyPagesInUse()
    {
        LinuxSystemInfo system;
        constexpr quint64 size = 64ULL << 20;
        const quint64 before = system.residentMemory().value();
        // Reserved but never touched: not resident.
        char *block = static_cast<char *>(std::malloc(size));
        QVERIFY(block);
        // A block this large from malloc is normally mapped without being touched, so the resident
        // count may grow by at most a quarter of the block.
        const quint64 reserved = system.residentMemory().value();
        QVERIFY2(reserved < before + size / 4, qPrintable(QString::number(reserved - before)));
        // Writing every byte makes the pages resident, so the count must rise by at least three
        // quarters of the 64 MiB.
        std::memset(block, 1, size);
        const quint64 touched = system.residentMemory().value();
        QVERIFY2(touched >= before + size * 3 / 4, qPrintable(QString::number(touched - before)));
        std::free(block);
    }

    void lanAddressIsAnIPv4AddressOfTheNetworkNotTheLoopback()
    {
        LinuxSystemInfo system;
        const QString address = QCoro::waitFor(system.lanAddress());
        // An empty answer means there is no such address, which is a reason to skip rather than
        // fail on a machine without a network.
        if (address.isEmpty())
            QSKIP("This machine has no network address besides the loopback.");
        const QHostAddress parsed(address);
        QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY2(!parsed.isLoopback(), qPrintable(address));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestSystemInfo)

} // namespace test_systeminfo

#include "test_systeminfo.moc"
