// The real X clipboard, set by another program (xclip), reaches the captured list.
#include "ui/Main.h"

#include "core/UrlListModel.h"
#include "platform/linux/QtClipboardWatcher.h"

#include "FakeServices.h"
#include "HttpTestServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

class TestE2EClipboard : public QObject {
    Q_OBJECT
private slots:
    void urlCopiedByAnotherProgramIsCaptured()
    {
        HttpTestServer server;
        server.answer("/page", {200, {}, {}});
        FakeServices fake;
        QtClipboardWatcher clipboard;
        Services services{fake.dialogs, fake.connectivity, clipboard, fake.paths, fake.launcher, fake.browserChoice};
        TForm1 form(services);
        form.FormCreate();
        form.show();

        const QString url = server.url("/page");
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted());
        xclip.write(url.toUtf8());
        xclip.closeWriteChannel();

        QTRY_COMPARE_WITH_TIMEOUT(form.urlList().texts(), QStringList{url}, 15000);
        QCOMPARE(form.LastValidURL, url);
        QCOMPARE(form.listState(), QStringLiteral("Modified"));
        xclip.kill();
        xclip.waitForFinished();
    }
};

QTEST_MAIN(TestE2EClipboard)
#include "test_e2e_clipboard.moc"
