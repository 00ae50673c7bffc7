// The real program: its browser, opened from the main window as a user (here a screen
// reader) would, loads a local page and harvests its links into the capture history. It
// runs as the test does (root on a build machine) with no web engine variables set.
#include "AtSpi.h"
#include "E2E.h"
#include "HttpTestServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace test_e2e_browser {

using namespace quorvane::test;

namespace {

bool webEngineMapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

class TestE2EBrowser : public QObject {
    Q_OBJECT

    HttpTestServer m_server;

    bool requested(const QByteArray &path) const
    {
        return std::any_of(m_server.requests().begin(), m_server.requests().end(),
                           [&](const auto &request) { return request.path == path; });
    }

private slots:
    void theBrowserHarvestsALocalPageIntoTheHistory()
    {
        // The image at the end is asked for once the links before it are in the page.
        m_server.answer("/page", HttpTestServer::html("<html><body><a href='/one'>1</a><a href='/two'>2</a>"
                                                      "<a href='/one'>1 again</a><a href='mailto:a@example.org'>m</a>"
                                                      "<img src='/end.png'></body></html>"));
        m_server.answer("/end.png", {200, {}, {}});
        m_server.answer("http://ipinfo.io/json", {200, {}, R"({"ip":"198.51.100.4"})"});

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("quorvane"));
        QVERIFY(QFile::copy(QStringLiteral(QUORVANE_EXECUTABLE), program));
        {
            QFile ini(folder.filePath(QStringLiteral("quorvane.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[WB Navigation]\r\nHome page=" + m_server.url("/page").toUtf8()
                      + "\r\n[Captured History]\r\nSave on exiting the software=1\r\n");
        }

        QProcess quorvane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
        // The program itself must know how to start the engine, as root too.
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        quorvane.setProcessEnvironment(environment);
        quorvane.setWorkingDirectory(folder.path());
        quorvane.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        quorvane.start(program, {});
        QVERIFY(quorvane.waitForStarted());
        const qint64 pid = quorvane.processId();
        QVERIFY(windowShown(QStringLiteral("Quorvane")));
        QVERIFY2(!webEngineMapped(pid), "the web engine was loaded before the browser was shown");

        AtSpi a11y;
        QVERIFY(a11y.isConnected());
        QVERIFY(openTheBrowser(a11y, pid));
        QTRY_VERIFY_WITH_TIMEOUT(webEngineMapped(pid), kStateWait);

        std::optional<AtSpi::Object> browser;
        QTRY_VERIFY_WITH_TIMEOUT((browser = a11y.find(pid, QStringLiteral("Quorvane integrated browser"))), kStateWait);
        std::optional<AtSpi::Object> home;
        QTRY_VERIFY_WITH_TIMEOUT(
            (home = a11y.find(*browser, QStringLiteral("Navigate to the home page defined into the software option."))),
            kStateWait);
        QVERIFY(a11y.press(*home));
        QTRY_VERIFY_WITH_TIMEOUT(requested("/end.png"), kStateWait);

        std::optional<AtSpi::Object> harvest;
        QTRY_VERIFY_WITH_TIMEOUT(
            (harvest = a11y.find(*browser, QStringLiteral("Grab all URL from one single page (single frame) of the "
                                                          "integrated browser"))),
            kStateWait);
        QVERIFY(a11y.press(*harvest));
        // The count panel shows the three distinct addresses.
        QTRY_VERIFY_WITH_TIMEOUT(a11y.find(*browser, QStringLiteral("3")), kStateWait);

        quorvane.terminate();
        QVERIFY(quorvane.waitForFinished(kStateWait));
        QCOMPARE(quorvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvane.exitCode(), 0);
        // As root the engine runs without its sandbox, and the program says so once.
        const QByteArray errors = quorvane.readAllStandardError();
        QCOMPARE(errors.count("without its sandbox"), geteuid() == 0 ? 1 : 0);

        const QByteArray history = fileBytes(folder.filePath(QStringLiteral("Capture History.csv")));
        QStringList browserRows;
        for (const QByteArray &row : history.split('\n')) {
            if (row.contains(",Browser,"))
                browserRows.append(QString::fromUtf8(row.trimmed()));
        }
        QCOMPARE(browserRows.size(), 4);
        QVERIFY(browserRows[0].contains(m_server.url("/one")));
        QVERIFY(browserRows[1].contains(m_server.url("/two")));
        QVERIFY(browserRows[2].contains(m_server.url("/one")));
        QVERIFY(browserRows[3].contains(QStringLiteral("mailto:a@example.org")));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestE2EBrowser)

} // namespace test_e2e_browser

#include "test_e2e_browser.moc"
