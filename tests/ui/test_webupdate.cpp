/*
 * Tests the web-update window TForm6 against fake services, a fake system description and a local
 * HTTP test server that serves the update, log and download pages. Each test builds a Fixture,
 * which owns all of these and builds the window only on the first window() call, so a test can set
 * server answers, the running version, connectivity or the update page's address before the window
 * exists. A check runs asynchronously and ends with the checkFinished signal, which tests catch
 * with a QSignalSpy made before the click. The tests cover how the page is read, the offline
 * warning, checks started by activation, the download question, the time limit, screen-reader
 * names and the log link.
 */
#include "ui/dialogs/WebUpdate.h"

#include "FakeServices.h"
#include "FakeSystemInfo.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>
#include <QToolButton>

namespace test_webupdate {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The expected warning's first line, ending in CRLF; the tests append the LAN line directly after
// it, so the whole warning must equal these characters plus that line.
const QString kOfflineWarning = QStringLiteral(
    "No Internet connection found. Please, connect to the Internet before attemping an update.\r\n");

// Joins the lines with lineEnd and ends with one more, so page({"a", "b"}) gives "a\r\nb\r\n" and
// every line, the last included, is terminated; rows that need an unterminated last line build the
// body by hand.
QByteArray page(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\r\n")
{
    return lines.join(lineEnd) + lineEnd;
}

// A 200 answer with no extra headers whose body has the marker line directly followed by
// "<p>version</p>", the layout the check reads successfully in the data rows below.
HttpTestServer::Answer pageWithVersion(const QByteArray &version)
{
    return {200, {}, page({"<html><body>", "<p>***version***</p>", "<p>" + version + "</p>", "</body></html>"})};
}

// A port on which nobody listens.
QUrl deadAddress()
{
    // listen() with no port lets the system pick a free loopback port; closing it at once leaves
    // that port without a listener, so a request there is refused rather than left waiting.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/update.html").arg(port));
}

// The update window over fake services, with the maker's site on a local server.
struct Fixture {
    FakeServices fake;
    FakeSystemInfo system;
    HttpTestServer server;
    // Every address points at the local server; tests may overwrite updatePage before window()
    // builds the form, or reset form afterwards so the next window is built with the new value.
    MakerSite site;
    // Members are built in declaration order, so server exists before site calls server.url() and
    // fake before services takes its parts.
    Services services;
    // Left empty until window() is called; reset() makes the next window() call build a fresh
    // form.
    std::unique_ptr<TForm6> form;

    // When dialogs is given, the services use it in place of fake.dialogs; the caller must keep it
    // alive as long as the fixture.
    explicit Fixture(Dialogs *dialogs = nullptr)
        : site{QUrl(server.url("/update.html")), QUrl(server.url("/log.html")), server.url("/download/"),
               QUrl(server.url("/")), QStringLiteral("author@quillmoor.example")},
          services{dialogs ? *dialogs : fake.dialogs, fake.connectivity, fake.clipboard, fake.paths,
                   fake.launcher, fake.browserChoice}
    {
    }
    TForm6 &window()
    {
        if (!form)
            form = std::make_unique<TForm6>(services, system, site);
        return *form;
    }
    // Runs a version check to its end.
    void check()
    {
        // The spy is made before the click so a signal emitted during the click itself is caught;
        // the check then passes if it already fired or fires within 10 seconds.
        QSignalSpy finished(&window(), &TForm6::checkFinished);
        window().cyCheckUpdateClick();
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
    }
    // Label7 and Label8 hold the web version and the version status, as their captions Label3 and
    // Label4 show.
    QStringList labels() { return {window().Label7->text(), window().Label8->text()}; }
    // The download for the 64-bit build, matching the "64Bits" that the window shows from the fake
    // system description.
    QUrl download() const { return QUrl(server.url("/download/Quorvane_64bits.zip")); }
};

// An update site that answers with a page it sends one byte at a time, never falling
// silent long enough for a silence limit to end the request.
class TricklingServer : public QTcpServer {
public:
    // Content-Length promises 1,000,000 bytes but one byte goes every 50 ms, so the body would
    // take 1,000,000 × 50 ms = 50,000 s, about 14 hours; the request never ends by itself within a
    // test.
    TricklingServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is parented to the server and the timer to the socket, so deleting
                // the server stops the dripping and frees both.
                socket->setParent(this);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                drip->start(50);
            }
        });
    }
    // Same path as the Fixture's update page, on this server's own port.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/update.html").arg(serverPort())); }
};

