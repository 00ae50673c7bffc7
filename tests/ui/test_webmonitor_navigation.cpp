// The integrated browser's navigation: what it loads, what it hands to other programs and what it refuses.
#include "WebMonitorFixture.h"
#include "TestMain.h"

namespace test_webmonitor_navigation {

using namespace quorvane;
using namespace quorvane::test;

// url(), m_server and the page helpers come from LocalSite. Each slot builds its own Browser.
class TestWebMonitorNavigation : public QObject, LocalSite {
    Q_OBJECT

private slots:
    void aPopUpGetsAWindowOfItsOwn()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/opener")));
        QVERIFY(b.nav.popups().empty());
        clickPage(b.nav);
        // The pop-up window is created after the click is handled, hence the polling wait.
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.popups().size(), size_t(1), kLoadTimeout);
        TFormNav &popup = *b.nav.popups().front();
        QVERIFY(popup.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(popup.SBNav->currentMessage(), url("/popup"), kLoadTimeout);
        QCOMPARE(popup.Edit1->text(), url("/popup"));
        // The pop-up starts with an empty list and no back history.
        QVERIFY(popup.urlList().isEmpty());
        QVERIFY(!popup.cyNavBack->isEnabled());

        // Its harvest fills its own list only.
        QVERIFY(harvest(popup, false));
        QCOMPARE(popup.urlList().texts(), QStringList{url("/p1")});
        // The opener's list stays empty.
        QVERIFY(b.list().isEmpty());
    }

