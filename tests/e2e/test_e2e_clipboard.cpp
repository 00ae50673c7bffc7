// The real X clipboard, set by another program (xclip), reaches the captured list.
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "platform/linux/QtClipboardWatcher.h"

#include "E2E.h"
#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace test_e2e_clipboard {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The main window on the real X clipboard; everything else is fake.
struct ClipboardWindow {
    explicit ClipboardWindow(bool online = true)
    {
        fake.connectivity.online = online;
        form.FormCreate();
    }

    FakeServices fake;
    QtClipboardWatcher clipboard;
    Services services{fake.dialogs, fake.connectivity, clipboard, fake.paths, fake.launcher, fake.browserChoice};
    TForm1 form{services};
};

} // namespace

class TestE2EClipboard : public QObject {
    Q_OBJECT
private slots:
    void urlCopiedByAnotherProgramIsCaptured()
    {
        HttpTestServer server;
        server.answer("/page", {200, {}, {}});
        ClipboardWindow window;
        TForm1 &form = window.form;
        form.show();

        const QString url = server.url("/page");
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted());
        xclip.write(url.toUtf8());
        xclip.closeWriteChannel();

        QTRY_COMPARE_WITH_TIMEOUT(form.urlList().texts(), QStringList{url}, kStateWait);
        QCOMPARE(form.LastValidURL, url);
        QCOMPARE(form.listState(), QStringLiteral("Modified"));
        // The same copy told of again is no new copy: not probed again.
        QSignalSpy done(&form, &TForm1::captureFinished);
        emit window.clipboard.changed();
        QCOMPARE(done.count(), 1);
        QCOMPARE(server.requests().size(), 1);
        xclip.kill();
        xclip.waitForFinished();
    }

    // A password manager's copy right after an ordinary one, at several gaps.
    void aSecretCopiedRightAfterAnOrdinaryCopyNeverLeaks()
    {
        HttpTestServer server;
        ClipboardWindow window;
        TForm1 &form = window.form;
        form.show();
        const QString base = server.url("");
        for (int i = 0; i < 20; ++i) {
            server.answer(QStringLiteral("/ordinary-%1").arg(i).toUtf8(), {200, {}, {}});
            server.answer(QStringLiteral("/secret-%1").arg(i).toUtf8(), {200, {}, {}});
        }
        for (const int gap : {2, 5, 10}) {
            const QByteArray last = "/last-" + QByteArray::number(gap);
            server.answer(last, {200, {}, {}});
            QProcess copier;
            copier.start(QStringLiteral(QUORVANE_TEST_COPIER),
                         {base, QStringLiteral("20"), QString::number(gap), base + QString::fromLatin1(last)});
            QVERIFY(copier.waitForStarted());
            const auto lastRequested = [&server, &last] {
                return std::any_of(server.requests().begin(), server.requests().end(),
                                   [&last](const auto &request) { return request.path == last; });
            };
            // A copier that ended early can no longer be read: said at once, not after
            // the whole wait.
            QTRY_VERIFY_WITH_TIMEOUT(lastRequested() || copier.state() == QProcess::NotRunning, kStateWait);
            QVERIFY2(lastRequested(), qPrintable(QStringLiteral("the copier ended: exit code %1, %2")
                                                     .arg(copier.exitCode())
                                                     .arg(copier.errorString())));
            copier.kill();
            copier.waitForFinished();
            for (const auto &request : server.requests())
                QVERIFY2(!request.path.startsWith("/secret"), request.path.constData());
            for (const QString &text : form.urlList().texts())
                QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
            QVERIFY(!form.Memo1->toPlainText().contains(QStringLiteral("secret")));
        }
    }

    // As a file manager copies files: only a list of file addresses, no text.
    void aCopiedFileListIsNotText()
    {
        ClipboardWindow window(false);
        TForm1 &form = window.form;
        // Offline without validation every text is taken.
        form.CBValidateClipboardURL->setChecked(false);
        form.show();

        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), QStringLiteral("text/uri-list")});
        QVERIFY(xclip.waitForStarted());
        xclip.write("file:///home/user/Documents/salary-2024.pdf\r\n");
        xclip.closeWriteChannel();
        // Any notice may be a late one about an earlier test's copy; and xclip takes the
        // clipboard some time after it starts: a text copied before then would be the one
        // overwritten. So wait until the file list really is on the clipboard.
        const auto holdsFileList = [] {
            const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
            return mime && mime->formats().contains(QStringLiteral("text/uri-list"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsFileList(), kStateWait);
        // Told of it, once and again: still one copy, still nothing.
        for (int notice = 0; notice < 2; ++notice) {
            emit window.clipboard.changed();
            QVERIFY(form.urlList().isEmpty());
        }

        QProcess text;
        text.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(text.waitForStarted());
        text.write("plain.example");
        text.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(form.urlList().texts(), QStringList{QStringLiteral("plain.example")}, kStateWait);
        for (QProcess *process : {&xclip, &text}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Local files copied with their addresses as text, as a file manager offers them,
    // are never probed; a web browser's link offered the same way is. The program's
    // traffic goes through a proxy, which sees every request.
    void copiedLocalFilesNeverLeaveTheMachine_data()
    {
        QTest::addColumn<QStringList>("offer");
        QTest::addColumn<bool>("captured");
        const QString uriList = QStringLiteral("text/uri-list"), text = QStringLiteral("text/plain");
        QTest::newRow("file address as list and text")
            << QStringList{uriList, "file:///home/user/doc.txt\r\n", text, "file:///home/user/doc.txt"} << false;
        QTest::newRow("files as list, paths as text")
            << QStringList{uriList, "file:///home/user/a.txt\r\nfile:///home/user/b.txt\r\n", text,
                           "/home/user/a.txt\n/home/user/b.txt"}
            << false;
        QTest::newRow("file address as text") << QStringList{text, "file:///home/user/doc.txt"} << false;
        QTest::newRow("a browser's link")
            << QStringList{uriList, "http://links.example/page\r\n", text, "http://links.example/page"} << true;
    }
    void copiedLocalFilesNeverLeaveTheMachine()
    {
        QFETCH(QStringList, offer);
        QFETCH(bool, captured);
        HttpTestServer proxy;
        proxy.answerOthers({200, {}, {}});
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        FakeServices fake;
        QtClipboardWatcher clipboard;
        Services services{fake.dialogs, fake.connectivity, clipboard, fake.paths, fake.launcher, fake.browserChoice};
        TForm1 form(services);
        form.FormCreate();
        form.show();

        QProcess copier;
        copier.start(QStringLiteral(QUORVANE_TEST_COPIER), QStringList{QStringLiteral("--offer")} + offer);
        QVERIFY(copier.waitForStarted());
        // Then a text of its own, once the offer is on the clipboard: when it is in the
        // list, the offer's capture has run.
        const auto holdsOffer = [&offer] {
            const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
            return mime && mime->data(offer[0]) == offer[1].toUtf8();
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsOffer(), 15000);
        const QString after = QStringLiteral("http://after.example/") + QTest::currentDataTag();
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted());
        xclip.write(after.toUtf8());
        xclip.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(form.urlList().texts().contains(after), 15000);

        for (const auto &request : proxy.requests())
            QVERIFY2(!request.path.contains("home"), request.path.constData());
        QCOMPARE(form.urlList().count(), captured ? 2 : 1);
        for (QProcess *process : {&copier, &xclip}) {
            process->kill();
            process->waitForFinished();
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

QUORVANE_TEST_MAIN(TestE2EClipboard)

} // namespace test_e2e_clipboard

#include "test_e2e_clipboard.moc"
