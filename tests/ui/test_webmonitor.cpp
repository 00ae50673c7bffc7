// The integrated browser with the real web engine, on pages of local test servers.
#include "ui/browser/WebMonitor.h"

#include "core/HistoryModel.h"
#include "core/PreferencesFile.h"
#include "core/SortURLList.h"
#include "core/UrlListModel.h"
#include "core/WebAddress.h"
#include "platform/BrowserEngine.h"
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/WidestText.h"

#include "HttpTestServer.h"
#include "MainWindows.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <csignal>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr int kLoadTimeout = 30000;

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The main window, its history and a browser window, as the program makes them.
struct Browser {
    MainWindows windows;
    TFormNav nav{windows.fake.services, windows.form};
    Browser() { windows.form.FormNav = &nav; }

    FakeServices &fake() { return windows.fake; }
    HistoryModel &history() { return windows.history.history(); }
    QStringList list() const { return const_cast<TFormNav &>(nav).urlList().texts(); }
    // Column `column` of every record, oldest first.
    QStringList records(int column = ColURL)
    {
        QStringList cells;
        for (int row = 1; row < history().count() - 1; ++row)
            cells.append(history().cell(row, column));
        return cells;
    }
};

bool shown(TFormNav &nav)
{
    nav.show();
    return nav.engine() != nullptr;
}

// Types the address and waits until the page has loaded.
bool navigateTo(TFormNav &nav, const QString &address)
{
    QSignalSpy complete(nav.engine(), &BrowserEngine::navigateComplete);
    nav.Edit1->setText(address);
    nav.cyNavigate->click();
    return QTest::qWaitFor([&] {
        for (const auto &arguments : complete) {
            if (arguments.at(0).toString() == address)
                return true;
        }
        return false;
    }, kLoadTimeout);
}

bool harvest(TFormNav &nav, bool allFrames)
{
    QSignalSpy finished(&nav, &TFormNav::harvestFinished);
    (allFrames ? nav.cyAllPageCapture : nav.cyPageCapture)->click();
    return finished.wait(kLoadTimeout);
}

// A user's click in the middle of the page: a page may start a mail program only then.
void clickPage(TFormNav &nav)
{
    QWidget *view = nav.engine()->view();
    QWidget *surface = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
}

// A link that covers the whole page.
QByteArray pageLink(const QByteArray &href, const QByteArray &more = {})
{
    return "<html><body><a href='" + href
        + "' style='position:fixed;left:0;top:0;width:100%;height:100%'>link</a>" + more + "</body></html>";
}

// The page's script dialogs that are open now.
QList<QDialog *> openDialogs()
{
    QList<QDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

} // namespace

class TestWebMonitor : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    // Another origin: pages of this one may not be read from the first one's.
    HttpTestServer m_other;

    QString url(const char *path) const { return m_server.url(path); }