// Shows each box as a window of its own that takes the activation while it is up, as
// a real modal box does.
class WindowDialogs : public FakeDialogs {
public:
    // The box is a real top-level window activated before the answer is given, so the update
    // window loses activation while it is up and can regain it once the box is destroyed on
    // return.
    Answer message(MessageKind kind, const QString &text, MessageButtons buttons) override
    {
        QWidget box;
        box.setWindowTitle(QStringLiteral("box"));
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            qWarning("the box did not become active");
        return FakeDialogs::message(kind, text, buttons);
    }
};

} // namespace

class TestWebUpdate : public QObject {
    Q_OBJECT
private slots:
    void createdWithTheRunningVersionAndNothingChecked()
    {
        Fixture f;
        TForm6 &form = f.window();
        QCOMPARE(form.windowTitle(), QStringLiteral("Quorvane Web Update"));
        QCOMPARE((QStringList{form.Label1->text(), form.Label2->text(), form.Label3->text(), form.Label4->text()}),
                 (QStringList{"Quorvane is:", "Current version is:", "Web version is:", "Version status:"}));
        QCOMPARE((QStringList{form.Label5->text(), form.Label6->text(), form.Label7->text(), form.Label8->text()}),
                 (QStringList{"64Bits", "1.0.0.0", "Unknown", "Unknown"}));
        QCOMPARE(form.size(), QSize(501, 296));
        QVERIFY(f.server.requests().isEmpty());
    }

    // The rows fix the reading rules: the running and web versions are compared as exact,
    // case-sensitive strings and any difference, an older web version included, is "Out of date";
    // the version comes from the line after the last marker, which must stand unindented on its
    // own line and be followed by a "<p>…</p>" line; a bare version line, a missing marker, a
    // non-200 status or 2 MiB (2,097,152 bytes) of text before the page all leave "Unknown".
    void checkReadsTheVersionAfterTheLastMarker_data()
    {
        QTest::addColumn<HttpTestServer::Answer>("answer");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("webVersion");
        QTest::addColumn<QString>("status");
        const QByteArray marker = "<p>***version***</p>";
        QTest::newRow("same version") << pageWithVersion("1.0.0.0") << "1.0.0.0" << "1.0.0.0" << "Up to date";
        QTest::newRow("newer published") << pageWithVersion("1.0.0.1") << "1.0.0.0" << "1.0.0.1" << "Out of date";
        QTest::newRow("running newer") << pageWithVersion("0.9.9.9") << "1.0.0.0" << "0.9.9.9" << "Out of date";
        QTest::newRow("letter case differs") << pageWithVersion("1.0.0.A") << "1.0.0.a" << "1.0.0.A" << "Out of date";
        QTest::newRow("program without version") << pageWithVersion("1.0.0.0") << "" << "1.0.0.0" << "Out of date";
        QTest::newRow("two markers, the last wins")
            << HttpTestServer::Answer{200, {}, page({marker, "<p>1.0.0.0</p>", marker, "<p>2.0.0.0</p>"})}
            << "1.0.0.0" << "2.0.0.0" << "Out of date";
        QTest::newRow("line feeds only")
            << HttpTestServer::Answer{200, {}, page({"<html>", marker, "<p>1.0.0.0</p>"}, "\n")} << "1.0.0.0"
            << "1.0.0.0" << "Up to date";
        QTest::newRow("indented marker")
            << HttpTestServer::Answer{200, {}, page({"  " + marker, "<p>1.0.0.0</p>"})} << "1.0.0.0" << "Unknown"
            << "Unknown";
        QTest::newRow("marker is the last line")
            << HttpTestServer::Answer{200, {}, "<html>\r\n" + marker} << "1.0.0.0" << "Unknown" << "Unknown";
        QTest::newRow("short line after the marker")
            << HttpTestServer::Answer{200, {}, page({marker, "1.0.0.0", "</html>"})} << "1.0.0.0" << "Unknown"
            << "Unknown";
        QTest::newRow("no marker") << HttpTestServer::Answer{200, {}, page({"<html>", "<p>1.0.0.0</p>"})}
                                   << "1.0.0.0" << "Unknown" << "Unknown";
        // A JSON body with a "version" key is read as well; one without that key leaves the
        // version unknown.
        QTest::newRow("json version")
            << HttpTestServer::Answer{200, {{"Content-Type", "application/json"}}, R"({"version":"1.0.0.1"})"}
            << "1.0.0.0" << "1.0.0.1" << "Out of date";
        QTest::newRow("json without version")
            << HttpTestServer::Answer{200, {}, R"({"latest":"1.0.0.1"})"} << "1.0.0.0" << "Unknown" << "Unknown";
        QTest::newRow("status 500") << HttpTestServer::Answer{500, {}, pageWithVersion("1.0.0.0").body} << "1.0.0.0"
                                    << "Unknown" << "Unknown";
        QTest::newRow("endless page")
            << HttpTestServer::Answer{200, {}, QByteArray(2 * 1024 * 1024, 'x') + pageWithVersion("1.0.0.0").body}
            << "1.0.0.0" << "Unknown" << "Unknown";
    }
    void checkReadsTheVersionAfterTheLastMarker()
    {
        QFETCH(HttpTestServer::Answer, answer);
        QFETCH(QString, running);
        QFETCH(QString, webVersion);
        QFETCH(QString, status);
        Fixture f;
        f.server.answer("/update.html", answer);
        f.system.version = running;
        QSignalSpy finished(&f.window(), &TForm6::checkFinished);
        f.window().cyCheckUpdateClick();
        // "Checking..." must appear synchronously, right after the click and before any answer
        // arrives.
        QCOMPARE(f.labels(), (QStringList{"Checking...", "Checking..."}));
        QVERIFY(finished.wait(10000));
        QCOMPARE(f.labels(), (QStringList{webVersion, status}));
        // Exactly one GET per check, whatever the answer was.
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    }

