/*
 * Checks the About box (TAboutBox) and the update window (TForm6) it opens: the texts they are
 * built with, how the memory line is formatted, when the memory timer runs, the links its buttons
 * hand to the launcher, and the main window's buttons that show both windows. Each test builds its
 * own Fixture. The fake services log each opened link and started program, FakeSystemInfo supplies
 * the version and memory reading, and a local HTTP server answers the maker's pages. The About box
 * reaches the update window only through its Form6 pointer, which the Fixture sets.
 */
#include "ui/dialogs/About.h"
#include "ui/main/Main.h"
#include "ui/dialogs/WebUpdate.h"

#include "FakeSystemInfo.h"
#include "HttpTestServer.h"
#include "MainWindows.h"
#include "TestMain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

namespace test_about {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The About box and the update window over fake services, the maker's site on a local
// server.
struct Fixture {
    FakeServices fake;
    FakeSystemInfo system;
    HttpTestServer server;
    // All four site addresses point at the local server, so an update check reads whatever page a
    // test answers there.
    MakerSite site{QUrl(server.url("/update.html")), QUrl(server.url("/log.html")), server.url("/download/"),
                   QUrl(server.url("/home/")), QStringLiteral("author@quillmoor.example")};
    TAboutBox about{fake.services, system, site};
    TForm6 update{fake.services, system, site};
    // The About box's update button shows the window this points at, as the update-button test
    // checks.
    Fixture() { about.Form6 = &update; }
};

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    // Fixing the default locale to US English makes labels group thousands with a comma and use a
    // point for decimals, whatever the host's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void createdWithVersionEditionAndMemory()
    {
        Fixture f;
        QCOMPARE(f.about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(f.about.ProductName->text(), QStringLiteral("Quorvane"));
        QCOMPARE(f.about.Version->text(), QStringLiteral("Version 1.0.0.0"));
        QCOMPARE(f.about.Label1->text(), QStringLiteral("64bits Edition"));
        // 12,056.3 KB is the memory reading divided by 1024 and shown with one decimal, the same
        // text as the english row of memoryLineFormat.
        QCOMPARE(f.about.Label2->text(), QStringLiteral("Total memory used: 12,056.3 KB"));
        // The refresh timer does not run until the box is shown.
        QVERIFY(!f.about.Timer1->isActive());
        QCOMPARE(f.about.size(), QSize(299, 479));
        // The licence: a copyright notice, then its eight sections.
        const QString licence = f.about.Memo1->toPlainText();
        QVERIFY(licence.startsWith(QStringLiteral("Quorvane - Copyright")));
        // Each section number must start a line and be followed by a point and a blank, so "\n1. "
        // through "\n8. " must all appear.
        for (int section = 1; section <= 8; ++section)
            QVERIFY2(licence.contains(QStringLiteral("\n%1. ").arg(section)), qPrintable(QString::number(section)));

        FakeSystemInfo unversioned;
        unversioned.version.clear();
        // Built without a maker site and with an empty version, the label keeps its prefix and its
        // trailing blank.
        TAboutBox bare(f.fake.services, unversioned);
        QCOMPARE(bare.Version->text(), QStringLiteral("Version "));
    }

    void memoryLineFormat_data()
    {
        QTest::addColumn<std::optional<quint64>>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // 12345678 / 1024 = 12056.33..., shown with one decimal and the locale's grouping:
        // 12,056.3 in English, 12.056,3 in German.
        QTest::newRow("english") << std::optional<quint64>(12345678) << "en_US" << "12,056.3 KB";
        QTest::newRow("german") << std::optional<quint64>(12345678) << "de_DE" << "12.056,3 KB";
        // A whole number of kilobytes shows no decimal part.
        QTest::newRow("exact multiple, english") << std::optional<quint64>(5000 * 1024) << "en_US" << "5,000 KB";
        QTest::newRow("exact multiple, german") << std::optional<quint64>(5000 * 1024) << "de_DE" << "5.000 KB";
        // 1023 / 1024 = 0.999, which rounds at one decimal to 1.0, shown as 1.
        QTest::newRow("rounds up to a whole") << std::optional<quint64>(1023) << "en_US" << "1 KB";
        QTest::newRow("half a kilobyte") << std::optional<quint64>(512) << "en_US" << "0.5 KB";
        // (6 << 30) + 512 = 6,442,451,456 bytes, more than 32 bits hold; divided by 1024 it gives
        // 6,291,456.5.
        QTest::newRow("past 4 GiB") << std::optional<quint64>((6ULL << 30) + 512) << "en_US" << "6,291,456.5 KB";
        // An empty optional stands for a failed reading; the text replaces both the number and the
        // unit.
        QTest::newRow("unreadable") << std::optional<quint64>() << "en_US" << "not available";
    }
    void memoryLineFormat()
    {
        QFETCH(std::optional<quint64>, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // memoryLine is static and takes the prefix and locale as arguments, so the format is
        // checked without a window.
        QCOMPARE(TAboutBox::memoryLine(QStringLiteral("Total memory used: "), bytes, QLocale(locale)),
                 QStringLiteral("Total memory used: ") + expected);
    }

    void memoryIsRefreshedOnlyWhileShown()
    {
        Fixture f;
        f.about.show();
        // Once shown, the box uses a longer prefix than the one set at construction; QTRY waits
        // for the timer's first refresh.
        QTRY_COMPARE(f.about.Label2->text(), QStringLiteral("Total software memory used: 12,056.3 KB"));
        // A new reading shows up on a later tick: 2048 × 1024 bytes is exactly 2,048 KB.
        f.system.memory = 2048 * 1024;
        QTRY_COMPARE(f.about.Label2->text(), QStringLiteral("Total software memory used: 2,048 KB"));

        f.about.cyClose->click();
        QVERIFY(f.about.isHidden());
        // Closing hides the box and stops the timer, so no refresh runs while it is hidden.
        QVERIFY(!f.about.Timer1->isActive());

        f.system.memory = 4096 * 1024;
        f.about.show();
        // Showing the box again restarts the timer straight away.
        QVERIFY(f.about.Timer1->isActive());
        QTRY_COMPARE(f.about.Label2->text(), QStringLiteral("Total software memory used: 4,096 KB"));
    }

    void mailCarriesTheSubjectAsWrittenAndHomePageOpens()
    {
        Fixture f;
        f.about.cyEmailAuthor->click();
        f.about.cyAdvSpeedButton1->click();
        // Both buttons go through the launcher: the first opened link is the mail, the second the
        // home page.
        QCOMPARE(f.fake.launcher.opened.size(), 2);
        const QUrl mail = f.fake.launcher.opened[0];
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral("author@quillmoor.example"));
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Quorvane Version 1.0.0.0 64bits Edition"));
        // Mail clients decode %20 into a blank; a "+" would reach the subject as it is.
        QVERIFY2(mail.toEncoded().endsWith("?subject=Quorvane%20Version%201.0.0.0%2064bits%20Edition"),
                 mail.toEncoded().constData());
        QCOMPARE(f.fake.launcher.opened[1], QUrl(f.server.url("/home/")));
        // Neither button starts a program; both only open links.
        QVERIFY(f.fake.launcher.started.isEmpty());
    }

    void updateButtonShowsTheUpdateWindowWhichChecksAtOnce()
    {
        Fixture f;
        f.server.answer("/update.html", {200, {}, "<p>***version***</p>\r\n<p>1.0.0.1</p>\r\n"});
        f.about.show();
        f.about.cyAdvSpeedButton2->click();
        QVERIFY(f.update.isVisible());
        QTRY_COMPARE(f.update.Label8->text(), QStringLiteral("Out of date"));
        // Showing the window starts one check, and exactly one request reaches the server.
        QCOMPARE(f.server.requests().size(), 1);
    }

    void mainWindowButtonsShowTheAboutBoxAndTheUpdateWindow()
    {
        MainWindows windows;
        Fixture f;
        // The main window is given the Fixture's two windows, so its buttons show these.
        windows.form.AboutBox = &f.about;
        windows.form.Form6 = &f.update;
        windows.form.cyAdvSpeedButton8->click();
        QVERIFY(f.about.isVisible());
        windows.form.cyDownloadUpdate->click();
        QVERIFY(f.update.isVisible());
    }
};

QUORVANE_TEST_MAIN(TestAbout)

} // namespace test_about

#include "test_about.moc"
