/*
 * Exercises the capture history window (TForm5) together with the main window (TForm1) that feeds
 * it. The tests cover the control layout, recording clipboard captures, saving to the default file
 * or a chosen one, loading with its append question, reload, emptying the list, the load at
 * start-up, records captured during a load, and moving records by their row header. The Fixture
 * builds the main window, creates the history window over it, links the two through main.Form5,
 * then waits until the history window is idle. Fake dialogs log each message and file request and
 * hand out queued answers and file choices; with none queued, a question counts as closed and a
 * file dialog as cancelled. The history table keeps its header as row 0 and an empty row last.
 */
#include "ui/history/CaptureHistory.h"

#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace test_capture_history {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The CSV header as the program writes it: fields holding a blank are quoted, the others are not,
// and the line ends in CRLF.
const QByteArray kHeaderLine = "\"Date of entry\",\"Time of entry\",URL,Origin,Validate,Domain,IP\r\n";
// The same seven header cells as rows() shows them, joined by '|'.
const QString kHeaderRow = "Date of entry|Time of entry|URL|Origin|Validate|Domain|IP";

// A lookup that finishes at once with no answer; installed on the recorder so records made in
// tests never depend on a real lookup.
QCoro::Task<std::optional<QString>> noAnswer(QString) { co_return std::nullopt; }

struct Fixture {
    FakeServices fake;
    // Set only when a test gives its own folder; services then reuses every fake except the paths.
    std::unique_ptr<AppPaths> otherPaths;
    std::unique_ptr<Services> services;
    TForm1 main{fake.services};
    std::unique_ptr<TForm5> form;

    // `folder` replaces the program's folder; `loadAtStartup` is the main window's flag.
    explicit Fixture(bool loadAtStartup = false, const QString &folder = {})
    {
        if (!folder.isEmpty()) {
            otherPaths = std::make_unique<AppPaths>(folder);
            services = std::make_unique<Services>(
                Services{fake.dialogs, fake.connectivity, fake.clipboard, *otherPaths, fake.launcher, fake.browserChoice});
        }
        // FormCreate runs before the flag is set, and the flag is set before TForm5 is built,
        // because the history window acts on the flag when it is constructed, as startUpLoad
        // shows.
        main.FormCreate();
        main.LoadHistoryAtStartup = loadAtStartup;
        form = std::make_unique<TForm5>(services ? *services : fake.services, main);
        main.Form5 = form.get();
        form->recorder().setLookup(noAnswer);
        // A start-up load may still be running, and every test must begin with an idle window.
        QTRY_VERIFY(!form->isBusy());
    }
    const AppPaths &paths() const { return otherPaths ? *otherPaths : fake.paths; }
    QString defaultFile() const { return paths().historyFile(); }
    // Test files go into the fake's temporary folder, even when the program's folder was replaced.
    QString file(const QString &name) const { return QDir(fake.folder.path()).filePath(name); }
    void record(const QString &url) { form->AddHistoryRecord(url, CaptureOrigin::Clipboard); }
    // Rows as "cell|cell|...", from "URL" on for records made here.
    QStringList rows() const
    {
        QStringList result;
        const HistoryModel &h = form->history();
        // Row 0, the header, is included; a row of seven empty cells reads "||||||".
        for (int r = 0; r < h.count(); ++r) {
            const HistoryRow cells = h.row(r);
            result.append(QStringList(cells.begin(), cells.end()).join(u'|'));
        }
        return result;
    }
    QStringList urls() const
    {
        QStringList result;
        // Only the URL column is taken; the header row and the trailing empty row are included.
        for (int r = 0; r < form->history().count(); ++r)
            result.append(form->history().cell(r, ColURL));
        return result;
    }
};

} // namespace

