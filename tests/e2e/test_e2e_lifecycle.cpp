// The real program in a folder of its own: started with a preferences file, fed two URLs
// through the X clipboard by another program, ended the way a desktop session ends it.
#include "platform/linux/LinuxConnectivity.h"

#include "E2E.h"
#include "HttpTestServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace test_e2e_lifecycle {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Like a user's copy in another program: xclip takes the clipboard and keeps serving it
// in the background until something else is copied.
[[nodiscard]] bool copyToClipboard(const QString &text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted())
        return false;
    xclip.write(text.toUtf8());
    // Closing standard input ends xclip's read; it then keeps serving in the background, so this
    // process finishing with code 0 means the clipboard was taken.
    xclip.closeWriteChannel();
    return xclip.waitForFinished(kStateWait) && xclip.exitCode() == 0;
}

// The program copied into a folder of its own, with the files a test puts there.
struct ProgramFolder {
    QTemporaryDir folder;
    // Initialised from folder, which is declared first; swapping the two members would read an
    // unconstructed QTemporaryDir.
    QString program = folder.filePath(QStringLiteral("quorvane"));
    // The copy's result is not checked here; tests that need the program check that it exists.
    ProgramFolder() { QFile::copy(QStringLiteral(QUORVANE_EXECUTABLE), program); }
    QString path(const QString &name) const { return folder.filePath(name); }
};

} // namespace

class TestE2ELifecycle : public QObject {
    Q_OBJECT

    HttpTestServer m_server;

