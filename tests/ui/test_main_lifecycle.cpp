/*
 * Tests the main window's start-up, its public-address field and its ways of closing, using
 * FakeServices for paths, dialogs, clipboard and connectivity, and a local HTTP server for the
 * address lookup. The Fixture pairs TForm1 with a TForm5 built on it and links them through
 * form.Form5, but leaves FormCreate to each test, so preferences and list or history files can be
 * written first. Dialog answers are queued ahead in fake.dialogs and used in order. Tests then
 * check the messages shown, the bytes left on disk, the timers and the number of times closed is
 * emitted.
 */
#include "ui/main/Main.h"

#include "core/HistoryModel.h"
#include "core/UrlListModel.h"
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/PanelStatusBar.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>

namespace test_main_lifecycle {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A QVERIFY failure here returns from this helper only; QtTest still records it against the
// running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The exit question is compared word for word with the text of the dialog.
const QString kExitQuestion = QStringLiteral("The URL list has not been saved yet. Save this list and exit?");

} // namespace

class TestMainLifecycle : public QObject {
    Q_OBJECT

    struct Fixture {
        FakeServices fake;
        HttpTestServer server;
        TForm1 form{fake.services};
        TForm5 form5{fake.services, form};
        Fixture()
        {
            // The address lookup is pointed at /json on the local server, whose body carries the
            // address the field should show.
            server.answer("/json", {200, {}, R"({"ip":"198.51.100.4"})"});
            server.answer("/page", {200, {}, {}});
            fake.connectivity.ipService = QUrl(server.url("/json"));
            form.Form5 = &form5;
        }
        // Each matching request adds one, because a bool converts to 0 or 1.
        int requestsFor(const QByteArray &path) const
        {
            int count = 0;
            for (const auto &request : server.requests())
                count += request.path == path;
            return count;
        }
        QString prefs() const { return fake.paths.preferencesFile(); }
        QString history() const { return fake.paths.historyFile(); }
        QStringList messages() const { return fake.dialogs.texts(); }
    };

private slots:
    void theDefaultListAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("listFile");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("reloadEnabled");
        QTest::addColumn<QStringList>("messages");
        const QStringList texts{QStringLiteral("https://b.example/"), QStringLiteral("https://a.example/"),
                                QStringLiteral("https://b.example/")};
        // The loaded file starts with a UTF-8 byte order mark, mixes CRLF and LF, and repeats one
        // URL. The list keeps all three lines in file order, with state Open.
        QTest::newRow("loaded") << QByteArray() << QStringLiteral("file") << texts << QStringLiteral("Open") << true
                                << QStringList();
        // Without a list file the list is empty, the state is New and Reload is disabled.
        QTest::newRow("missing") << QByteArray() << QString() << QStringList() << QStringLiteral("New") << false
                                 << QStringList();
        // A directory in place of the file gives state Error and a message holding the EISDIR
        // code.
        QTest::newRow("unreadable") << QByteArray() << QStringLiteral("folder") << QStringList()
                                    << QStringLiteral("Error") << true
                                    << QStringList{QStringLiteral("OS Error Code: %1").arg(EISDIR)};
        // With loading turned off in the preferences, the file is left unread and the state stays
        // empty.
        QTest::newRow("option off") << QByteArray("[Startup]\r\nLoad default URL list=0\r\n") << QStringLiteral("file")
                                    << QStringList() << QString() << true << QStringList();
    }
    void theDefaultListAtStartUp()
    {
        QFETCH(QByteArray, options);
        QFETCH(QString, listFile);
        QFETCH(QStringList, list);
        QFETCH(QString, state);
        QFETCH(bool, reloadEnabled);
        QFETCH(QStringList, messages);
        Fixture f;
        if (!options.isEmpty())
            writeFile(f.prefs(), options);
        const QString path = f.fake.paths.defaultListFile();
        if (listFile == QStringLiteral("file"))
            writeFile(path, "\xEF\xBB\xBFhttps://b.example/\r\nhttps://a.example/\nhttps://b.example/\r\n");
        else if (listFile == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(path));
        f.form.FormCreate();
        // The default list is read in the background.
        QTRY_VERIFY(!f.form.listBusy());
        QCOMPARE(f.form.DefaultListFile, path);
        QCOMPARE(f.form.urlList().texts(), list);
        QCOMPARE(f.form.listState(), state);
        QCOMPARE(f.form.cyReloadList->isEnabled(), reloadEnabled);
        QCOMPARE(f.messages(), messages);
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.form.Memo1->toPlainText(), kNoPreviousURL);
        // StartingUp is cleared once FormCreate has finished.
        QVERIFY(!f.form.StartingUp);
    }

    // A list or history that start-up refused may still be the user's data.
    void filesRefusedAtStartUpAreNotSavedOverOnLeaving()
    {
        FakeServices fake;
        writeFile(fake.paths.preferencesFile(), "[Captured History]\r\nSave on exiting the software=1\r\nLoad at startup=1\r\n");
        // The explicit sizes keep the bytes after the embedded NUL, which the plain char-pointer
        // constructor would drop.
        const QByteArray list("http://kept.example/\r\n\0binary\r\n", 30);
        const QByteArray history("\"Date of entry\"\r\n\0,,,,,,\r\n", 27);
        writeFile(fake.paths.defaultListFile(), list);
        writeFile(fake.paths.historyFile(), history);
        TForm1 form(fake.services);
        form.FormCreate();
        TForm5 form5(fake.services, form);
        form.Form5 = &form5;
        // Both files are read in the background, in either order.
        QTRY_VERIFY(!form5.isBusy() && !form.listBusy());
        form.show();
        // One message is shown for each refused file.
        QCOMPARE(fake.dialogs.messages.size(), 2);
        QVERIFY(fake.dialogs.texts().join(u'|').contains(QStringLiteral("kept as it is")));

        form.urlList().append(QStringLiteral("http://captured.example/"));
        form.ListModified = true;
        fake.dialogs.answers.enqueue(Answer::Yes);
        // Answering Yes means the list should be saved, but because the file was refused the save
        // is aborted and the window stays open; the fourth message gives the reason.
        QCoro::waitFor(form.cyAdvSpeedButton1Click());
        QVERIFY(form.isVisible());
        QCOMPARE(fake.dialogs.messages.size(), 4);
        QVERIFY(fake.dialogs.messages[3].text.endsWith(
            QStringLiteral("kept as it is.\r\nThe URL list has not been saved. Exiting software aborted.")));

        // The close box asks the same question; No leaves without saving the list.
        fake.dialogs.answers.enqueue(Answer::No);
        form.close();
        QTRY_VERIFY(!form.isVisible());
        // Both files must still hold their original bytes after the window closes.
        QCOMPARE(fake.dialogs.messages.size(), 5);
        QCOMPARE(fake.dialogs.messages[4].text, kExitQuestion);
        QCOMPARE(fileBytes(fake.paths.defaultListFile()), list);
        QCOMPARE(fileBytes(fake.paths.historyFile()), history);
    }

    void nothingIsCapturedBeforeTheLastStep()
    {
        FakeServices fake;
        HttpTestServer server;
        server.answer("/page", {200, {}, {}});
        TForm1 form(fake.services);
        fake.connectivity.ipService = QUrl(server.url("/json"));
        QSignalSpy captures(&form, &TForm1::captureFinished);
        // Another program copies a URL while start-up empties the list (no default list).
        bool copied = false;
        // The first reset of the list during FormCreate makes a copy. std::exchange sets the flag
        // so that any later reset does not copy again.
        connect(&form.urlList(), &QAbstractItemModel::modelReset, this, [&] {
            if (!std::exchange(copied, true))
                fake.clipboard.copy(server.url("/page"));
        });
        form.FormCreate();
        QVERIFY(copied);
        // That copy ended its capture at once: nothing was listed and /page was never requested.
        QCOMPARE(captures.size(), 1);
        QVERIFY(form.urlList().isEmpty());
        QCOMPARE(form.Memo1->toPlainText(), kNoPreviousURL);
        for (const auto &request : server.requests())
            QVERIFY(request.path != "/page");

        // Once FormCreate has returned, the same copy is probed and listed.
        fake.clipboard.copy(server.url("/page"));
        QVERIFY(captures.wait(10000));
        QCOMPARE(form.urlList().texts(), QStringList{server.url("/page")});
    }

    void theAddressFieldOnline()
    {
        Fixture f;
        // publicIPChecked carries the fetched address, which status panel 6 shows; Timer2 runs
        // every second, while Timer1 is set to a second but stopped.
        QSignalSpy checked(&f.form, &TForm1::publicIPChecked);
        f.form.FormCreate();
        QVERIFY(checked.wait(10000));
        QCOMPARE(checked.first().first().toString(), QStringLiteral("198.51.100.4"));
        QCOMPARE(f.form.SBMain->panelText(6), QStringLiteral("198.51.100.4"));
        QVERIFY(f.form.Timer2->isActive());
        QCOMPARE(f.form.Timer2->interval(), 1000);
        QVERIFY(!f.form.Timer1->isActive());
        QCOMPARE(f.form.Timer1->interval(), 1000);
    }

    void aFailedFetchLeavesTheField()
    {
        Fixture f;
        // The body holds an address, but the 500 status leaves panel 6 empty.
        f.server.answer("/json", {500, {}, R"({"ip":"198.51.100.4"})"});
        QSignalSpy checked(&f.form, &TForm1::publicIPChecked);
        f.form.FormCreate();
        QVERIFY(checked.wait(10000));
        QCOMPARE(f.form.SBMain->panelText(6), QString());
    }

    void theAddressFieldOfflineAndBack()
    {
        Fixture f;
        // Offline, the field reads Disconnected, no lookup is sent and Timer1 stays stopped.
        f.fake.connectivity.online = false;
        f.form.FormCreate();
        QCOMPARE(f.form.SBMain->panelText(6), QStringLiteral("Disconnected"));
        QCOMPARE(f.requestsFor("/json"), 0);
        QVERIFY(!f.form.Timer1->isActive());

        // A Timer2 tick while offline starts Timer1.
        f.form.Timer2Timer();
        QVERIFY(f.form.Timer1->isActive());
        QCOMPARE(f.form.SBMain->panelText(6), QStringLiteral("Disconnected"));

        // The connection comes back: the timer stops and the address is fetched once.
        QSignalSpy checked(&f.form, &TForm1::publicIPChecked);
        f.fake.connectivity.online = true;
        // A tick once online stops Timer1 and fetches the address; a further tick sends no second
        // request.
        f.form.Timer2Timer();
        QVERIFY(!f.form.Timer1->isActive());
        QVERIFY(checked.wait(10000));
        QCOMPARE(f.form.SBMain->panelText(6), QStringLiteral("198.51.100.4"));
        f.form.Timer2Timer();
        QCOMPARE(f.requestsFor("/json"), 1);
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("saveOptions");
        QTest::addColumn<bool>("saveHistory");
        QTest::addColumn<QStringList>("messages");
        const QStringList saved{QStringLiteral("Preferences are saved.")};
        // Three ways of leaving times four option settings give twelve rows.
        for (const bool options : {false, true}) {
            for (const bool history : {false, true}) {
                const QByteArray tail = QByteArray(options ? " options" : "") + (history ? " history" : "");
                // The exit button and the close box ask about the list, save the options
                // themselves and set ExitConfirmed, so the close does not save them again.
                QTest::newRow("close box" + tail) << QStringLiteral("close") << options << history
                                                  << QStringList{kExitQuestion} + (options ? saved : QStringList());
                QTest::newRow("exit button" + tail) << QStringLiteral("exit") << options << history
                                                    << QStringList{kExitQuestion} + (options ? saved : QStringList());
                // Ending the session shows no dialog at all, whatever the options say.
                QTest::newRow("session end" + tail) << QStringLiteral("session") << options << history
                                                    << QStringList();
            }
        }
    }
    void leaving()
    {
        QFETCH(QString, way);
        QFETCH(bool, saveOptions);
        QFETCH(bool, saveHistory);
        QFETCH(QStringList, messages);
        Fixture f;
        f.form.FormCreate();
        f.form.show();
        f.form.CBSave->setChecked(saveOptions);
        f.form.CBSaveHistory->setChecked(saveHistory);
        f.form.urlList().append(QStringLiteral("https://example.org/"));
        f.form.ListModified = true;
        QSignalSpy closed(&f.form, &TForm1::closed);
        if (way == QStringLiteral("session")) {
            f.form.endSession();
        } else if (way == QStringLiteral("exit")) {
            // No answers the exit question, so the list is left unsaved and ExitConfirmed is set.
            f.fake.dialogs.answers.enqueue(Answer::No);
            f.form.cyAdvSpeedButton1->click();
            QVERIFY(f.form.ExitConfirmed);
        } else {
            f.fake.dialogs.answers.enqueue(Answer::No);
            f.form.close();
            QTRY_VERIFY(f.form.ExitConfirmed);
        }
        // The window goes at once; the program ends once the history is written.
        QVERIFY(!f.form.isVisible());
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(f.messages(), messages);
        // The preferences and history files exist only when their save options are ticked.
        QCOMPARE(QFile::exists(f.prefs()), saveOptions);
        QCOMPARE(QFile::exists(f.history()), saveHistory);
        QVERIFY(!f.form.Timer2->isActive());

        // Closing again saves nothing more.
        f.form.close();
        QCOMPARE(f.messages(), messages);
        QCOMPARE(closed.size(), 1);
    }

    void closeBoxAsksAboutAnUnsavedList_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("listSaved");
        // Without changes nothing is asked; Abort, or closing the box, keeps the window open and
        // the list still modified.
        QTest::newRow("not modified") << false << QList<Answer>{} << true << false;
        QTest::newRow("yes") << true << QList<Answer>{Answer::Yes} << true << true;
        QTest::newRow("no") << true << QList<Answer>{Answer::No} << true << false;
        QTest::newRow("abort") << true << QList<Answer>{Answer::Abort} << false << false;
        QTest::newRow("box closed") << true << QList<Answer>{Answer::Closed} << false << false;
    }
    void closeBoxAsksAboutAnUnsavedList()
    {
        QFETCH(bool, modified);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, closes);
        QFETCH(bool, listSaved);
        Fixture f;
        f.form.FormCreate();
        f.form.show();
        f.form.urlList().append(QStringLiteral("https://example.org/"));
        f.form.ListModified = modified;
        for (Answer answer : answers)
            f.fake.dialogs.answers.enqueue(answer);
        QSignalSpy closed(&f.form, &TForm1::closed);
        f.form.close();
        QTRY_COMPARE(f.messages(), modified ? QStringList{kExitQuestion} : QStringList());
        if (closes) {
            QTRY_COMPARE(closed.size(), 1);
        } else {
            QVERIFY(f.form.isVisible());
            QVERIFY(f.form.ListModified);
        }
        QCOMPARE(f.messages(), modified ? QStringList{kExitQuestion} : QStringList());
        // Only Yes writes the list file, one CRLF-ended line per URL.
        QCOMPARE(QFile::exists(f.fake.paths.defaultListFile()), listSaved);
        if (listSaved)
            QCOMPARE(fileBytes(f.fake.paths.defaultListFile()), QByteArray("https://example.org/\r\n"));
        QCOMPARE(closed.size(), closes ? 1 : 0);
    }

    // Only the close box asks: the tray menu's Exit and the ways to the tray do not.
    void otherClosesDoNotAsk()
    {
        Fixture f;
        f.form.FormCreate();
        f.form.show();
        f.form.ListModified = true;
        // With both tray options ticked, close() is refused and no question is asked; the tray
        // menu's Exit1 then closes without asking either.
        f.form.ExitToTray->setChecked(true);
        f.form.CBMinimize->setChecked(true);
        QVERIFY(!f.form.close());
        QVERIFY(f.messages().isEmpty());
        QSignalSpy closed(&f.form, &TForm1::closed);
        f.form.Exit1->trigger();
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(f.messages().isEmpty());
    }

    // Closing while the start-up load of the history still runs must not replace the
    // file with the table as it stands half-loaded: the exit save waits for the load.
    void closingDuringTheStartupHistoryLoadKeepsTheHistory()
    {
        FakeServices fake;
        // A header, 2000 data rows and a trailing row of empty fields; after the load the history
        // holds 2002 entries.
        QByteArray file = "\"Date of entry\",\"Time of entry\",URL,Origin,Validate,Domain,IP\r\n";
        for (int i = 0; i < 2000; ++i)
            file += "13/12/2024,\"2:05:09 PM\",https://h" + QByteArray::number(i)
                + ".example/,Clipboard,Yes,h.example,10.0.0.1\r\n";
        file += ",,,,,,\r\n";
        writeFile(fake.paths.historyFile(), file);
        TForm1 form{fake.services};
        form.FormCreate();
        // Loading at start-up and saving on exit are both turned on before TForm5 is built.
        form.LoadHistoryAtStartup = true;
        form.CBSaveHistory->setChecked(true);
        TForm5 history{fake.services, form};
        form.Form5 = &history;
        QSignalSpy closed(&form, &TForm1::closed);
        // The close is made at once, and closed is awaited; the saved file must match the original
        // byte for byte.
        QVERIFY(form.close());
        QVERIFY(closed.wait());
        QFile saved(fake.paths.historyFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), file);
        QCOMPARE(history.history().count(), 2002);
    }

    void closingGoesToTheTrayWhenBothOptionsSaySo_data()
    {
        QTest::addColumn<bool>("exitToTray");
        QTest::addColumn<bool>("systemTray");
        QTest::addColumn<bool>("closes");
        QTest::newRow("both") << true << true << false;
        QTest::newRow("exit to tray only") << true << false << true;
        QTest::newRow("system tray only") << false << true << true;
    }
    void closingGoesToTheTrayWhenBothOptionsSaySo()
    {
        QFETCH(bool, exitToTray);
        QFETCH(bool, systemTray);
        QFETCH(bool, closes);
        Fixture f;
        f.form.FormCreate();
        f.form.show();
        f.form.CBSave->setChecked(true);
        f.form.ExitToTray->setChecked(exitToTray);
        f.form.CBMinimize->setChecked(systemTray);
        QSignalSpy closed(&f.form, &TForm1::closed);
        // close() returns false, and the window is minimised rather than closed, only when both
        // options are ticked.
        QCOMPARE(f.form.close(), closes);
        QTRY_COMPARE(closed.size(), closes ? 1 : 0);
        QCOMPARE(f.form.isMinimized(), !closes);
        // With CBSave ticked, a real close shows one message when the preferences are saved.
        QCOMPARE(f.messages().size(), closes ? 1 : 0);

        // The end of the session closes for good, and saves without a box.
        if (!closes) {
            // endSession closes a window that went to the tray, saving the preferences without a
            // dialog.
            f.form.endSession();
            QTRY_COMPARE(closed.size(), 1);
            QVERIFY(f.messages().isEmpty());
            QVERIFY(QFile::exists(f.prefs()));
        }
    }

    void startingMinimised()
    {
        Fixture f;
        // This preference makes FormCreate leave the window minimised and clear RestoringOptions.
        writeFile(f.prefs(), "[Context Menu Pop]\r\nStart application minimised=1\r\n");
        f.form.FormCreate();
        QVERIFY(f.form.isMinimized());
        QVERIFY(!f.form.RestoringOptions);
    }
};

// The macro supplies the test program's main for this class.
QUORVANE_TEST_MAIN(TestMainLifecycle)

} // namespace test_main_lifecycle

#include "test_main_lifecycle.moc"