class TestCaptureHistory : public QObject {
    Q_OBJECT
private slots:
    void windowLaysOutItsControls()
    {
        Fixture f;
        TForm5 &w = *f.form;
        QCOMPARE(w.windowTitle(), QStringLiteral("Capture History"));
        QCOMPARE(w.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(w.font().pixelSize(), 13);
        const QStringList toolbar{"cyNewList", "cySaveHistory", "cySaveHistoryAs", "cyURLSave", "cyReloadHistory",
                                  "cyLoadHistory", "cyPrintDB", "cyAutosize", "cyDeleteRecord", "cyAdvSpeedButton2",
                                  "cyNavigateURL", "cyClose"};
        // Starting below any valid index, each button's layout index must exceed the previous one,
        // so the buttons stand in the listed order.
        int x = -1;
        for (const QString &name : toolbar) {
            auto *button = w.Panel1->findChild<QToolButton *>(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY(!button->accessibleName().isEmpty());
            QVERIFY(w.Panel1->layout()->indexOf(button) > x);
            x = w.Panel1->layout()->indexOf(button);
        }
        for (const char *name : {"SGHistory", "CBSortHistory", "cyAdvSpeedButton1", "EditSearch", "cyAdvSpeedButton4",
                                 "cySearch", "cyStopSearch", "HintPanel", "SB"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(w.cySaveHistory->accessibleName(),
                 QStringLiteral("Save the Capture History to the application folder with its default name (Capture History.csv)"));
        QVERIFY(!w.cyNavigateURL->isEnabled());
        QVERIFY(!w.cySearch->isEnabled());
        QVERIFY(!w.cyStopSearch->isEnabled());
        // Reload stays disabled until the default file exists, as the save and start-up tests
        // show.
        QVERIFY(!w.cyReloadHistory->isEnabled());
        QCOMPARE(w.SB->panelCount(), 5);
        QCOMPARE(w.SB->panelText(0), QStringLiteral("Row:"));
        QCOMPARE(w.SB->panelText(2), QStringLiteral("Col:"));

        // Row 0 is the grid's fixed header; the empty row is the only row below it.
        QAbstractItemModel *grid = w.SGHistory->model();
        // The grid's model shows the history from row 1 on and uses row 0 as its header, so an
        // empty history leaves a single grid row.
        QCOMPARE(grid->rowCount(), 1);
        for (int c = 0; c < kHistoryColumns; ++c)
            QCOMPARE(grid->headerData(c, Qt::Horizontal).toString(), historyHeaderTexts()[size_t(c)]);
        QVERIFY(w.SGHistory->showGrid());
        QVERIFY(w.SGHistory->verticalHeader()->sectionsMovable());
        QCOMPARE(w.SGHistory->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        f.record("http://10.0.0.1/a");
        // After one record, grid row 0 is that record and its URL column takes edits, while grid
        // row 1, the trailing empty row, does not.
        QVERIFY(grid->flags(grid->index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(grid->flags(grid->index(1, 2)) & Qt::ItemIsEditable));
    }

    void captureRecordsWithTheValidateOption()
    {
        Fixture f;
        HttpTestServer server;
        server.answer("/ok", {200, {}, {}});
        const QString url = server.url("/ok");
        // The spy is created before the copy so that a signal emitted during copy() is counted;
        // wait() is only needed when the signal comes later.
        auto copy = [&] {
            QSignalSpy done(&f.main, &TForm1::captureFinished);
            f.fake.clipboard.copy(url + QStringLiteral("\nsecond line"));
            QVERIFY(done.count() == 1 || done.wait(10000));
        };
        copy();
        f.main.CBValidateClipboardURL->setChecked(false);
        copy();
        // The header, two records and the trailing empty row make four rows.
        QCOMPARE(f.form->history().count(), 4);
        // Row 1 is the first capture, made with validation on: the server answered 200, so
        // Validate reads Yes, and the URL cell holds only the first line of the copied text.
        const HistoryRow &first = f.form->history().row(1);
        QCOMPARE(first[ColURL], url);
        QCOMPARE(first[ColOrigin], QStringLiteral("Clipboard"));
        QCOMPARE(first[ColValidate], QStringLiteral("Yes"));
        QCOMPARE(first[ColDomain], QStringLiteral("127.0.0.1"));
        QCOMPARE(first[ColIP], QStringLiteral("127.0.0.1"));
        QVERIFY(!first[ColDate].isEmpty() && !first[ColTime].isEmpty());
        // Row 2 was captured after the box was unchecked, so it reads No.
        QCOMPARE(f.form->history().cell(2, ColValidate), QStringLiteral("No"));
    }

    void saveToTheDefaultFile()
    {
        Fixture f;
        const QString folder = f.paths().programFolder();
        // Empty history: a question first; closing it writes nothing.
        QCoro::waitFor(f.form->cySaveHistoryClick());
        // No answer was queued, so the question counts as closed and no file appears.
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].kind, MessageKind::Information);
        QCOMPARE(f.fake.dialogs.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("This will save an empty default capture history database. Do you want to proceed anyway?"));
        QVERIFY(!QFile::exists(f.defaultFile()));

        f.fake.dialogs.answers.enqueue(Answer::Yes);
        QCoro::waitFor(f.form->cySaveHistoryClick());
        // An empty history saves as the header plus one empty row of seven empty fields.
        QCOMPARE(fileBytes(f.defaultFile()), kHeaderLine + ",,,,,,\r\n");
        QCOMPARE(f.fake.dialogs.messages.last().text, QStringLiteral("Capture History saved to: \r\n") + folder);
        QCOMPARE(f.fake.dialogs.messages.last().kind, MessageKind::Information);
        // Reload becomes available once the default file exists.
        QVERIFY(f.form->cyReloadHistory->isEnabled());

        // With records: no question.
        f.record("http://10.0.0.1/a b");
        f.fake.dialogs.messages.clear();
        QCoro::waitFor(f.form->cySaveHistoryClick());
        QCOMPARE(f.fake.dialogs.texts(), QStringList{QStringLiteral("Capture History saved to: \r\n") + folder});
        // The record's URL contains a blank and is quoted; the date and time fields are not
        // checked; the file still ends with the empty row.
        QVERIFY(fileBytes(f.defaultFile()).contains(",\"http://10.0.0.1/a b\",Clipboard,Yes,10.0.0.1,10.0.0.1\r\n,,,,,,\r\n"));

        // Closing the program writes without a word, also an empty history.
        QCoro::waitFor(f.form->cyNewListClick()); // closed box: nothing happens
        // resetToHeader leaves only the header and the empty row, the state in which a button save
        // would ask first.
        f.form->history().resetToHeader();
        f.fake.dialogs.messages.clear();
        // SaveHistory is the path used when the program closes: it neither asks nor reports
        // success.
        QCoro::waitFor(f.form->SaveHistory());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(fileBytes(f.defaultFile()), kHeaderLine + ",,,,,,\r\n");
    }

    void failedSavesReportAndChangeNothing()
    {
        // A folder nobody may write into, not even the superuser.
        Fixture f(false, QStringLiteral("/proc"));
        f.record("http://10.0.0.1/a");
        const QStringList before = f.rows();
        // The message names the folder, with a trailing slash, even for a save-as to a file inside
        // it.
        const QString message = QStringLiteral("Cannot save the capture history to: \r\n/proc/");
        QCoro::waitFor(f.form->cySaveHistoryClick());
        QCoro::waitFor(f.form->SaveHistory());
        f.fake.dialogs.fileChoices.enqueue(FileChoice{QStringLiteral("/proc/other.csv"), 1});
        QCoro::waitFor(f.form->cySaveHistoryAsClick());
        // All three paths report the failure, including SaveHistory, which stays silent when it
        // succeeds.
        QCOMPARE(f.fake.dialogs.texts(), (QStringList{message, message, message}));
        for (const ShownMessage &shown : f.fake.dialogs.messages) {
            QCOMPARE(shown.kind, MessageKind::Error);
            QCOMPARE(shown.buttons, MessageButtons::OK);
        }
        QCOMPARE(f.rows(), before);
        // Reload stays disabled because no default file was written, and the busy state is cleared
        // after each failure.
        QVERIFY(!f.form->cyReloadHistory->isEnabled());
        QVERIFY(!f.form->isBusy());
    }

    void saveAs()
    {
        Fixture f;
        // With an empty history no file dialog opens, only a message with an Abort button.
        QCoro::waitFor(f.form->cySaveHistoryAsClick());
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text, QStringLiteral("Nothing to save, the list is empty."));
        QCOMPARE(f.fake.dialogs.messages[0].buttons, MessageButtons::Abort);
        QVERIFY(f.fake.dialogs.fileRequests.isEmpty());

        f.record("http://10.0.0.1/a");
        f.fake.dialogs.messages.clear();
        QCoro::waitFor(f.form->cySaveHistoryAsClick()); // cancelled
        QCOMPARE(f.fake.dialogs.fileRequests.size(), 1);
        const FileDialogRequest request = f.fake.dialogs.fileRequests[0];
        QCOMPARE(request.fileName, QStringLiteral("Capture History"));
        QCOMPARE(request.filters, QStringList{"Comma Separated Value file (*.csv)|*.csv"});
        QCOMPARE(request.defaultSuffix, QStringLiteral("csv"));
        // The dialog opens in the program's folder, suggests the default name without a suffix and
        // adds csv as the default suffix.
        QCOMPARE(request.folder, f.paths().programFolder());

        const QString chosen = f.file("mine.csv");
        f.fake.dialogs.fileChoices.enqueue(FileChoice{chosen, 1});
        QCoro::waitFor(f.form->cySaveHistoryAsClick());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QVERIFY(fileBytes(chosen).startsWith(kHeaderLine));
        // Saving elsewhere neither enables reload nor creates the default file.
        QVERIFY(!f.form->cyReloadHistory->isEnabled());
        QVERIFY(!QFile::exists(f.defaultFile()));
    }

    void loadAsksOnlyWhenTheHistoryHasRecords_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("questions");
        // With no records there is nothing to keep: the file replaces the table and its "Link"
        // becomes the URL column's header, without a question; the queued answer goes unused.
        QTest::newRow("empty history overwrites without asking") << false << true << Answer::Closed
                                                                 << QStringList{"Link", "f1", "f2", ""} << 0;
        // Yes keeps the table's header and records and adds the file's rows after them, without
        // the file's header line.
        QTest::newRow("Yes appends after the records") << true << true << Answer::Yes
                                                       << QStringList{"URL", "mine", "f1", "f2", ""} << 1;
        QTest::newRow("No overwrites") << true << true << Answer::No << QStringList{"Link", "f1", "f2", ""} << 1;
        QTest::newRow("Abort keeps everything") << true << true << Answer::Abort << QStringList{"URL", "mine", ""} << 1;
        QTest::newRow("closing the box keeps everything") << true << true << Answer::Closed
                                                          << QStringList{"URL", "mine", ""} << 1;
        // The question comes only after a file is chosen, so cancelling the file dialog asks
        // nothing.
        QTest::newRow("cancelled dialog") << true << false << Answer::Closed << QStringList{"URL", "mine", ""} << 0;
    }
    void loadAsksOnlyWhenTheHistoryHasRecords()
    {
        QFETCH(bool, withRecord);
        QFETCH(bool, chosen);
        QFETCH(Answer, answer);
        QFETCH(QStringList, urls);
        QFETCH(int, questions);
        Fixture f;
        if (withRecord)
            f.form->history().addRecord(HistoryRow{"d", "t", "mine"});
        // A file without its empty last line gets one.
        const QString path = f.file("other.csv");
        // Three lines, the last without a CRLF.
        QVERIFY(writeBytes(path, "D,T,Link\r\n,,f1\r\n,,f2"));
        if (chosen)
            f.fake.dialogs.fileChoices.enqueue(FileChoice{path, 1});
        f.fake.dialogs.answers.enqueue(answer);
        QCoro::waitFor(f.form->cyLoadHistoryClick());
        QCOMPARE(f.urls(), urls);
        QCOMPARE(f.fake.dialogs.messages.size(), questions);
        if (questions) {
            QCOMPARE(f.fake.dialogs.messages[0].text,
                     QStringLiteral("The Capture history is not empty. Do you want to append the file?"));
            QCOMPARE(f.fake.dialogs.messages[0].kind, MessageKind::Information);
            QCOMPARE(f.fake.dialogs.messages[0].buttons, MessageButtons::YesNoAbort);
        }
        // Every case opens exactly one file dialog, in the program's folder.
        QCOMPARE(f.fake.dialogs.fileRequests.size(), 1);
        QCOMPARE(f.fake.dialogs.fileRequests[0].folder, f.paths().programFolder());
        // The grid shows what row 0 now holds as its header.
        QCOMPARE(f.form->SGHistory->model()->headerData(ColURL, Qt::Horizontal).toString(), urls[0]);
    }

    void refusedLoadsLeaveTheTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The length is given because the literal holds a NUL that would otherwise end it.
        QTest::newRow("NUL bytes") << QByteArray("a,b\0c\r\n", 7) << "NUL";
        // UTF-16 text without a byte-order mark has a NUL after each ASCII character and is
        // refused for the same reason.
        QTest::newRow("UTF-16 without BOM") << QByteArray("U\0R\0L\0\r\0\n\0", 10) << "NUL";
        // An empty byte array marks this row: a folder is made at the path instead of a file.
        QTest::newRow("a folder") << QByteArray() << "directory";
    }
    void refusedLoadsLeaveTheTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Fixture f;
        f.record("http://10.0.0.1/a");
        const QStringList before = f.rows();
        const QString path = f.file("bad.csv");
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(writeBytes(path, bytes));
        f.fake.dialogs.fileChoices.enqueue(FileChoice{path, 1});
        // The record makes the append question come first; No would overwrite, but the file is
        // refused after that.
        f.fake.dialogs.answers.enqueue(Answer::No);
        QCoro::waitFor(f.form->cyLoadHistoryClick());
        // Message 0 is the append question, message 1 the error.
        QCOMPARE(f.fake.dialogs.messages.size(), 2);
        QCOMPARE(f.fake.dialogs.messages[1].kind, MessageKind::Error);
        QVERIFY2(f.fake.dialogs.messages[1].text.contains(reason), qPrintable(f.fake.dialogs.messages[1].text));
        // A refused file leaves the table as it was, and the grid is enabled again.
        QCOMPARE(f.rows(), before);
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.form->SGHistory->isEnabled());
    }

    void reload()
    {
        Fixture f;
        f.form->history().addRecord(HistoryRow{"d", "t", "mine"});
        // The default file was never written, so reload only warns and keeps the table.
        QCoro::waitFor(f.form->cyReloadHistoryClick());
        QCOMPARE(f.fake.dialogs.texts(),
                 QStringList{QStringLiteral("Capture History.csv does not exist anymore or cannot be opened")});
        QCOMPARE(f.fake.dialogs.messages[0].kind, MessageKind::Warning);
        QCOMPARE(f.urls(), (QStringList{"URL", "mine", ""}));

        QVERIFY(writeBytes(f.defaultFile(), kHeaderLine + ",,saved\r\n,,,,,,\r\n"));
        f.fake.dialogs.messages.clear();
        // Reload replaces the table without asking, even though it holds a record.
        QCoro::waitFor(f.form->cyReloadHistoryClick());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.urls(), (QStringList{"URL", "saved", ""}));
    }

    void newList_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes saves first") << Answer::Yes << true << true;
        QTest::newRow("No empties without saving") << Answer::No << true << false;
        QTest::newRow("Abort changes nothing") << Answer::Abort << false << false;
        QTest::newRow("closing the box changes nothing") << Answer::Closed << false << false;
    }
    void newList()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, emptied);
        QFETCH(bool, saved);
        Fixture f;
        // loadLines replaces the whole table, header included, so the header here is "Old header".
        f.form->history().loadLines({HistoryRow{"Old", "header"}, HistoryRow{"d", "t", "mine"}, HistoryRow{}});
        f.fake.dialogs.answers.enqueue(answer);
        QCoro::waitFor(f.form->cyNewListClick());
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("The Capture History database is not empty, do you want to save it first?"));
        QCOMPARE(f.fake.dialogs.messages[0].kind, MessageKind::Warning);
        QCOMPARE(f.fake.dialogs.messages[0].buttons, MessageButtons::YesNoAbort);
        // Emptying restores the standard header, not the loaded one; every row is padded to seven
        // cells.
        const QStringList expected = emptied ? QStringList{kHeaderRow, "||||||"}
                                             : QStringList{"Old|header|||||", "d|t|mine||||", "||||||"};
        QCOMPARE(f.rows(), expected);
        // Only Yes writes the default file.
        QCOMPARE(QFile::exists(f.defaultFile()), saved);
        if (saved) {
            QCOMPARE(f.fake.dialogs.messages.last().text,
                     QStringLiteral("Capture History saved to: \r\n") + f.paths().programFolder());
            QVERIFY(fileBytes(f.defaultFile()).contains(",mine,"));
        }

        // An empty history is emptied without a question.
        f.form->history().resetToHeader();
        f.fake.dialogs.messages.clear();
        QCoro::waitFor(f.form->cyNewListClick());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void startUpLoad_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("message");
        // With the flag set and a readable file, the file's rows replace the table at start-up
        // without any message.
        QTest::newRow("flag set, file there") << true << kHeaderLine + ",,saved\r\n,,,,,,\r\n"
                                              << QStringList{"URL", "saved", ""} << "";
        // With the flag clear the file is not loaded, yet reload is enabled because the file
        // exists.
        QTest::newRow("flag not set") << false << kHeaderLine + ",,saved\r\n,,,,,,\r\n" << QStringList{"URL", ""} << "";
        QTest::newRow("no file") << true << QByteArray("<none>") << QStringList{"URL", ""} << "";
        // A folder at the file's path gives one error at start-up, naming a directory.
        QTest::newRow("file that cannot be read") << true << QByteArray("<folder>") << QStringList{"URL", ""}
                                                  << "directory";
    }
    void startUpLoad()
    {
        QFETCH(bool, flag);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, urls);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = AppPaths(folder.path()).historyFile();
        if (file == "<folder>")
            QVERIFY(QDir().mkpath(path));
        else if (file != "<none>")
            QVERIFY(writeBytes(path, file));
        Fixture f(flag, folder.path());
        QCOMPARE(f.urls(), urls);
        // Reload is enabled whenever something exists at the default path, readable or not.
        QCOMPARE(f.form->cyReloadHistory->isEnabled(), file != "<none>");
        if (message.isEmpty()) {
            QVERIFY(f.fake.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(f.fake.dialogs.messages.size(), 1);
            QCOMPARE(f.fake.dialogs.messages[0].kind, MessageKind::Error);
            QVERIFY(f.fake.dialogs.messages[0].text.contains(message));
        }
    }

    void recordsCapturedDuringALoadFollowIt()
    {
        Fixture f;
        f.form->history().addRecord(HistoryRow{"d", "t", "before"});
        const QString path = f.file("other.csv");
        QVERIFY(writeBytes(path, "H,H,Link\r\n,,f1\r\n,,,,,,\r\n"));
        // The load is still running when the call returns, so the window is busy and the grid and
        // toolbar panel are disabled.
        QCoro::Task<bool> load = f.form->LoadHistoryCSV(path);
        QVERIFY(f.form->isBusy());
        QVERIFY(!f.form->SGHistory->isEnabled());
        QVERIFY(!f.form->Panel1->isEnabled());
        // This record ends up after the loaded rows; the direct load replaces the table without
        // asking, so "before" is gone.
        f.record("http://10.0.0.1/during");
        QVERIFY(QCoro::waitFor(load));
        QCOMPARE(f.urls(), (QStringList{"Link", "f1", "http://10.0.0.1/during", ""}));
        QVERIFY(f.form->SGHistory->isEnabled());
    }

    void recordsMoveByDraggingTheirRowHeader()
    {
        Fixture f;
        for (const char *url : {"r1", "r2", "r3"})
            f.form->history().addRecord(HistoryRow{"", "", QString::fromLatin1(url)});
        QHeaderView *rows = f.form->SGHistory->verticalHeader();
        // Grid row 0 is history row 1. Moving section 0 to 2 moves r1 below r3 in the history
        // itself, and the header is reset so that visual and logical order match again.
        rows->moveSection(0, 2);
        QCOMPARE(f.urls(), (QStringList{"URL", "r2", "r3", "r1", ""}));
        QCOMPARE(rows->logicalIndex(0), 0);
        // Dropped on the empty row, a record lands just above it.
        rows->moveSection(0, 3);
        QCOMPARE(f.urls(), (QStringList{"URL", "r3", "r1", "r2", ""}));
        // The empty row does not move.
        rows->moveSection(3, 0);
        QCOMPARE(f.urls(), (QStringList{"URL", "r3", "r1", "r2", ""}));
        // The empty row keeps visual index 3.
        QCOMPARE(rows->logicalIndex(3), 3);
    }
};

QUORVANE_TEST_MAIN(TestCaptureHistory)

} // namespace test_capture_history

#include "test_capture_history.moc"
