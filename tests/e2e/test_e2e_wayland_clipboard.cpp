// Copies made on a Wayland desktop reach the captured list while the desktop has never
// given the program's windows the focus: the compositor is a headless sway that the
// test's fixture starts, the windows are on an X display of their own.
#include "core/HistoryTable.h"
#include "core/UrlListModel.h"
#include "platform/linux/WaylandClipboardWatcher.h"
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "WaylandCopier.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QProcess>
#include <QTest>

namespace test_e2e_wayland_clipboard {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Generous: reading a copy on a busy machine.
constexpr int kWait = 30000;

struct WaylandDesktop {
    HttpTestServer server;
    WaylandCopier copier;
    // On the clipboard as the program starts: not a copy.
    int earlier = copier.copy(server.url("/earlier").toUtf8());
    FakeServices fake;
    WaylandClipboardWatcher clipboard;
    Services services{fake.dialogs, fake.connectivity, clipboard, fake.paths, fake.launcher, fake.browserChoice};
    TForm1 form{services};
    TForm5 history{services, form};

    WaylandDesktop()
    {
        server.answerOthers({200, {}, {}});
        form.FormCreate();
        form.Form5 = &history;
    }
    // Fails, not skips, when the compositor is not there.
    bool ready()
    {
        if (!copier.connected() || !WaylandClipboardWatcher::available())
            return false;
        return QTest::qWaitFor([this] { return clipboard.watching(); }, kWait);
    }
    QString url(const char *path) const { return server.url(path); }
    qsizetype probes(const QByteArray &path) const
    {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&path](const auto &request) { return request.path == path; });
    }
    QStringList recorded()
    {
        QStringList urls;
        for (int row = 1; row + 1 < history.history().count(); ++row)
            urls << history.history().cell(row, ColURL);
        return urls;
    }
};

} // namespace

class TestE2EWaylandClipboard : public QObject {
    Q_OBJECT
private slots:
    // Each copy once, from a data-control source and from wl-copy; the same text
    // copied again is another copy.
    void eachCopyIsCapturedOnce()
    {
        WaylandDesktop desktop;
        QVERIFY(desktop.ready());
        desktop.form.show();

        desktop.copier.copy(desktop.url("/same").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/same"), 1, kWait);
        desktop.copier.copy(desktop.url("/same").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/same"), 2, kWait);

        QProcess wlCopy;
        // Its server lives on after it returns: it must not hold the test's output open.
        wlCopy.setStandardInputFile(QProcess::nullDevice());
        wlCopy.setStandardOutputFile(QProcess::nullDevice());
        wlCopy.setStandardErrorFile(QProcess::nullDevice());
        wlCopy.start(QStringLiteral("wl-copy"), {desktop.url("/wl-copy")});
        QVERIFY(wlCopy.waitForFinished(kWait));
        QCOMPARE(wlCopy.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/wl-copy"), 1, kWait);

        // A late second notice of any copy above would come before this one's.
        desktop.copier.copy(desktop.url("/last").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/last"), 1, kWait);
        QCOMPARE(desktop.probes("/earlier"), 0);
        QCOMPARE(desktop.server.requests().size(), 4);
        const QStringList expected{desktop.url("/same"), desktop.url("/same"), desktop.url("/wl-copy"),
                                   desktop.url("/last")};
        QTRY_COMPARE_WITH_TIMEOUT(desktop.recorded(), expected, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.form.urlList().texts(),
                                  (QStringList{desktop.url("/last"), desktop.url("/same"), desktop.url("/wl-copy")}),
                                  kWait);
    }

    void aCopyWhileHiddenInTheTrayIsCaptured()
    {
        WaylandDesktop desktop;
        QVERIFY(desktop.ready());
        desktop.form.trayAvailable = [] { return true; };
        desktop.form.CBMinimize->setChecked(true);
        desktop.form.show();
        desktop.form.minimiseApplication();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.form.isVisible() && desktop.form.TrayIcon1->isVisible(), kWait);

        desktop.copier.copy(desktop.url("/in-tray").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.form.urlList().texts(), QStringList{desktop.url("/in-tray")}, kWait);
        QCOMPARE(desktop.form.LastValidURL, desktop.url("/in-tray"));
    }

    // Only the marker is read: the text itself is never asked for.
    void aSecretCopyIsNeverRead()
    {
        WaylandDesktop desktop;
        QVERIFY(desktop.ready());
        const int secret = desktop.copier.copy(desktop.url("/secret").toUtf8(), true);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.copier.asked(secret, "x-kde-passwordManagerHint"), kWait);
        desktop.copier.copy(desktop.url("/after").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/after"), 1, kWait);

        QCOMPARE(desktop.probes("/secret"), 0);
        for (const WaylandCopier::Request &request : desktop.copier.requests()) {
            if (request.copy == secret)
                QCOMPARE(request.format, QByteArray("x-kde-passwordManagerHint"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(desktop.form.urlList().texts(), QStringList{desktop.url("/after")}, kWait);
    }

    void aCopyReplacedWhileReadIsNotCaptured()
    {
        WaylandDesktop desktop;
        QVERIFY(desktop.ready());
        desktop.copier.copy(desktop.url("/replaced").toUtf8(), false, true);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.copier.holding(), kWait);
        desktop.copier.copy(desktop.url("/replacing").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/replacing"), 1, kWait);
        // The replaced copy's text arrives after all.
        desktop.copier.release();
        desktop.copier.copy(desktop.url("/last").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/last"), 1, kWait);

        QCOMPARE(desktop.probes("/replaced"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.form.urlList().texts(),
                                  (QStringList{desktop.url("/last"), desktop.url("/replacing")}), kWait);
    }

    // An owner that never writes is given up after the read limit, and the next copy
    // is captured as usual.
    void anOwnerThatHangsIsGivenUp()
    {
        WaylandDesktop desktop;
        QVERIFY(desktop.ready());
        desktop.copier.copy(desktop.url("/hangs").toUtf8(), false, true);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.copier.holding(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.copier.heldReadersGone(), kWait);
        desktop.copier.copy(desktop.url("/next").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.probes("/next"), 1, kWait);

        QCOMPARE(desktop.probes("/hangs"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.form.urlList().texts(), QStringList{desktop.url("/next")}, kWait);
    }
};

QUORVANE_TEST_MAIN(TestE2EWaylandClipboard)

} // namespace test_e2e_wayland_clipboard

#include "test_e2e_wayland_clipboard.moc"
