// What the program loads must be a regular file, and no reader trusts its size.
#include "core/HistoryCsv.h"
#include "core/PreferencesFile.h"
#include "core/RegularFile.h"
#include "core/UrlListFile.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

namespace test_regularfile {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Loads `path` the way one of the program's readers does; true when it was read.
using Load = std::function<bool(const QString &path)>;

} // namespace

class TestRegularFile : public QObject {
    Q_OBJECT
private slots:
    void readsAtMostTheLimitWhateverTheSizeSaid()
    {
        // A file of the system that says it is empty and is not.
        QByteArray bytes;
        const RegularFileRead read = readRegularFile(QStringLiteral("/proc/self/maps"), 64, bytes);
        QCOMPARE(read.outcome, RegularFileRead::Outcome::TooLarge);
        QVERIFY(bytes.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("link"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("target")), "12345"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), path));
        QVERIFY(readRegularFile(path, 5, bytes).ok());
        QCOMPARE(bytes, QByteArray("12345"));
        QCOMPARE(readRegularFile(path, 4, bytes).outcome, RegularFileRead::Outcome::TooLarge);
    }

    void everyReaderRefusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<Load>("load");
        QTest::addColumn<QString>("what");
        const Load list = [](const QString &path) { return readListFile(path).ok(); };
        const Load history = [](const QString &path) { return readHistoryCsv(path).ok; };
        const Load preferences = [](const QString &path) {
            PreferencesFile ini(path);
            return ini.load() == PreferencesFile::Status::Loaded;
        };
        for (const QString what : {QStringLiteral("pipe"), QStringLiteral("link to /dev/zero")}) {
            QTest::addRow("list, %s", qPrintable(what)) << list << what;
            QTest::addRow("history, %s", qPrintable(what)) << history << what;
            QTest::addRow("preferences, %s", qPrintable(what)) << preferences << what;
        }
    }
    void everyReaderRefusesWhatIsNotARegularFile()
    {
        QFETCH(Load, load);
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        if (what == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        // Before: the pipe waited for a writer for good, /dev/zero filled the memory.
        QVERIFY(!load(path));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestRegularFile)

} // namespace test_regularfile

#include "test_regularfile.moc"