    bool requested(const QByteArray &path) const
    {
        for (const auto &request : m_server.requests()) {
            if (request.path == path)
                return true;
        }
        return false;
    }

private slots:
    // Whatever box is open, or would open while the program closes.
    void aTerminationSignalEndsTheProgram_data()
    {
        // Columns: the signal to send; the window title to wait for; the preferences to write,
        // none when empty; a folder to create in the way of a file, or empty to make the
        // preferences read-only instead; text standard error must contain.
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("waitFor");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("folderInstead");
        QTest::addColumn<QByteArray>("onStandardError");
        // No preferences, and a folder named quorvane.list where the default list would be, so
        // start-up opens a box titled Error and the signal arrives while it is open.
        QTest::newRow("SIGTERM, start-up box about the default list")
            << int(SIGTERM) << QStringLiteral("Error") << QByteArray() << QStringLiteral("quorvane.list") << QByteArray();
        QTest::newRow("SIGHUP, start-up box about the default list")
            << int(SIGHUP) << QStringLiteral("Error") << QByteArray() << QStringLiteral("quorvane.list") << QByteArray();
        // A folder where the history file would go makes the save on exit fail, which is reported
        // on standard error.
        QTest::newRow("SIGTERM, the history cannot be saved on the way out")
            << int(SIGTERM) << QStringLiteral("Quorvane") << QByteArray("[Captured History]\r\nSave on exiting the software=1\r\n")
            << QStringLiteral("Capture History.csv") << QByteArray("Cannot save the capture history to:");
        // A preferences file marked read-only: no folder in the way.
        QTest::newRow("SIGTERM, the preferences cannot be saved on the way out")
            << int(SIGTERM) << QStringLiteral("Quorvane") << QByteArray("[Options settings]\r\nSave options on exiting the software=1\r\n")
            << QString() << QByteArray("Unable to modify the preference file.");
    }
    void aTerminationSignalEndsTheProgram()
    {
        QFETCH(int, signal);
        QFETCH(QString, waitFor);
        QFETCH(QByteArray, options);
        QFETCH(QString, folderInstead);
        QFETCH(QByteArray, onStandardError);
        ProgramFolder folder;
        QVERIFY(QFile::exists(folder.program));
        const QString ini = folder.path(QStringLiteral("quorvane.ini"));
        // An empty options row writes no preferences file.
        if (!options.isEmpty())
            QVERIFY(writeBytes(ini, options));
        // setPermissions needs the file to exist; the one row with no folder also writes
        // preferences, so the file is there.
        if (folderInstead.isEmpty())
            QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner));
        else
            QVERIFY(QDir().mkpath(folder.path(folderInstead)));

        QProcess quorvane;
        quorvane.setWorkingDirectory(folder.folder.path());
        quorvane.start(folder.program, {});
        QVERIFY(quorvane.waitForStarted());
        QVERIFY(windowShown(waitFor));
        ::kill(pid_t(quorvane.processId()), signal);
        const bool ended = quorvane.waitForFinished(kStateWait);
        // A program still running is killed and reaped before QVERIFY2 returns from the slot, so
        // no process outlives the test.
        if (!ended) {
            quorvane.kill();
            quorvane.waitForFinished();
        }
        QVERIFY2(ended, "the program kept running");
        QCOMPARE(quorvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvane.exitCode(), 0);
        // An empty expectation is contained in any output, so rows without one pass whatever is
        // printed; standard error is readable because the channels are left separate.
        QVERIFY(quorvane.readAllStandardError().contains(onStandardError));
    }

    void capturesReachTheHistoryFileAndThePreferencesSurvive()
    {
        if (!LinuxConnectivity().isInternetConnected())
            QSKIP("the program probes copied URLs only when the machine counts as online");

        // Every probed path answers 200; /first is among them so a probe of it would be recorded
        // and caught by the check after the close.
        for (const QByteArray path : {"/first", "/one", "/two", "/three"})
            m_server.answer(path, {200, {}, {}});
        // The program's plain-HTTP traffic goes through this server as its proxy, so the
        // IP-information service is answered here too.
        m_server.answer("http://ipinfo.io/json", {200, {}, R"({"ip":"198.51.100.4"})"});

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("quorvane"));
        QVERIFY(QFile::copy(QStringLiteral(QUORVANE_EXECUTABLE), program));
        const QString ini = folder.filePath(QStringLiteral("quorvane.ini"));
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Besides the two save options, a hand-written section with a comment is added to
            // check that the program keeps content it does not know.
            file.write("[Captured History]\r\n"
                       "Save on exiting the software=1\r\n"
                       "[Options settings]\r\n"
                       "Save options on exiting the software=1\r\n"
                       "[My notes]\r\n"
                       "; written by hand\r\n"
                       "colour=blue\r\n");
        }

        // On the clipboard before the program starts: never captured.
        QVERIFY(copyToClipboard(m_server.url("/first")));

        QProcess quorvane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Plain-HTTP traffic goes to the test server as a proxy, while no_proxy lets requests to
        // the loopback addresses reach it directly.
        environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
        quorvane.setProcessEnvironment(environment);
        quorvane.setWorkingDirectory(folder.path());
        quorvane.setProcessChannelMode(QProcess::ForwardedChannels);
        quorvane.start(program, {});
        QVERIFY(quorvane.waitForStarted());

        // The window is shown once start-up has run.
        QVERIFY(windowShown(QStringLiteral("Quorvane")));

        QVERIFY(copyToClipboard(m_server.url("/one")));
        // Each probe is awaited before the next copy, so every copy is a separate clipboard change
        // for the program.
        QTRY_VERIFY_WITH_TIMEOUT(requested("/one"), kStateWait);
        QVERIFY(copyToClipboard(m_server.url("/two")));
        QTRY_VERIFY_WITH_TIMEOUT(requested("/two"), kStateWait);
        // One more round trip, so the capture of /two has ended before the close.
        QVERIFY(copyToClipboard(m_server.url("/three")));
        QTRY_VERIFY_WITH_TIMEOUT(requested("/three"), kStateWait);
        // The IP lookup through the proxy must also have happened before the program is closed.
        QTRY_VERIFY_WITH_TIMEOUT(requested("http://ipinfo.io/json"), kStateWait);

        quorvane.terminate();
        QVERIFY(quorvane.waitForFinished(kStateWait));
        QCOMPARE(quorvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvane.exitCode(), 0);
        QVERIFY(!requested("/first"));

        const QByteArray preferences = fileBytes(ini);
        // The history section stays first and unchanged after the program rewrites the file.
        QVERIFY(preferences.startsWith("[Captured History]\r\nSave on exiting the software=1\r\n"));
        QVERIFY(preferences.contains("[Options settings]\r\nSave options on exiting the software=1\r\n"));
        QVERIFY(preferences.contains("; written by hand\r\ncolour=blue\r\n"));
        QVERIFY(preferences.contains("[Clipboard]\r\nMonitor Clipboard for URL=1\r\n"));
        QVERIFY(preferences.contains("[Navigation]\r\n"));
        // Once every CRLF is removed no line feed remains, so every line the program wrote ends in
        // CRLF.
        QVERIFY(!QByteArray(preferences).replace("\r\n", "").contains('\n'));

        const QByteArray history = fileBytes(folder.filePath(QStringLiteral("Capture History.csv")));
        QVERIFY2(!history.isEmpty(), "Capture History.csv was not written");
        const QList<QByteArray> rows = history.split('\n');
        // Finds the row holding the URL as a whole field between commas; no match gives an empty
        // array, so the contains checks below fail.
        auto rowOf = [&](const QString &url) {
            for (const QByteArray &row : rows) {
                if (row.contains("," + url.toUtf8() + ","))
                    return row;
            }
            return QByteArray();
        };
        // Each captured URL's row names the clipboard as its source.
        QVERIFY(rowOf(m_server.url("/one")).contains(",Clipboard,"));
        QVERIFY(rowOf(m_server.url("/two")).contains(",Clipboard,"));
        QVERIFY(!history.contains("/first"));
    }

    // The X server goes away under the program: what the options say to save on leaving
    // is saved all the same.
    void theDisplayGoingAwaySavesWhatTheOptionsSay()
    {
        QProcess display;
        // With -displayfd 1 Xvfb prints its display number on standard output once it accepts
        // connections.
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1024x768x24")});
        QVERIFY(display.waitForStarted());
        // Waits until a whole line has arrived, up to 30 seconds for each read.
        while (!display.canReadLine())
            QVERIFY(display.waitForReadyRead(30000));
        // A line of "99" becomes the display name ":99".
        const QString name = u':' + QString::fromLatin1(display.readLine().trimmed());

        ProgramFolder folder;
        const QString ini = folder.path(QStringLiteral("quorvane.ini"));
        QVERIFY(writeBytes(ini, "[Captured History]\r\nSave on exiting the software=1\r\n"
                                "[Options settings]\r\nSave options on exiting the software=1\r\n"));
        QProcess quorvane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        quorvane.setProcessEnvironment(environment);
        quorvane.start(folder.program, {});
        QVERIFY(quorvane.waitForStarted());
        QProcess search;
        search.setProcessEnvironment(environment);
        // xdotool with --sync blocks until a visible window named exactly Quorvane exists on this
        // display; exit code 0 means it was found.
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Quorvane$")});
        QVERIFY(search.waitForFinished(30000));
        QCOMPARE(search.exitCode(), 0);

        // Killing Xvfb takes the display away from the program, which must still exit within 30
        // seconds having saved both files.
        display.kill();
        QVERIFY(display.waitForFinished());
        QVERIFY(quorvane.waitForFinished(30000));
        QVERIFY(fileBytes(ini).contains("[Clipboard]\r\nMonitor Clipboard for URL=1\r\n"));
        // The history file is written with its header row, starting with the "Date of entry"
        // field.
        QVERIFY(fileBytes(folder.path(QStringLiteral("Capture History.csv"))).startsWith("\"Date of entry\""));
    }

    // A second start on the same folder hands over to the running copy and ends; once
    // that copy has crashed, a start runs again.
    void oneCopyPerProgramFolder()
    {
        // All three starts use the same copied program in the same folder.
        ProgramFolder folder;
        QProcess first;
        first.start(folder.program, {});
        QVERIFY(first.waitForStarted());
        QVERIFY(windowShown(QStringLiteral("Quorvane")));

        QProcess second;
        second.start(folder.program, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The first copy keeps running after the second has handed over and ended.
        QCOMPARE(first.state(), QProcess::Running);

        // SIGKILL gives the first copy no chance to clean up, as in a crash; the third start must
        // still run.
        first.kill();
        QVERIFY(first.waitForFinished());
        QProcess third;
        third.start(folder.program, {});
        QVERIFY(third.waitForStarted());
        QVERIFY(windowShown(QStringLiteral("Quorvane")));
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        // A normal termination of the third copy ends with code 0.
        QCOMPARE(third.exitCode(), 0);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestE2ELifecycle)

} // namespace test_e2e_lifecycle

#include "test_e2e_lifecycle.moc"