    void aPageThatCannotBeReadLeavesTheVersionUnknown()
    {
        Fixture redirected;
        // A 302 is not followed: only one request reaches the server and /moved, which holds a
        // readable version, is never read.
        redirected.server.answer("/update.html", {302, {{"Location", redirected.server.url("/moved").toLatin1()}}, {}});
        redirected.server.answer("/moved", pageWithVersion("1.0.0.0"));
        redirected.check();
        QCOMPARE(redirected.labels(), (QStringList{"Unknown", "Unknown"}));
        QCOMPARE(redirected.server.requests().size(), 1);

        Fixture dead;
        dead.site.updatePage = deadAddress();
        dead.check();
        QCOMPARE(dead.labels(), (QStringList{"Unknown", "Unknown"}));
    }

    // An empty address stands for a name that could not be resolved and is shown as "none found".
    void offlineWarnsWithTheLanAddress_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("lanLine");
        QTest::newRow("check") << false << "192.168.1.20" << "LAN IP Address: 192.168.1.20";
        QTest::newRow("check, name unresolved")
            << false << "" << "LAN IP Address: none found";
        QTest::newRow("download") << true << "10.0.0.7" << "LAN IP Address: 10.0.0.7";
    }
    void offlineWarnsWithTheLanAddress()
    {
        QFETCH(bool, download);
        QFETCH(QString, address);
        QFETCH(QString, lanLine);
        Fixture f;
        f.fake.connectivity.online = false;
        f.system.address = address;
        if (download)
            f.window().cyDownloadUpdateClick();
        else
            f.window().cyCheckUpdateClick();
        // Check and Download both stop at the warning: one Cancel-only box, no request to the
        // server and nothing opened.
        QTRY_COMPARE(f.fake.dialogs.messages.size(), 1);
        const ShownMessage &warning = f.fake.dialogs.messages.first();
        QCOMPARE(warning.kind, MessageKind::Warning);
        QCOMPARE(warning.text, kOfflineWarning + lanLine);
        QCOMPARE(warning.buttons, MessageButtons::Cancel);
        QCOMPARE(f.labels(), (QStringList{"Unknown", "Unknown"}));
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.fake.launcher.opened.isEmpty());
    }

    // Activating the window starts a check; the offline box takes the activation and hands it back
    // when it closes, and that return must not start another check and another box.
    void theWarningsOwnReactivationStartsNoCheck()
    {
        WindowDialogs boxes;
        Fixture f(&boxes);
        f.fake.connectivity.online = false;
        TForm6 &form = f.window();
        // Becoming active checks, and finds the machine offline.
        form.show();
        QTRY_COMPARE(boxes.messages.size(), 1);
        // The closed box hands the activation back.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(boxes.messages.size(), 1);
        QVERIFY(!form.isChecking());

        // The user goes to another window and comes back: that asks again.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        QTRY_COMPARE(boxes.messages.size(), 2);
        // The fake system description's lookup count reaches 2, one per warning shown.
        QCOMPARE(f.system.lookups, 2);
    }

    // Activation does not start a second check; a click on Check starts a new one at
    // once; Download does not wait: the version last read decides.
    void commandsAnswerAtOnceWhileACheckRuns()
    {
        Fixture f;
        f.server.answer("/update.html", pageWithVersion("1.0.0.0"));
        f.check();
        QCOMPARE(f.labels(), (QStringList{"1.0.0.0", "Up to date"}));
        HttpTestServer::Answer silent;
        // With silent set the server does not answer, so this check stays running, as isChecking()
        // confirms later.
        silent.silent = true;
        f.server.answer("/update.html", silent);
        QSignalSpy finished(&f.window(), &TForm6::checkFinished);
        f.window().cyCheckUpdateClick();
        QCOMPARE(f.labels(), (QStringList{"Checking...", "Checking..."}));
        f.window().show(); // activation while the check runs
        // Two requests: the first check and the clicked one; the final count of 3 shows that the
        // activation during the running check added none.
        QTRY_COMPARE(f.server.requests().size(), 2);

        f.fake.dialogs.answers.enqueue(Answer::Yes);
        f.window().cyDownloadUpdateClick();
        QCOMPARE(f.fake.dialogs.texts(), QStringList{"Your version of Quorvane is up to date. Proceed with the download anyway?"});
        QCOMPARE(f.fake.launcher.opened, QList<QUrl>{f.download()});
        QVERIFY(f.window().isChecking());

        // Check starts over and reads the page as it is now.
        f.server.answer("/update.html", pageWithVersion("1.0.0.1"));
        // Clicking Check again drops the silent check and starts a new one; finished.size() of 1
        // shows the dropped check never emits checkFinished.
        f.window().cyCheckUpdateClick();
        QVERIFY(finished.wait(10000));
        QCOMPARE(f.labels(), (QStringList{"1.0.0.1", "Out of date"}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(f.server.requests().size(), 3);
    }

    // The limit bounds the whole check, also against a server that never falls silent.
    void aCheckEndsWithinItsLimitAndSaysWhy_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("why");
        QTest::newRow("trickling page") << "trickle" << "Check failed: no answer from the update site within 1 seconds.";
        QTest::newRow("refused") << "dead" << "Check failed: the update site refused the connection.";
        QTest::newRow("not found") << "404" << "Check failed: the update page was not found.";
        QTest::newRow("server error") << "500" << "Check failed: the update site answered with status 500.";
        QTest::newRow("no version") << "page" << "Check failed: the update page shows no version.";
    }
    void aCheckEndsWithinItsLimitAndSaysWhy()
    {
        QFETCH(QString, site);
        QFETCH(QString, why);
        Fixture f;
        // Made for every row but used only by the "trickle" row; the "404" row sets no answer for
        // the page, which the expected text reports as not found.
        TricklingServer trickling;
        if (site == u"trickle")
            f.site.updatePage = trickling.url();
        else if (site == u"dead")
            f.site.updatePage = deadAddress();
        else if (site == u"500")
            f.server.answer("/update.html", {500, {}, "busy"});
        else if (site == u"page")
            f.server.answer("/update.html", {200, {}, "<html></html>"});
        // One second stands against the trickling server's 50,000 seconds, so only a limit on the
        // whole check, not a silence limit, can end it in time.
        f.window().checkTimeLimit = std::chrono::seconds(1);
        f.check();
        QCOMPARE(f.labels(), (QStringList{"Unknown", "Unknown"}));
        QCOMPARE(f.window().LabelCheckFailed->text(), why);
        QVERIFY(!f.window().LabelCheckFailed->isHidden());

        // A check that reads the version takes the words away.
        f.site.updatePage = QUrl(f.server.url("/update.html"));
        f.server.answer("/update.html", pageWithVersion("1.0.0.1"));
        // The form is rebuilt so the new window uses the restored update page; a successful read
        // must hide the failure text.
        f.form.reset();
        f.check();
        QVERIFY(f.window().LabelCheckFailed->isHidden());
    }

    // A screen reader reads each value with its caption, as the eye does.
    void valueLabelsReadWithTheirCaption()
    {
        Fixture f;
        f.server.answer("/update.html", pageWithVersion("1.0.0.1"));
        f.check();
        QStringList names;
        for (QLabel *value : {f.window().Label5, f.window().Label6, f.window().Label7, f.window().Label8})
            names << QAccessible::queryAccessibleInterface(value)->text(QAccessible::Name);
        QCOMPARE(names, (QStringList{"Quorvane is: 64Bits", "Current version is: 1.0.0.0", "Web version is: 1.0.0.1",
                                     "Version status: Out of date"}));
    }

    void downloadChecksFirstAndAsksWhenUpToDate_data()
    {
        QTest::addColumn<QByteArray>("published");
        QTest::addColumn<bool>("checkedBefore");
        // Answers are queued for the fake dialogs in order; the "box closed" row queues none, and
        // the download must then stay unopened.
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("up to date, yes") << QByteArray("1.0.0.0") << false << QList<Answer>{Answer::Yes} << true << true;
        QTest::newRow("up to date, no") << QByteArray("1.0.0.0") << false << QList<Answer>{Answer::No} << true << false;
        QTest::newRow("up to date, box closed") << QByteArray("1.0.0.0") << false << QList<Answer>{} << true << false;
        // Out of date, or a version the page shows as "1.0" that cannot be read, opens the
        // download without a question.
        QTest::newRow("out of date") << QByteArray("1.0.0.1") << false << QList<Answer>{} << false << true;
        QTest::newRow("version unreadable") << QByteArray("1.0") << false << QList<Answer>{} << false << true;
        QTest::newRow("checked before, up to date") << QByteArray("1.0.0.0") << true << QList<Answer>{Answer::Yes}
                                                    << true << true;
    }
    void downloadChecksFirstAndAsksWhenUpToDate()
    {
        QFETCH(QByteArray, published);
        QFETCH(bool, checkedBefore);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        Fixture f;
        f.server.answer("/update.html", pageWithVersion(published));
        if (checkedBefore)
            f.check();
        for (Answer answer : answers)
            f.fake.dialogs.answers.enqueue(answer);
        QSignalSpy finished(&f.window(), &TForm6::checkFinished);
        f.window().cyDownloadUpdateClick();
        // Without an earlier check, Download runs one first and acts only when it finishes.
        if (!checkedBefore)
            QVERIFY(finished.wait(10000));
        // The page was read once, by the check before or by the one the download ran.
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.fake.dialogs.texts(),
                 asked ? QStringList{"Your version of Quorvane is up to date. Proceed with the download anyway?"}
                       : QStringList{});
        if (asked) {
            QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Information);
            QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::YesNo);
        }
        QCOMPARE(f.fake.launcher.opened, opened ? QList<QUrl>{f.download()} : QList<QUrl>{});
    }

    // The log opens through the launcher's opened list, not started, and being offline neither
    // blocks it nor shows a warning.
    void updateLogOpensWithTheDefaultHandlerEvenOffline()
    {
        Fixture f;
        f.fake.connectivity.online = false;
        f.window().cyCheckLog->click();
        QCOMPARE(f.fake.launcher.opened, QList<QUrl>{QUrl(f.server.url("/log.html"))});
        QVERIFY(f.fake.launcher.started.isEmpty());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }
};

QUORVANE_TEST_MAIN(TestWebUpdate)

} // namespace test_webupdate

#include "test_webupdate.moc"
