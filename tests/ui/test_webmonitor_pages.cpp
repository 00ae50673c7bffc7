// Pages that try to lock, hang or outlast the integrated browser.
#include "WebMonitorFixture.h"
#include "TestMain.h"

namespace test_webmonitor_pages {

using namespace quorvane;
using namespace quorvane::test;

class TestWebMonitorPages : public QObject, LocalSite {
    Q_OBJECT

private slots:
    // A page that asks for dialog after dialog: each is modal to its browser window only,
    // and after three the page's further ones are suppressed.
    void aPageCannotLockTheProgramWithDialogs_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("alert") << QByteArray("/dialogs-alert");
        QTest::newRow("confirm") << QByteArray("/dialogs-confirm");
        QTest::newRow("prompt") << QByteArray("/dialogs-prompt");
    }
    void aPageCannotLockTheProgramWithDialogs()
    {
        QFETCH(QByteArray, page);
        Browser b;
        QVERIFY(shown(b.nav));
        b.windows.form.show();
        int shownDialogs = 0;
        bool onlyTheBrowserBlocked = true;
        // Answers each dialog as a user would, from inside the dialog's own wait.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QDialog *dialog : openDialogs()) {
                ++shownDialogs;
                onlyTheBrowserBlocked = onlyTheBrowserBlocked && dialog->windowModality() == Qt::WindowModal
                    && dialog->parentWidget() && dialog->parentWidget()->window() == &b.nav
                    && b.windows.form.isEnabled();
                dialog->reject();
            }
        });
        answer.start(20);
        QVERIFY(navigateTo(b.nav, url(page)));
        QVERIFY(harvest(b.nav, false));
        answer.stop();
        QCOMPARE(shownDialogs, 3);
        QVERIFY(onlyTheBrowserBlocked);
        QCOMPARE(b.list(), QStringList{url("/after")});
    }

    // A page whose script never ends does not keep the address bar, the navigate button or
    // the list from loading another page.
    void aHungPageDoesNotStopNavigation()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/hung")));
        QVERIFY(navigateTo(b.nav, url("/home")));
        QVERIFY(navigateTo(b.nav, url("/hung")));
        b.nav.urlList().append(url("/empty"));
        b.nav.CheckListBoxURL->setCurrentIndex(b.nav.urlList().index(0));
        b.nav.CheckListBoxURLDblClick();
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), url("/empty"), kLoadTimeout);
    }

    // Every navigation of the page that starts ends in one of the three texts; frames
    // leave the status and the address bar alone.
    void everyNavigationEnds_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("click");
        // What the server is asked for once the navigation has begun.
        QTest::addColumn<QByteArray>("requested");
        QTest::addColumn<QString>("status");
        QTest::newRow("a frame navigates after the load") << QByteArray("/late") << false << QByteArray("/late-frame")
                                                          << url("/late");
        QTest::newRow("a link into a frame") << QByteArray("/into-frame") << true << QByteArray("/frame-target")
                                             << url("/into-frame");
        QTest::newRow("a download") << QByteArray("/download-link") << true << QByteArray("/file.bin")
                                    << "Error while navigating to: " + url("/file.bin");
    }
    void everyNavigationEnds()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, click);
        QFETCH(QByteArray, requested);
        QFETCH(QString, status);
        Browser b;
        QVERIFY(shown(b.nav));
        const auto asked = [&] {
            return std::any_of(m_server.requests().begin(), m_server.requests().end(),
                               [&](const auto &request) { return request.path == requested; });
        };
        const auto before = m_server.requests().size();
        QVERIFY(navigateTo(b.nav, url(page)));
        if (click)
            clickPage(b.nav);
        QTRY_VERIFY_WITH_TIMEOUT(asked() && m_server.requests().size() > before, kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), status, kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!b.nav.cyStop->isEnabled(), kLoadTimeout);
        // The page stays: its links can still be harvested.
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.nav.SBNav->currentMessage(), status);
        QVERIFY(!b.nav.cyStop->isEnabled());
    }

    // The process that shows pages dies: the window says so and a later load works.
    void aRendererThatDiesIsShownAndReplaced()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/links")));
        const qint64 renderer = b.nav.engine()->pageProcessId();
        QVERIFY(renderer > 0);
        ::kill(pid_t(renderer), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(b.nav.SBNav->currentMessage().startsWith(QStringLiteral("The page's process ")),
                                 kLoadTimeout);
        QVERIFY(navigateTo(b.nav, url("/empty")));
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("0"));
    }
};

QUORVANE_TEST_MAIN(TestWebMonitorPages)

} // namespace test_webmonitor_pages

#include "test_webmonitor_pages.moc"
