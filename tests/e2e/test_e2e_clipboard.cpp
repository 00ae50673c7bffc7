// The real X clipboard, set by another program (xclip), reaches the captured list.
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "platform/linux/QtClipboardWatcher.h"

#include "E2E.h"
#include "FakeServices.h"
#include "HttpTestServer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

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
            QTRY_VERIFY_WITH_TIMEOUT(lastRequested(), kStateWait);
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
};

QTEST_MAIN(TestE2EClipboard)
#include "test_e2e_clipboard.moc"
