/*
 * Checks how OpenURL handles a text under fake services: whether it asks about a missing
 * connection or a missing chosen browser, and whether the URL then goes to the system default
 * launcher or to the chosen program. FakeServices records every dialog text and button set and
 * takes its answers from a queue. It also logs the URLs handed to the default launcher and the
 * program and argument lists started. Three table-driven tests cover the prompts, which texts are
 * accepted at all, and argument passing to a program that really runs; the last test calls
 * QtLauncher::startProgram directly.
 */
#include "platform/linux/QtLauncher.h"
#include "ui/widgets/OpenURL.h"

#include "FakeServices.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace test_openurl {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Asked first whenever the fake connectivity reports offline, even ahead of the missing-browser
// question, as the last row of the first table shows.
const QString kOffline = QStringLiteral("Internet is not connected. Proceed anyway?");
const QString kURL = QStringLiteral("www.example.com/a b?q=1");
const QString kAsOpened = QStringLiteral("http://www.example.com/a%20b?q=1");

// None leaves no browser chosen; Present creates the program; FileGone keeps the folder but never
// creates the file; FolderGone removes the folder as well.
enum class Choice { None, Present, FileGone, FolderGone };

// A program file that can be started.
[[nodiscard]] bool makeProgram(const QString &path, const QByteArray &script = "#!/bin/sh\n")
{
    // The permission change runs only if the write succeeded; owner and user execute bits are
    // added to the existing permissions so the launcher can run the script.
    return writeBytes(path, script)
        && QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

class TestOpenURL : public QObject {
    Q_OBJECT
private slots:
    // A No or a closed box stops everything, both after the offline question and after a
    // missing-browser question; Yes moves on to the next step or falls back to the default
    // launcher.
    void opensWithTheChoiceAndAsksWhatIsMissing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QList<Answer>>("answers");
        // Texts of the boxes shown, "<folder>" standing for the browser's folder.
        QTest::addColumn<QStringList>("asked");
        // How many times the default launcher should receive kAsOpened, 0 or 1.
        QTest::addColumn<int>("openedWithDefault");
        QTest::addColumn<bool>("startedChosen");

        const QString fileGone = QStringLiteral("browser\r\nThis browser does not exist anymore. Do you want to "
                                                "launch the URL with your default system browser?");
        const QString folderGone = QStringLiteral("<folder>/\r\nThis path does not exist anymore. Do you want to "
                                                  "launch the URL with your default system browser?");
        using L = QList<Answer>;
        QTest::newRow("online, system default") << true << Choice::None << L{} << QStringList{} << 1 << false;
        QTest::newRow("offline, No") << false << Choice::None << L{Answer::No} << QStringList{kOffline} << 0 << false;
        // A closed box counts as a refusal: even with the chosen browser present, nothing is
        // opened or started.
        QTest::newRow("offline, box closed") << false << Choice::Present << L{Answer::Closed} << QStringList{kOffline} << 0 << false;
        QTest::newRow("offline, Yes, system default") << false << Choice::None << L{Answer::Yes} << QStringList{kOffline} << 1 << false;
        QTest::newRow("online, chosen browser") << true << Choice::Present << L{} << QStringList{} << 0 << true;
        QTest::newRow("offline, Yes, chosen browser") << false << Choice::Present << L{Answer::Yes} << QStringList{kOffline} << 0 << true;
        // For a missing file the box names only the file name, browser; for a missing folder it
        // names the folder path with a trailing slash.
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
        // The flag says whether a chosen browser is in use; the path is filled in even for None,
        // so the flag alone must decide.
        fake.browserChoice = {choice != Choice::None, program};

        OpenURL(fake.services, kURL);

        // replaceInStrings edits the expected list in place, turning <folder> into the real path
        // before comparing.
        QCOMPARE(fake.dialogs.texts(), asked.replaceInStrings(QStringLiteral("<folder>"), folder));
        // Every box shown here, offline or missing browser, must offer Yes and No.
        for (const ShownMessage &message : fake.dialogs.messages)
            QCOMPARE(message.buttons, MessageButtons::YesNo);
        // Builds openedWithDefault copies of the expected URL, so 0 means the default launcher was
        // never used.
        QCOMPARE(fake.launcher.opened, QList<QUrl>(openedWithDefault, QUrl(kAsOpened)));
        // The chosen program gets the URL exactly as stored.
        const QList<QStringList> started = startedChosen ? QList<QStringList>{{program, kURL}} : QList<QStringList>{};
        QCOMPARE(fake.launcher.started, started);
    }

    // Mail goes to the mail program as it is; what is neither a web nor a mail address is
    // refused with a message, whichever browser is chosen.
    void onlyWebAndMailAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("started");
        QTest::newRow("no scheme") << "example.com" << false << "http://example.com" << false;
        QTest::newRow("host and port") << "localhost:8080/x" << false << "http://localhost:8080/x" << false;
        QTest::newRow("https") << "https://example.com/x" << false << "https://example.com/x" << false;
        // An https address with a chosen browser goes only to that program, so nothing is expected
        // at the default launcher.
        QTest::newRow("https, chosen browser") << "https://example.com/x" << true << "" << true;
        QTest::newRow("mail") << "mailto:someone@example.org" << false << "mailto:someone@example.org" << false;
        // A mail address goes to the default launcher even when a browser is chosen, and a
        // mixed-case scheme is still taken as mail.
        QTest::newRow("mail, chosen browser") << "MailTo:someone@example.org" << true << "MailTo:someone@example.org"
                                              << false;
        // Every refused text is tried twice, without and with a chosen browser, the row name
        // marked by the suffix.
        for (const bool chosen : {false, true}) {
            const char *who = chosen ? ", chosen browser" : "";
            // Refused by its scheme even though an http address appears later in the text; the
            // custom-scheme row below works the same way.
            QTest::addRow("local file%s", who) << "file:///etc/passwd?http://x" << chosen << "" << false;
            QTest::addRow("ftp%s", who) << "ftp://example.com/x" << chosen << "" << false;
            QTest::addRow("script%s", who) << "javascript:alert(1)" << chosen << "" << false;
            QTest::addRow("words%s", who) << "latest version of Quorvane" << chosen << "" << false;
            QTest::addRow("one word%s", who) << "Quorvane" << chosen << "" << false;
            QTest::addRow("a program's own scheme%s", who) << "steam://run/1?https://x" << chosen << "" << false;
            // Text starting with a dash is refused too, so it never reaches a started program as
            // an option.
            QTest::addRow("an option%s", who) << "--user-data-dir=x" << chosen << "" << false;
            QTest::addRow("a short option%s", who) << "-remote" << chosen << "" << false;
        }
    }
    void onlyWebAndMailAddressesAreOpened()
    {
        QFETCH(QString, text);
        QFETCH(bool, chosen);
        QFETCH(QString, opened);
        QFETCH(bool, started);
        FakeServices fake;
        // The program exists in every row, so a refusal comes from the text, not from a missing
        // browser.
        const QString program = fake.folder.filePath(QStringLiteral("browser"));
        QVERIFY(makeProgram(program));
        fake.browserChoice = {chosen, program};
        OpenURL(fake.services, text);
        QCOMPARE(fake.launcher.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        const QList<QStringList> startedWith = started ? QList<QStringList>{{program, text}} : QList<QStringList>{};
        QCOMPARE(fake.launcher.started, startedWith);
        // A row expecting neither a default open nor a start is a refusal and must show exactly
        // one message quoting the text; accepted rows show none.
        const bool refused = opened.isEmpty() && !started;
        QCOMPARE(fake.dialogs.texts(),
                 refused ? QStringList{text + " is not a web address and cannot be opened."} : QStringList{});
    }

    // The chosen program is really started, with the URL as its one argument, never
    // through a shell.
    void theChosenProgramGetsTheURLAsOneArgument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("spaces and quotes") << R"(http://example.com/a b?x="1" 'y')";
        // Each row carries shell syntax that would create a file named pwned if a shell read the
        // argument.
        QTest::newRow("command separators") << "http://example.com/;touch pwned;&& touch pwned | cat";
        QTest::newRow("substitutions") << "http://example.com/$(touch pwned)`touch pwned`${HOME}";
        QTest::newRow("newline and glob") << "http://example.com/*\ntouch pwned";
    }
    void theChosenProgramGetsTheURLAsOneArgument()
    {
        QFETCH(QString, url);
        FakeServices fake;
        QtLauncher launcher;
        // The fake parts are kept but the launcher is the real QtLauncher, so the chosen program
        // actually runs.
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

        // The process runs on its own, so the test polls for up to 20 seconds until the renamed
        // file exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("argv"))), 20000);
        // A single NUL after bytes equal to the URL proves there was exactly one argument, neither
        // split nor altered.
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("argv"))), url.toUtf8() + '\0');
        // No pwned file in the folder means none of the embedded commands ran.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
    }

    // An empty text must start the program with no argument at all, not with one empty argument,
    // and a missing program must report failure.
    void anEmptyTextStartsTheProgramWithoutArguments()
    {
        QTemporaryDir folder;
        const QString browser = QDir(folder.path()).filePath(QStringLiteral("browser"));
        QVERIFY(makeProgram(browser, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho $# > count.part\nmv count.part count\n"));
        QtLauncher launcher;
        QVERIFY(launcher.startProgram(browser, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("count"))), 20000);
        // The script echoes its argument count, so 0 followed by a newline means no arguments were
        // passed.
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("count"))), QByteArray("0\n"));
        // startProgram returns false when the program file does not exist.
        QVERIFY(!launcher.startProgram(folder.filePath(QStringLiteral("missing")), QStringLiteral("x")));
    }
};

QUORVANE_TEST_MAIN(TestOpenURL)

} // namespace test_openurl

#include "test_openurl.moc"
