/*
 * These tests cover the drive table, which turns mount points and their space answers into rows.
 * driveRows pairs each Volume with the optional DriveSpace at the same index and orders the rows
 * by type, then by name. totalRow sums the rows into one with "TOTAL". relativeBrowserFolder and
 * rerootedBrowserPath move a browser's folder from one volume root to another. querySpaces asks a
 * FakeDrives query for every path and gives each volume that is hung, empty or unknown no answer
 * once the time limit has passed.
 */
#include "core/BrowserChoicePaths.h"
#include "core/DriveSpaceQuery.h"
#include "core/DriveStatistics.h"

#include "FakeDrives.h"
#include "TestMain.h"

#include <QTest>

namespace test_drivestatistics {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// One megabyte in bytes. The rows count in whole megabytes, so the spaces below are written as
// multiples of it.
constexpr quint64 MB = 1048576;

// The five texts a row shows, in column order, so that whole rows can be compared as string lists.
QStringList texts(const DriveRow &row)
{
    return {row.type, row.drive, QString::number(row.freeMB), QString::number(row.usedMB), QString::number(row.totalMB)};
}

} // namespace

class TestDriveStatistics : public QObject {
    Q_OBJECT
private slots:
    // The expected rows show the type order: Fixed, Removable, Optical, Remote, Unknown, No Root,
    // RAM disk. /gone is Fixed but has no answer, and it is missing from the rows. /dev/sr0 has no
    // answer either, yet it stays as an Optical row of zeros. Its row shows the second field of
    // its Volume, because the first is empty.
    void rowsComeInTypeOrderWithTheFigureRules()
    {
        // Listed out of order on purpose; names decide within a type.
        const QList<Volume> volumes = {
            {QStringLiteral("/mnt/ram"), QStringLiteral("/mnt/ram"), DriveType::RamDisk},
            {QStringLiteral("/net"), QStringLiteral("/net"), DriveType::Remote},
            {QString(), QStringLiteral("/dev/sr0"), DriveType::Optical},          // no disc
            {QStringLiteral("/media/disc"), QStringLiteral("/media/disc"), DriveType::Optical},
            {QStringLiteral("/media/stick"), QStringLiteral("/media/stick"), DriveType::Removable},
            {QStringLiteral("/home"), QStringLiteral("/home"), DriveType::Fixed},
            {QStringLiteral("/"), QStringLiteral("/"), DriveType::Fixed},
            {QStringLiteral("/gone"), QStringLiteral("/gone"), DriveType::Fixed}, // unreadable
            {QStringLiteral("/x"), QStringLiteral("/x"), DriveType::Unknown},
            {QStringLiteral("/y"), QStringLiteral("/y"), DriveType::NoRoot},
        };
        // Each entry answers the volume at the same index above, so the two lists must stay the
        // same length and in the same order.
        const QList<std::optional<DriveSpace>> spaces = {
            DriveSpace{MB, 2 * MB, MB},
            DriveSpace{5 * MB, 9 * MB, 6 * MB},
            std::nullopt,
            DriveSpace{0, 700 * MB, 0},                          // pressed disc: nothing to write
            DriveSpace{MB + MB / 2, 4 * MB, MB + MB / 2},        // 1.5 MB free shows 1
            DriveSpace{0, 100 * MB, 3 * MB},                     // full for the user: 0 used
            DriveSpace{10 * MB, 50 * MB, 12 * MB},
            std::nullopt,
            DriveSpace{MB, MB, MB},
            DriveSpace{0, 0, 0},
        };
        // For "/" the answer {10, 50, 12} MB shows as 12 free, 38 used and 50 total, so used here
        // is the total less the third field. /home has 0 in its first field and shows 0 used.
        const QList<DriveRow> rows = driveRows(volumes, spaces);
        QList<QStringList> actual;
        for (const DriveRow &row : rows)
            actual.append(texts(row));
        const QList<QStringList> expected = {
            {"Fixed", "/", "12", "38", "50"},
            {"Fixed", "/home", "3", "0", "100"},
            {"Removable", "/media/stick", "1", "2", "4"},
            {"Optical", "/dev/sr0", "0", "0", "0"},
            {"Optical", "/media/disc", "0", "0", "700"},
            {"Remote", "/net", "6", "3", "9"},
            {"Unknown", "/x", "1", "0", "1"},
            {"No Root", "/y", "0", "0", "0"},
            {"RAM disk", "/mnt/ram", "1", "1", "2"},
        };
        QCOMPARE(actual, expected);
        // The totals add up the rounded figures of the nine rows. Free is 12+3+1+0+0+6+1+0+1 = 24,
        // used is 38+0+2+0+0+3+0+0+1 = 44, and total is 50+100+4+0+700+9+1+0+2 = 866. The total
        // row has an empty drive text.
        QCOMPARE(texts(totalRow(rows)), (QStringList{"TOTAL", "", "24", "44", "866"}));
    }

