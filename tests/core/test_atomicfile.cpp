// Every save of the program goes through one writer: a short write keeps the old file.
#include "core/AtomicFile.h"
#include "core/HistoryCsv.h"
#include "core/PreferencesFile.h"
#include "core/UrlListFile.h"
#include "platform/DesktopShortcut.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace test_atomicfile {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Writes `bytes` of content to `path` the way one kind of save does; true on success.
using Save = std::function<bool(const QString &path, int bytes)>;

// Gives bytes / 32 copies of one URL, so 8192 asks for 256 lines and 3 << 20 for 98304, both well
// past the 4096-byte cap the tests set.
QStringList urls(int bytes)
{
    // 32 bytes a line with its CR LF.
    return QStringList(bytes / 32, QStringLiteral("http://example.org/0123456789abc"));
}

} // namespace

// Each test runs one kind of save while FileSizeLimit caps the files this process may write at
// 4096 bytes. The cap lasts only for the inner block, so the checks after it read and list files
// without it.
class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    // Four kinds of save at two sizes each. A Save returns true on success, so the list and
    // whole-file saves negate what writeListFile and writeFileAtomically return, and writeListFile
    // gives back an optional error.
    void aShortWriteFailsAndKeepsTheOldFile_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<int>("bytes");
        const Save list = [](const QString &path, int bytes) { return !writeListFile(path, urls(bytes)); };
        const Save history = [](const QString &path, int bytes) {
            return writeHistoryCsv(path, HistoryTable(std::vector<HistoryRow>(size_t(bytes / 32), HistoryRow{"13/12/2024", "14:05:09", "http://example.org/"})));
        };
        // Loads the file first, so the old section is part of what the save would write. A home
        // page value of `bytes` characters then pushes the file past the cap.
        const Save preferences = [](const QString &path, int bytes) {
            PreferencesFile ini(path);
            ini.load();
            ini.writeString(QStringLiteral("WB Navigation"), QStringLiteral("Home page"), QString(bytes, u'x'));
            return ini.save();
        };
        const Save whole = [](const QString &path, int bytes) { return !writeFileAtomically(path, QByteArray(bytes, 'x')); };
        // Small saves fail only when the written data is flushed at the end.
        for (int bytes : {8192, 3 << 20}) {
            QTest::addRow("list, %d bytes", bytes) << list << bytes;
            QTest::addRow("history, %d bytes", bytes) << history << bytes;
            QTest::addRow("preferences, %d bytes", bytes) << preferences << bytes;
            QTest::addRow("any file, %d bytes", bytes) << whole << bytes;
        }
    }
    // The old content is written before the cap is set. Afterwards the save must report failure,
    // the old bytes must be there unchanged, and the folder must hold no file but the target, so
    // no partly written file is left beside it.
    void aShortWriteFailsAndKeepsTheOldFile()
    {
        QFETCH(Save, save);
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvane.file"));
        const QByteArray before = "[Kept]\r\nthe old content=1\r\n";
        QVERIFY(writeBytes(path, before));
        bool saved = false;
        {
            FileSizeLimit disk(4096);
            if (!disk.active())
                QSKIP("this system does not let a process limit its file size");
            saved = save(path, bytes);
        }
        QVERIFY(!saved);
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("quorvane.file")});
    }

    // With no earlier file at the path, a failed list save reports EFBIG with the system's text
    // for that code, and no file appears at the path.
    void theFailureNamesTheSystemsReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvane.list"));
        std::optional<FileError> error;
        {
            FileSizeLimit disk(4096);
            if (!disk.active())
                QSKIP("this system does not let a process limit its file size");
            error = writeListFile(path, urls(8192));
        }
        QVERIFY(error);
        QCOMPARE(error->osError, EFBIG);
        QCOMPARE(error->text, qt_error_string(EFBIG));
        QVERIFY(!QFile::exists(path));
    }

    // The second field of the entry is 8192 characters long, which makes the launcher larger than
    // the cap. A failed create must leave the folder without any file at all.
    void aLauncherThatCannotBeWrittenWholeIsNotLeftBehind()
    {
        QTemporaryDir dir;
        DesktopEntry entry{QStringLiteral("Quorvane"), QString(8192, u'c'), QStringLiteral("/opt/q/quorvane"),
                           QStringLiteral("/opt/q"), QString(), QByteArray()};
        ShortcutResult result;
        {
            FileSizeLimit disk(4096);
            if (!disk.active())
                QSKIP("this system does not let a process limit its file size");
            result = createDesktopShortcut(dir.path(), entry);
        }
        QCOMPARE(result, ShortcutResult::Failed);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestAtomicFile)

} // namespace test_atomicfile

#include "test_atomicfile.moc"
