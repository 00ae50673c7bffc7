// The program as `cmake --install` lays it out under a prefix of its own: it starts from
// there, with the libraries and the web engine module of that prefix, and the desktop
// files pass the desktop's own validators.
#include "E2E.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace test_e2e_install {

using namespace quorvane::test;

namespace {

// Build-time application id that names the launcher, the AppStream file and the icon under the
// prefix's share folder.
const QString kAppId = QStringLiteral(QUORVANE_APP_ID);

// Result of a finished command; exitCode stays -1 when run gives up, so any check against 0 fails.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Runs a command to its end; standard error goes with standard output.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A command that outlives kStateWait or crashes returns the default Run: exit code -1 and no
    // output, never a half-read result.
    if (!process.waitForFinished(kStateWait) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // With merged channels readAll holds both standard output and standard error, so a failure
    // message shows everything the command printed.
    return {process.exitCode(), process.readAll()};
}

// Reads the kernel's list of files mapped into a running process, shared libraries included; an
// unreadable file, for example once the process has ended, gives an empty array so every
// contains() check on it fails.
QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

// All slots share one prefix, installed once by initTestCase; QTemporaryDir deletes the whole tree
// when the test object is destroyed.
class TestE2EInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Only joins a prefix-relative path onto the temporary prefix; whether the file exists is for
    // the caller to check.
    QString installed(const QString &path) const { return m_prefix.filePath(path); }

private slots:
    // QtTest runs this before any other slot and runs none of them if it fails, so every test sees
    // a complete install.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // The build tree is installed into the temporary prefix, never into the system's default
        // prefix.
        const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QUORVANE_BUILD_DIR),
                                                          QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, install.output.constData());
    }

    // Each row gives a validator, its arguments, and the file to check relative to the prefix; the
    // file is appended as the last argument.
    void theDesktopFilesPassTheirValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("launcher") << "desktop-file-validate" << QStringList()
                                  << QStringLiteral("share/applications/%1.desktop").arg(kAppId);
        // Without the network: the home page address is not fetched.
        QTest::newRow("AppStream metadata") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                            << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId);
    }
    void theDesktopFilesPassTheirValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        // A missing validator fails the test rather than skipping it, with a message naming the
        // script that installs it.
        QVERIFY2(!QStandardPaths::findExecutable(validator).isEmpty(),
                 qPrintable(validator + QStringLiteral(" is missing: scripts/install-deps.sh installs it")));
        // Checked first, so a file missing from the install reports its own path instead of the
        // validator's complaint.
        QVERIFY2(QFile::exists(installed(file)), qPrintable(file));
        // The fetched list is a local copy, so appending the file is safe; e.g. the AppStream row
        // runs "appstreamcli validate --no-net <prefix>/share/metainfo/<id>.metainfo.xml".
        const Run check = run(validator, arguments << installed(file));
        QVERIFY2(check.exitCode == 0, check.output.constData());
    }

    void theIconIsAScalablePicture()
    {
        QFile icon(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        // Only checks that the file contains an svg element, not that the picture is valid.
        QVERIFY(icon.readAll().contains("<svg"));
    }

    // Both answer without a display.
    void versionAndHelpAnswerOnTheTerminal()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With neither display variable set, the program has nothing to connect to, so it can only
        // pass by answering on the terminal.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const QString program = installed(QStringLiteral("bin/quorvane"));
        const Run version = run(program, {QStringLiteral("--version")}, environment);
        QCOMPARE(version.exitCode, 0);
        // Exact bytes: any extra line, such as a warning on the merged channel, fails the
        // comparison.
        QCOMPARE(version.output, QByteArray("Quorvane " QUORVANE_VERSION "\n"));
        const Run help = run(program, {QStringLiteral("--help")}, environment);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.output.contains("--version") && help.output.contains("--help"), help.output.constData());
    }

    // Its files live in the per-user data folder, not in the bin folder.
    void theInstalledProgramRunsOnItsOwnLibrariesAndWebEngine()
    {
        // The trailing slash makes the checks below match a full path inside the prefix's library
        // folder.
        const QString libraries = installed(QStringLiteral(QUORVANE_LIB_DIR "/"));
        QTemporaryDir dataHome;
        QVERIFY(QDir().mkpath(dataHome.filePath(QStringLiteral("Quorvane"))));
        // Saving the history on exit is switched on, so the end of the test can see where the
        // history file lands.
        QVERIFY(writeBytes(dataHome.filePath(QStringLiteral("Quorvane/quorvane.ini")),
                           "[Captured History]\r\nSave on exiting the software=1\r\n"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        // Keeps the accessibility bridge on, which the AtSpi connection below needs in order to
        // drive the window.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QProcess quorvane;
        quorvane.setProcessEnvironment(environment);
        quorvane.setProcessChannelMode(QProcess::ForwardedChannels);
        quorvane.start(installed(QStringLiteral("bin/quorvane")), {});
        QVERIFY(quorvane.waitForStarted());
        // The pid is taken while the program runs, for the /proc reads that follow.
        const qint64 pid = quorvane.processId();
        QVERIFY(windowShown(QStringLiteral("Quorvane")));
        // Read only once windowShown has returned, so the libraries loaded at start-up are in the
        // map.
        const QByteArray maps = mappedFiles(pid);
        QVERIFY2(maps.contains((libraries + QStringLiteral("libquorvane_ui.so")).toUtf8()), maps.constData());
        // No mapped path may contain the build directory, whatever library it belongs to.
        QVERIFY2(!maps.contains(QUORVANE_BUILD_DIR), "a library of the build tree was loaded");

        // The browser window loads the web engine module, from the prefix too.
        AtSpi a11y;
        QVERIFY(a11y.isConnected());
        QVERIFY(openTheBrowser(a11y, pid));
        const QByteArray module = (libraries + QStringLiteral("libquorvane_webengine.so")).toUtf8();
        // The module is mapped only after the browser opens, so its presence is polled for up to
        // kStateWait.
        QTRY_VERIFY_WITH_TIMEOUT(mappedFiles(pid).contains(module), kStateWait);
        // Qt's web engine core must be mapped as well, wherever it was loaded from.
        QVERIFY(mappedFiles(pid).contains("libQt6WebEngineCore"));

        // terminate sends SIGTERM; a clean exit with code 0 is what triggers the history save
        // checked below.
        quorvane.terminate();
        QVERIFY(quorvane.waitForFinished(kStateWait));
        QCOMPARE(quorvane.exitCode(), 0);
        QVERIFY(QFile::exists(dataHome.filePath(QStringLiteral("Quorvane/Capture History.csv"))));
        // The prefix's bin folder must stay free of the history file.
        QVERIFY(!QFile::exists(installed(QStringLiteral("bin/Capture History.csv"))));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestE2EInstall)

} // namespace test_e2e_install

#include "test_e2e_install.moc"
