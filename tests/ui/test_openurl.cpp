#include "platform/linux/QtLauncher.h"
#include "ui/widgets/OpenURL.h"

#include "FakeServices.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kOffline = QStringLiteral("Internet is not connected. Proceed anyway?");
const QString kURL = QStringLiteral("www.example.com/a b?q=1");
const QString kAsOpened = QStringLiteral("http://www.example.com/a%20b?q=1");

enum class Choice { None, Present, FileGone, FolderGone };

// A program file that can be started.
[[nodiscard]] bool makeProgram(const QString &path, const QByteArray &script = "#!/bin/sh\n")
{
    return writeBytes(path, script)
        && QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

Q_DECLARE_METATYPE(Choice)

class TestOpenURL : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheChoiceAndAsksWhatIsMissing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QList<Answer>>("answers");
        // Texts of the boxes shown, "<folder>" standing for the browser's folder.
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("openedWithDefault");
        QTest::addColumn<bool>("startedChosen");

        const QString fileGone = QStringLiteral("browser\r\nThis browser does not exist anymore. Do you want to "
                                                "launch the URL with your default system browser?");
        const QString folderGone = QStringLiteral("<folder>/\r\nThis path does not exist anymore. Do you want to "
                                                  "launch the URL with your default system browser?");
        using L = QList<Answer>;
        QTest::newRow("online, system default") << true << Choice::None << L{} << QStringList{} << 1 << false;
        QTest::newRow("offline, No") << false << Choice::None << L{Answer::No} << QStringList{kOffline} << 0 << false;
        QTest::newRow("offline, box closed") << false << Choice::Present << L{Answer::Closed} << QStringList{kOffline} << 0 << false;
        QTest::newRow("offline, Yes, system default") << false << Choice::None << L{Answer::Yes} << QStringList{kOffline} << 1 << false;
        QTest::newRow("online, chosen browser") << true << Choice::Present << L{} << QStringList{} << 0 << true;
        QTest::newRow("offline, Yes, chosen browser") << false << Choice::Present << L{Answer::Yes} << QStringList{kOffline} << 0 << true;
        QTest::newRow("browser file gone, Yes") << true << Choice::FileGone << L{Answer::Yes} << QStringList{fileGone} << 1 << false;
        QTest::newRow("browser file gone, No") << true << Choice::FileGone << L{Answer::No} << QStringList{fileGone} << 0 << false;
        QTest::newRow("folder gone, Yes") << true << Choice::FolderGone << L{Answer::Yes} << QStringList{folderGone} << 1 << false;
        QTest::newRow("folder gone, closed") << true << Choice::FolderGone << L{Answer::Closed} << QStringList{folderGone} << 0 << false;
        QTest::newRow("offline Yes, then folder gone Yes") << false << Choice::FolderGone << L{Answer::Yes, Answer::Yes}
                                                          << QStringList{kOffline, folderGone} << 1 << false;
    }
    void opensWithTheChoiceAndAsksWhatIsMissing()
    {
        QFETCH(bool, online);
        QFETCH(Choice, choice);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, asked);
        QFETCH(int, openedWithDefault);
        QFETCH(bool, startedChosen);

        FakeServices fake;
        fake.connectivity.online = online;
        for (Answer answer : answers)
            fake.dialogs.answers.enqueue(answer);
        const QString folder = fake.folder.filePath(QStringLiteral("Apps/Web"));
        const QString program = folder + QStringLiteral("/browser");
        QVERIFY(QDir().mkpath(folder));
        if (choice == Choice::Present)
            QVERIFY(makeProgram(program));
        if (choice == Choice::FolderGone)
            QVERIFY(QDir(folder).removeRecursively());
        fake.browserChoice = {choice != Choice::None, program};

        OpenURL(fake.services, kURL);

        QCOMPARE(fake.dialogs.texts(), asked.replaceInStrings(QStringLiteral("<folder>"), folder));
        for (const ShownMessage &message : fake.dialogs.messages)
            QCOMPARE(message.buttons, MessageButtons::YesNo);
        QCOMPARE(fake.launcher.opened, QList<QUrl>(openedWithDefault, QUrl(kAsOpened)));
        // The chosen program gets the URL exactly as stored.
        const QList<QStringList> started = startedChosen ? QList<QStringList>{{program, kURL}} : QList<QStringList>{};
        QCOMPARE(fake.launcher.started, started);
    }

    void onlyWebAddressesReachTheDefaultHandler_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << "example.com" << "http://example.com";
        QTest::newRow("https") << "https://example.com/x" << "https://example.com/x";
        QTest::newRow("local file") << "file:///etc/passwd?http://x" << "";
        QTest::newRow("a program's own scheme") << "steam://run/1?https://x" << "";
    }
    void onlyWebAddressesReachTheDefaultHandler()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        FakeServices fake;
        OpenURL(fake.services, text);
        QCOMPARE(fake.launcher.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QVERIFY(fake.dialogs.messages.isEmpty());
    }

    // The chosen program is really started, with the URL as its one argument, never
    // through a shell.
    void theChosenProgramGetsTheURLAsOneArgument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("spaces and quotes") << R"(http://example.com/a b?x="1" 'y')";
        QTest::newRow("command separators") << "http://example.com/;touch pwned;&& touch pwned | cat";
        QTest::newRow("substitutions") << "http://example.com/$(touch pwned)`touch pwned`${HOME}";
        QTest::newRow("leading dash") << "--new-window=http://example.com/ -x";
        QTest::newRow("newline and glob") << "http://example.com/*\ntouch pwned";
    }
    void theChosenProgramGetsTheURLAsOneArgument()
    {
        QFETCH(QString, url);
        FakeServices fake;
        QtLauncher launcher;
        Services services{fake.dialogs, fake.connectivity, fake.clipboard, fake.paths, launcher, fake.browserChoice};
        const QDir folder(fake.folder.path());
        // Writes each argument followed by a NUL, then renames, so the file appears whole.
        const QString browser = folder.filePath(QStringLiteral("browser"));
        QVERIFY(makeProgram(browser, "#!/bin/sh\n"
                                     "cd \"$(dirname \"$0\")\"\n"
                                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > argv.part\n"
                                     "mv argv.part argv\n"));
        fake.browserChoice = {true, browser};

        OpenURL(services, url);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("argv"))), 20000);
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("argv"))), url.toUtf8() + '\0');
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
    }

    void anEmptyTextStartsTheProgramWithoutArguments()
    {
        QTemporaryDir folder;
        const QString browser = QDir(folder.path()).filePath(QStringLiteral("browser"));
        QVERIFY(makeProgram(browser, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho $# > count.part\nmv count.part count\n"));
        QtLauncher launcher;
        QVERIFY(launcher.startProgram(browser, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("count"))), 20000);
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("count"))), QByteArray("0\n"));
        QVERIFY(!launcher.startProgram(folder.filePath(QStringLiteral("missing")), QStringLiteral("x")));
    }
};

QTEST_MAIN(TestOpenURL)
#include "test_openurl.moc"