private slots:
    void initTestCase()
    {
        m_server.answer("/links", HttpTestServer::html(
            "<!doctype html><html><body><a href='/b'>relative</a><a href='" + url("/a").toUtf8() + "'>absolute</a>"
            "<a href='/b'>again</a><a href='mailto:someone@example.org'>mail</a>"
            "<a href='javascript:void(0)'>script</a><a href='#top'>fragment</a><a name='no-address'>none</a>"
            "<img usemap='#map' src='data:,'><map name='map'><area shape='rect' coords='0,0,1,1' href='/area'>"
            "<area shape='rect' coords='1,1,2,2' nohref></map><a href='/b'>once more</a></body></html>"));
        m_server.answer("/empty", HttpTestServer::html("<!doctype html><html><body><p>nothing</p></body></html>"));
        m_server.answer("/frames", HttpTestServer::html(
            "<html><frameset cols='50%,50%'><frame src='/f1'><frame src='/f2'></frameset></html>"));
        m_server.answer("/f1", HttpTestServer::html(
            "<html><body><a href='/x1'>1</a><iframe src='/f3'></iframe><a href='/x2'>2</a></body></html>"));
        m_server.answer("/f2", HttpTestServer::html("<html><frameset rows='*'><frame src='/f4'></frameset></html>"));
        m_server.answer("/f3", HttpTestServer::html("<html><body><a href='/x3'>3</a></body></html>"));
        m_server.answer("/f4", HttpTestServer::html("<html><body><a href='/x4'>4</a></body></html>"));
        m_other.answer("/other", HttpTestServer::html("<html><body><a href='/o1'>other</a></body></html>"));
        m_server.answer("/mixed", HttpTestServer::html(
            "<html><body><a href='/m1'>own</a><iframe src='/f3'></iframe><iframe src='" + m_other.url("/other").toUtf8()
            + "'></iframe><iframe src='/f4'></iframe></body></html>"));
        // One window the user asks for, one the page tries to open by itself.
        m_server.answer("/opener", HttpTestServer::html(
            "<html><body><script>window.open('/flood');</script><a href='/popup' target='_blank' "
            "style='position:fixed;left:0;top:0;width:100%;height:100%'>link</a></body></html>"));
        m_server.answer("/popup", HttpTestServer::html("<html><body><a href='/p1'>p</a></body></html>"));
        m_server.answer("/mail", HttpTestServer::html(pageLink("MailTo:someone@example.org")));
        HttpTestServer::Answer cacheable = HttpTestServer::html(pageLink("/three"));
        cacheable.headers.append({QByteArray("Cache-Control"), QByteArray("max-age=3600")});
        m_server.answer("/one", cacheable);
        m_server.answer("/two", cacheable);
        m_server.answer("/three", HttpTestServer::html("<html><body>three</body></html>"));
        m_server.answer("/home", HttpTestServer::html("<html><body>home</body></html>"));
        m_server.answer("/slow", {200, {}, {}, true});
        for (const char *kind : {"alert", "confirm", "prompt"}) {
            m_server.answer(QByteArray("/dialogs-") + kind, HttpTestServer::html(
                "<html><body><script>for (var i = 0; i < 20; ++i) " + QByteArray(kind)
                + "('again ' + i);</script><a href='/after'>after</a></body></html>"));
        }
        // Hangs once it has loaded; nothing that the page runs answers again.
        m_server.answer("/hung", HttpTestServer::html(
            "<html><body>hung<script>onload = function () { setTimeout(function () { for (;;) {} }, 0); };"
            "</script></body></html>"));
        m_server.answer("/late", HttpTestServer::html(
            "<html><body><iframe src='/f3'></iframe><script>onload = function () { setTimeout(function () {"
            " document.querySelector('iframe').src = '/late-frame'; }, 0); };</script></body></html>"));
        m_server.answer("/late-frame", HttpTestServer::html("<html><body>late</body></html>"));
        m_server.answer("/into-frame", HttpTestServer::html(
            pageLink("/frame-target' target='inner", "<iframe name='inner' src='/f3'></iframe>")));
        m_server.answer("/frame-target", HttpTestServer::html("<html><body>target</body></html>"));
        m_server.answer("/download-link", HttpTestServer::html(pageLink("/file.bin")));
        m_server.answer("/file.bin", {200, {{"Content-Type", "application/octet-stream"},
                                            {"Content-Disposition", "attachment; filename=file.bin"}}, "data"});
    }

    // Runs first: no browser has been shown in this process yet.
    void theEngineComesWithTheFirstShowing()
    {
        Browser b;
        QVERIFY(!b.nav.isVisible());
        QVERIFY(!b.nav.engine());
        QVERIFY2(!webEngineMapped(), "a browser that was never shown loaded the web engine");
        b.windows.form.cyAdvSpeedButton6->click();
        QVERIFY(b.nav.isVisible());
        QVERIFY(b.nav.engine());
        QVERIFY(webEngineMapped());
        QCOMPARE(b.nav.Edit1->text(), QStringLiteral("about:blank"));
        QCOMPARE(b.nav.SBMain->panelText(0), QStringLiteral("URL Count:"));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("0"));
        QCOMPARE(b.nav.cyValidateURL->accessibleName(), b.windows.form.cyValidateCheckedURL->accessibleName());
        // Before any navigation only these can act.
        for (QToolButton *button : b.nav.Panel4->findChildren<QToolButton *>()) {
            const bool enabled = QStringList{"cyCheckAll", "cyUncheckAll", "cyAdvSpeedButton1", "cyAdvSpeedButton2",
                                             "cyAdvSpeedButton3", "cyNavigate"}
                                     .contains(button->objectName());
            QVERIFY2(button->isEnabled() == enabled, qPrintable(button->objectName()));
            QVERIFY(!button->accessibleName().isEmpty());
        }
    }

    void singleFrameHarvestTakesEveryLinkInDocumentOrder()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.urlList().append(url("/a"));
        b.nav.urlList().setChecked(0, true);
        QVERIFY(navigateTo(b.nav, url("/links")));
        QVERIFY(b.nav.cyPageCapture->isEnabled());
        QVERIFY(b.nav.cyRefresh->isEnabled());
        QVERIFY(!b.nav.cyStop->isEnabled());
        QCOMPARE(b.nav.SBNav->currentMessage(), url("/links"));

        QVERIFY(harvest(b.nav, false));
        // One record per occurrence, in the page's order; anchors without an address and
        // areas without one are no links.
        const QStringList occurrences{url("/b"), url("/a"), url("/b"), "mailto:someone@example.org",
                                      "javascript:void(0)", url("/links#top"), url("/area"), url("/b")};
        QCOMPARE(b.records(), occurrences);
        QCOMPARE(b.records(ColOrigin), QStringList(occurrences.size(), "Browser"));
        QCOMPARE(b.records(ColDomain),
                 (QStringList{"127.0.0.1", "127.0.0.1", "127.0.0.1", "N/A", "N/A", "127.0.0.1", "127.0.0.1", "127.0.0.1"}));
        QCOMPARE(b.records(ColValidate).at(3), QStringLiteral("N/A"));
        // One item per address, sorted, the ticks gone with the sort.
        QCOMPARE(b.list(), (QStringList{url("/a"), url("/area"), url("/b"), url("/links#top"), "javascript:void(0)",
                                        "mailto:someone@example.org"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 0);
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("6"));
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QVERIFY(!b.nav.cyValidateURL->isEnabled());
        QVERIFY(b.nav.horizontalExtent() > 25);
    }

    void aPageWithoutLinksStillSortsTheList()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.urlList().append(QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("Alpha")});
        b.nav.urlList().setChecked(0, true);
        QVERIFY(navigateTo(b.nav, url("/empty")));
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.list(), (QStringList{"alpha", "zeta"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 0);
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("2"));
        QVERIFY(b.records().isEmpty());
    }

    void framesAreWalkedDepthFirst()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/frames")));
        // The address bar and the status show the page's address, not a frame's.
        QCOMPARE(b.nav.SBNav->currentMessage(), url("/frames"));
        QCOMPARE(b.nav.Edit1->text(), url("/frames"));

        QVERIFY(harvest(b.nav, false));
        QVERIFY(b.list().isEmpty());
        QVERIFY(b.records().isEmpty());

        QVERIFY(harvest(b.nav, true));
        QCOMPARE(b.records(), (QStringList{url("/x1"), url("/x2"), url("/x3"), url("/x4")}));
        QCOMPARE(b.list(), b.records());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("4"));
    }

    void aFrameOfAnotherOriginEndsTheWalkUnsorted()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.urlList().append(QStringLiteral("zzz"));
        QVERIFY(navigateTo(b.nav, url("/mixed")));
        QVERIFY(harvest(b.nav, true));
        QVERIFY(b.fake().dialogs.messages.isEmpty());
        QCOMPARE(b.records(), (QStringList{url("/m1"), url("/x3")}));
        QCOMPARE(b.list(), (QStringList{"zzz", url("/m1"), url("/x3")}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("3"));
    }

    void aPopUpGetsAWindowOfItsOwn()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/opener")));
        QVERIFY(b.nav.popups().empty());
        clickPage(b.nav);
        QTRY_COMPARE_WITH_TIMEOUT(b.nav.popups().size(), size_t(1), kLoadTimeout);
        TFormNav &popup = *b.nav.popups().front();
        QVERIFY(popup.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(popup.SBNav->currentMessage(), url("/popup"), kLoadTimeout);
        QCOMPARE(popup.Edit1->text(), url("/popup"));
        QVERIFY(popup.urlList().isEmpty());
        QVERIFY(!popup.cyNavBack->isEnabled());

        // Its harvest fills its own list only.
        QVERIFY(harvest(popup, false));
        QCOMPARE(popup.urlList().texts(), QStringList{url("/p1")});
        QVERIFY(b.list().isEmpty());
    }

    void aMailLinkGoesToTheMailProgram()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/mail")));
        clickPage(b.nav);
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
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        QSignalSpy failed(b.nav.engine(), &BrowserEngine::navigateError);
        b.nav.Edit1->setText(address);
        b.nav.cyNavigate->click();
        QVERIFY(failed.wait(kLoadTimeout));
        QCOMPARE(b.nav.SBNav->currentMessage(), QStringLiteral("Error while navigating to: ") + address);
        QVERIFY(!b.nav.cyStop->isEnabled());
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
        QVERIFY(b.nav.cyStop->isEnabled());
    }

    // The engine has no load that takes the current entry's place: a typed address is a new
    // entry, loaded from the network every time.
    void theAddressBarSkipsTheCache()
    {
        Browser b;
        QVERIFY(shown(b.nav));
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
        QVERIFY(started.isEmpty());
        // The page is still there to harvest.
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.nav.urlList().count(), 6);
    }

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

    void homeTakesTheMainWindowsFieldAsItIsNow()
    {
        Browser b;
        QVERIFY(shown(b.nav));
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
        QCOMPARE(b.fake().dialogs.texts(), QStringList{item + " is not a web address and cannot be opened."});
        QCOMPARE(b.nav.Edit1->text(), url("/links"));
        QVERIFY(started.isEmpty());
        QVERIFY(b.fake().launcher.opened.isEmpty());
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.nav.urlList().count(), 7);
    }

    // Pages of many links and of very long links: every link reaches the list and the
    // history, and a long text widens the list's scrolling by its measured part only.
    void longAndManyLinksAreAllTaken_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("length");
        QTest::newRow("100,000 links") << 100'000 << 0;
        QTest::newRow("links of 1 MB") << 4 << (1 << 20);
    }
    void longAndManyLinksAreAllTaken()
    {
        QFETCH(int, links);
        QFETCH(int, length);
        const QByteArray path = "/many-" + QByteArray::number(links);
        QByteArray page = "<html><body>";
        QStringList expected;
        for (int i = 0; i < links; ++i) {
            const QByteArray href = "/l/" + QByteArray::number(i % (links / 2 + 1)) + QByteArray(length, 'w');
            page += "<a href='" + href + "'>l</a>\n";
            expected.append(url(href.constData()));
        }
        m_server.answer(path, HttpTestServer::html(page + "</body></html>"));
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url(path)));
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.history().count() - 2, links);
        QCOMPARE(b.list(), sortedURLTexts(expected));
        QCOMPARE(b.nav.SBMain->panelText(1), QString::number(b.list().size()));
        const QFontMetrics metrics(b.nav.CheckListBoxURL->font());
        QVERIFY(b.nav.horizontalExtent() > 25);
        QVERIFY(b.nav.horizontalExtent() <= metrics.horizontalAdvance(QString(kMeasuredLength + 1, u'w')) + 25);
    }

    void listCommands()
    {
        Browser b;
        // Ticking on an empty list changes nothing.
        b.nav.cyCheckAll->click();
        QVERIFY(!b.nav.cyDelete->isEnabled());

        b.nav.urlList().append(QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")});
        b.nav.urlList().setChecked(1, true);
        QVERIFY(b.nav.cyDelete->isEnabled());
        QVERIFY(b.nav.cyValidateURL->isEnabled());
        b.nav.cyDelete->click();
        QCOMPARE(b.list(), (QStringList{"c", "b", "d"}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("3"));
        QVERIFY(!b.nav.cyDelete->isEnabled());

        b.nav.CheckListBoxURL->setCurrentIndex(b.nav.urlList().index(1));
        b.nav.Deleteselected1->trigger();
        QCOMPARE(b.list(), (QStringList{"c", "d"}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("2"));

        // The sorted mode keeps the order as items arrive; duplicates and ticks stay.
        b.nav.urlList().setChecked(0, true);
        b.nav.Sortedlist1->trigger();
        QVERIFY(b.nav.Sortedlist1->isChecked());
        QCOMPARE(b.list(), (QStringList{"c", "d"}));
        b.nav.urlList().append(QStringList{QStringLiteral("B"), QStringLiteral("c")});
        QTRY_COMPARE(b.list(), (QStringList{"B", "c", "c", "d"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 1);
        b.nav.Sortedlist1->trigger();
        b.nav.urlList().append(QStringLiteral("a"));
        QCoreApplication::processEvents();
        QCOMPARE(b.list().last(), QStringLiteral("a"));

        // Clearing asks nothing, even with ticked items.
        b.nav.cyCheckAll->click();
        QVERIFY(b.nav.cyDelete->isEnabled());
        // The menu's hint reaches the window's hint panel.
        b.nav.Clearlist1->hover();
        QCOMPARE(b.nav.HintPanel->text(), QStringLiteral("Delete the content of the list without prompt message"));
        b.nav.Clearlist1->trigger();
        QVERIFY(b.list().isEmpty());
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QVERIFY(!b.nav.cyValidateURL->isEnabled());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("0"));
        QVERIFY(b.fake().dialogs.messages.isEmpty());
    }

    void theListWidthStaysWithinTheWindow()
    {
        Browser b;
        b.nav.show();
        QCOMPARE(b.nav.TBResize->minimum(), 249);
        QCOMPARE(b.nav.Panel1->width(), 249);
        b.nav.resize(500, 400);
        QCOMPARE(b.nav.size(), QSize(784, 555));

        b.nav.resize(1100, 700);
        QTRY_COMPARE(b.nav.TBResize->maximum(), 1090);
        b.nav.TBResize->setValue(1000);
        QCOMPARE(b.nav.Panel1->width(), 1000);
        b.nav.resize(900, 700);
        QTRY_COMPARE(b.nav.TBResize->maximum(), 890);
        QCOMPARE(b.nav.TBResize->value(), 890);
        QCOMPARE(b.nav.Panel1->width(), 890);
        b.nav.TBResize->setValue(100);
        QCOMPARE(b.nav.Panel1->width(), 249);
    }

    void placementComesFromThePreferencesAndGoesBackToThem()
    {
        Browser b;
        {
            PreferencesFile ini(b.fake().paths.preferencesFile());
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Top"), 3);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Left"), 4);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Width"), 900);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Height"), 700);
            QVERIFY(ini.save());
        }
        // Width and Height are the outer size: the window's frame is inside them.
        TFormNav nav(b.fake().services, b.windows.form);
        QCOMPARE(nav.size(), QSize(884, 661));
        QCOMPARE(nav.outerSize(), QSize(900, 700));
        QCOMPARE(nav.pos(), QPoint(4, 3));
        nav.show();
        // The first showing centres the window; only the size is kept.
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(nav.pos(), QPoint(std::max(desktop.x(), desktop.x() + (desktop.width() - nav.frameGeometry().width()) / 2),
                                   std::max(desktop.y(), desktop.y() + (desktop.height() - nav.frameGeometry().height()) / 2)));

        b.windows.form.FormNav = &nav;
        nav.resize(800, 600);
        b.windows.form.cySaveOptionsClick();
        PreferencesFile saved(b.fake().paths.preferencesFile());
        saved.load();
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Width"), 0), 816);
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Height"), 0), 639);
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Left"), -1), nav.pos().x());
    }
};

QTEST_MAIN(TestWebMonitor)
#include "test_webmonitor.moc"