    // Used is 3 MB less 1.5 MB, which is 1.5 MB and shows as 1. Rounding free to 1 first and then
    // subtracting would give 2.
    void usedIsTakenFromTheByteCountsBeforeRounding()
    {
        // 1.5 MB free of 3 MB: 1 free, 1 used, 3 total.
        const DriveRow row = driveRow({QStringLiteral("/a"), QStringLiteral("/a"), DriveType::Fixed},
                                      {MB + MB / 2, 3 * MB, MB + MB / 2});
        QCOMPARE(texts(row), (QStringList{"Fixed", "/a", "1", "1", "3"}));
    }

    // Each row holds 2^31 MB, and their sum of 2^32 would wrap to 0 in a 32-bit integer, so the
    // sum must be kept in 64 bits.
    void totalsGoBeyondThirtyTwoBits()
    {
        const DriveRow big{QStringLiteral("Fixed"), QStringLiteral("/big"), 0, 0, qint64(1) << 31};
        QCOMPARE(totalRow({big, big}).totalMB, qint64(1) << 32);
    }

    // The relative folder is the file's folder with the root and the slash after it taken off. It
    // keeps a trailing slash and drops the file name. With no root, only the leading slash goes. A
    // root matches only up to a whole path component, so /media/stick2 does not lie below
    // /media/stick.
    void browserFolderBelowItsVolume_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relPath");
        QTest::newRow("folder on a stick") << "/media/stick/Apps/Web/browser" << "/media/stick" << "Apps/Web/";
        QTest::newRow("root given with slash") << "/media/stick/Apps/browser" << "/media/stick/" << "Apps/";
        QTest::newRow("in the root of a stick") << "/media/stick/browser" << "/media/stick" << "";
        QTest::newRow("system volume") << "/usr/bin/firefox" << "/" << "usr/bin/";
        QTest::newRow("in the system root") << "/browser" << "/" << "";
        QTest::newRow("no volume found") << "/opt/b/browser" << "" << "opt/b/";
        QTest::newRow("root that is only a prefix") << "/media/stick2/b" << "/media/stick" << "media/stick2/";
    }
    void browserFolderBelowItsVolume()
    {
        QFETCH(QString, file);
        QFETCH(QString, root);
        QFETCH(QString, relPath);
        QCOMPARE(relativeBrowserFolder(file, root), relPath);
    }

    // Root, relative folder and file name are joined with exactly one slash after the root. This
    // holds whether the root is "/", ends in a slash, or ends without one.
    void rerootingPutsOneSlashAfterTheRoot_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relPath");
        QTest::addColumn<QString>("path");
        QTest::newRow("stick elsewhere") << "/run/media/u/STICK" << "Apps/Web/" << "/run/media/u/STICK/Apps/Web/browser";
        QTest::newRow("system root") << "/" << "usr/bin/" << "/usr/bin/browser";
        QTest::newRow("root with slash") << "/mnt/x/" << "" << "/mnt/x/browser";
        QTest::newRow("program in a root") << "/mnt/x" << "" << "/mnt/x/browser";
    }
    void rerootingPutsOneSlashAfterTheRoot()
    {
        QFETCH(QString, root);
        QFETCH(QString, relPath);
        QFETCH(QString, path);
        QCOMPARE(rerootedBrowserPath(root, relPath, QStringLiteral("browser")), path);
    }

    // The answers come in the order the paths were asked, one for each. /hung has a space set but
    // is listed as hung, so after the one-second limit it counts as no answer. The same goes for
    // the empty path and for a path the fake has no space for.
    void aVolumeThatDoesNotAnswerInTimeCountsAsUnreadable()
    {
        FakeDrives drives;
        drives.spaces = {{QStringLiteral("/a"), DriveSpace{1, 2, 1}}, {QStringLiteral("/hung"), DriveSpace{3, 4, 3}}};
        drives.hung = {QStringLiteral("/hung")};
        std::optional<QList<std::optional<DriveSpace>>> answers;
        auto task = querySpaces(drives.spaceQuery(), {QStringLiteral("/a"), QStringLiteral("/hung"), QString(),
                                                      QStringLiteral("/unreadable")},
                                std::chrono::seconds(1))
                        .then([&](QList<std::optional<DriveSpace>> result) { answers = result; });
        // The result arrives through the continuation, so QTRY_VERIFY runs the event loop until it
        // is set.
        QTRY_VERIFY(answers.has_value());
        QCOMPARE(answers->size(), 4);
        QVERIFY(answers->at(0).has_value());
        QCOMPARE(answers->at(0)->total, quint64(2));
        QVERIFY(!answers->at(1).has_value());
        QVERIFY(!answers->at(2).has_value());
        QVERIFY(!answers->at(3).has_value());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestDriveStatistics)

} // namespace test_drivestatistics

#include "test_drivestatistics.moc"