    void aMailLinkGoesToTheMailProgram()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/mail")));
        clickPage(b.nav);
        // The mail link is handed to the launcher once. The browser stays on /mail with Stop
        // disabled.
        QTRY_COMPARE_WITH_TIMEOUT(b.fake().launcher.opened.size(), 1, kLoadTimeout);
        QCOMPARE(b.fake().launcher.opened.front(), QUrl(QStringLiteral("MailTo:someone@example.org")));
        QCOMPARE(b.nav.Edit1->text(), url("/mail"));
        QCOMPARE(b.nav.SBNav->currentMessage(), url("/mail"));
        QVERIFY(!b.nav.cyStop->isEnabled());
    }

    void aRefusedConnectionIsShownInTheStatus()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QTcpServer closed;
        // Listening and then closing yields a local port that refuses connections.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        QSignalSpy failed(b.nav.engine(), &BrowserEngine::navigateError);
        b.nav.Edit1->setText(address);
        b.nav.cyNavigate->click();
        QVERIFY(failed.wait(kLoadTimeout));
        QCOMPARE(b.nav.SBNav->currentMessage(), QStringLiteral("Error while navigating to: ") + address);
        QVERIFY(!b.nav.cyStop->isEnabled());
        // The error shows in the status only, and no dialog is raised.
        QVERIFY(b.fake().dialogs.messages.isEmpty());
    }

    void stopInterruptsASlowPage()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.Edit1->setText(url("/slow"));
        b.nav.cyNavigate->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.nav.cyStop->isEnabled(), kLoadTimeout);
        QCOMPARE(b.nav.SBNav->currentMessage(), QStringLiteral("Navigating to: ") + url("/slow") + QStringLiteral(" ..."));
        b.nav.cyStop->click();
        QCOMPARE(b.nav.SBNav->currentMessage(),
                 QStringLiteral("Navigation interrupted: ") + url("/slow") + QStringLiteral(" ..."));
        // Stop stays enabled right after the click. Only the status changes to "interrupted".
        QVERIFY(b.nav.cyStop->isEnabled());
    }

    // The engine has no load that takes the current entry's place: a typed address is a new
    // entry, loaded from the network every time.
    void theAddressBarSkipsTheCache()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        // Counts the server log's requests for one path, so the check is on real network fetches.
        auto requestsOf = [&](const QByteArray &path) {
            return std::count_if(m_server.requests().begin(), m_server.requests().end(),
                                 [&](const auto &request) { return request.path == path; });
        };
        const auto before = requestsOf("/one");
        // Enter in the address bar is the navigate button.
        b.nav.Edit1->setText(url("/one"));
        QSignalSpy complete(b.nav.engine(), &BrowserEngine::navigateComplete);
        QTest::keyClick(b.nav.Edit1, Qt::Key_Return);
        QVERIFY(complete.wait(kLoadTimeout));
        QVERIFY(navigateTo(b.nav, url("/two")));
        QVERIFY(navigateTo(b.nav, url("/one")));
        // /one is requested twice: once by Return and once after /two, so the second load does not
        // come from a cache.
        QCOMPARE(requestsOf("/one"), before + 2);

        // Back and forward follow the history.
        QTRY_VERIFY_WITH_TIMEOUT(b.nav.cyNavBack->isEnabled(), kLoadTimeout);
        QVERIFY(!b.nav.cyNavForward->isEnabled());
        b.nav.cyNavBack->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.nav.cyNavForward->isEnabled(), kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), url("/two"), kLoadTimeout);
    }

    // Words, a script address or an address that cannot be loaded keep the shown page and
    // say why in the status.
    void whatIsNoAddressKeepsThePage_data()
    {
        QTest::addColumn<bool>("home");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("words") << false << "latest version of Quorvane"
                               << "latest version of Quorvane is not a web address and cannot be opened.";
        QTest::newRow("one word") << false << "Quorvane" << "Quorvane is not a web address and cannot be opened.";
        QTest::newRow("script") << false << "javascript:document.body.innerHTML=''"
                                << "javascript:document.body.innerHTML='' is not a web address and cannot be opened.";
        // In the home row the text goes into the main window's field and the home button is
        // pressed.
        QTest::newRow("home page with backslashes") << true << R"(http:\\host\home.html)"
                                                    << R"(Error while navigating to: http:\\host\home.html)";
    }
    void whatIsNoAddressKeepsThePage()
    {
        QFETCH(bool, home);
        QFETCH(QString, text);
        QFETCH(QString, status);
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/links")));
        QSignalSpy started(b.nav.engine(), &BrowserEngine::beforeNavigate);
        if (home) {
            b.windows.form.Edit1->setText(text);
            b.nav.cyAdvSpeedButton3->click();
        } else {
            b.nav.Edit1->setText(text);
            b.nav.cyNavigate->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), status, kLoadTimeout);
        QVERIFY(!b.nav.cyStop->isEnabled());
        // beforeNavigate is never emitted, so no load began.
        QVERIFY(started.isEmpty());
        // The page is still there to harvest.
        QVERIFY(harvest(b.nav, false));
        // /links is still shown, and harvesting it gives 6 links.
        QCOMPARE(b.nav.urlList().count(), 6);
    }

    void homeTakesTheMainWindowsFieldAsItIsNow()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        // Home reads the main window's field at the time of the click.
        b.windows.form.Edit1->setText(url("/home"));
        b.nav.cyAdvSpeedButton3->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), url("/home"), kLoadTimeout);
        QCOMPARE(b.nav.Edit1->text(), url("/home"));
    }

    void doubleClickFollowsTheMainWindowsChoice()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.urlList().append(url("/home"));
        b.nav.CheckListBoxURL->setCurrentIndex(b.nav.urlList().index(0));

        // With choice 1, a double-click shows the URL in a dialog and the browser stays on
        // about:blank. With choice 0, it navigates and no second message appears.
        b.windows.form.RGURLListButtons->button(1)->setChecked(true);
        b.nav.CheckListBoxURLDblClick();
        QCOMPARE(b.fake().dialogs.texts(), QStringList{url("/home")});
        QCOMPARE(b.nav.Edit1->text(), QStringLiteral("about:blank"));

        b.windows.form.RGURLListButtons->button(0)->setChecked(true);
        b.nav.CheckListBoxURLDblClick();
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.SBNav->currentMessage(), url("/home"), kLoadTimeout);
        QCOMPARE(b.fake().dialogs.messages.size(), 1);
        QVERIFY(b.fake().launcher.opened.isEmpty());
    }

    // A harvested script, file or word item is not run or loaded in the shown site.
    void aListItemThatIsNoWebAddressIsNotOpened_data()
    {
        // Each row is an item that is not an http address: a script, a file, an ftp URL or plain
        // words.
        QTest::addColumn<QString>("item");
        QTest::newRow("script") << "javascript:document.body.innerHTML=''";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://example.com/x";
        QTest::newRow("words") << "plain words";
    }
    void aListItemThatIsNoWebAddressIsNotOpened()
    {
        QFETCH(QString, item);
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/links")));
        QSignalSpy started(b.nav.engine(), &BrowserEngine::beforeNavigate);
        b.nav.urlList().append(item);
        b.nav.CheckListBoxURL->setCurrentIndex(b.nav.urlList().index(0));
        b.nav.CheckListBoxURLDblClick();
        // Double-clicking the item only shows a message. The address bar keeps /links, and nothing
        // is launched.
        QCOMPARE(b.fake().dialogs.texts(), QStringList{item + " is not a web address and cannot be opened."});
        QCOMPARE(b.nav.Edit1->text(), url("/links"));
        QVERIFY(started.isEmpty());
        QVERIFY(b.fake().launcher.opened.isEmpty());
        QVERIFY(harvest(b.nav, false));
        // Seven rows: the six links of /links plus the item already in the list.
        QCOMPARE(b.nav.urlList().count(), 7);
    }
};

QUORVANE_TEST_MAIN(TestWebMonitorNavigation)

} // namespace test_webmonitor_navigation

#include "test_webmonitor_navigation.moc"
