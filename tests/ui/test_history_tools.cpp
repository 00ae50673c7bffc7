/*
 * Drives the capture history window through its sort, search, duplicate removal, record deletion,
 * navigation, URL export, print and column fitting commands. Each test builds a fresh Windows
 * fixture whose fake services record the dialogs shown, the file requests, and the URLs or
 * programs launched. Windows loads the table as a header row, the records and a trailing empty
 * row, reads it back by column or by whole row, and selects cells the way a click does. Commands
 * return QCoro tasks: a test either waits at once or changes the table while the task runs, to
 * check that rows added or edited meanwhile survive. Printouts go to a PDF file whose pages are
 * read back with the pdfinfo and pdftotext tools.
 */
#include "ui/history/CaptureHistory.h"

#include "core/HistoryModel.h"
#include "ui/widgets/PanelStatusBar.h"

#include "MainWindows.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace test_history_tools {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The question shown at an exact match; the data rows compare the fake dialog texts with it
// character for character.
const QString kExactQuestion =
    QStringLiteral("Found a record matching search criteria and focus on it. Continue the search?");
const QString kPartialQuestion =
    QStringLiteral("Found a record partially matching search criteria and focus on it. Continue the search?");

// Builds a high-resolution printer that writes a PDF to `file`; tests install it through
// openPrinter so the printout can be read back from disk.
std::shared_ptr<QPrinter> pdfPrinter(const QString &file)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// Reads the page count from the "Pages:" line that pdfinfo prints; if the tool prints no such
// line, the capture is empty and toInt gives 0.
int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
}

// Builds the closing search message. The two versions differ only in the first sentence, the lines
// end in CRLF, and the partial count has no space after its colon. For example, totals(true, 1, 0)
// gives the canceled sentence, then "Total exact match found:  1", then "Total partial match
// found:0".
QString totals(bool cancelled, int exact, int partial)
{
    return (cancelled ? QStringLiteral("The search was canceled and is over. \r\n")
                      : QStringLiteral("The search is over. \r\n"))
        + QStringLiteral("Total exact match found:  %1\r\nTotal partial match found:%2").arg(exact).arg(partial);
}

// Builds a seven-cell record in which only the URL and the domain vary; the other cells are fixed
// texts, so two records made with the same arguments are duplicates of each other.
HistoryRow record(const QString &url, const QString &domain = QStringLiteral("n/a"))
{
    return {QStringLiteral("13/12/2024"), QStringLiteral("14:05:09"), url, QStringLiteral("Clipboard"),
            QStringLiteral("Yes"), domain, QStringLiteral("10.0.0.1")};
}

// Fixture over MainWindows that reaches the history window's model and reads or drives it the way
// the tests need.
struct Windows : MainWindows {
    HistoryModel &table() { return history.history(); }
    void load(const std::vector<HistoryRow> &records)
    {
        // The table holds its header row first and an empty row last, so load wraps the records in
        // them: loading two records gives count() 4, with the records at rows 1 and 2.
        std::vector<HistoryRow> rows{historyHeaderTexts()};
        rows.insert(rows.end(), records.begin(), records.end());
        // This trailing empty row is the one deleteRecord selects at row 4 after three records,
        // and every sort and removal below leaves it last.
        rows.emplace_back();
        table().loadLines(rows);
    }
    // Returns a column from top to bottom with the header text included, so two records read as
    // the header, two cells and the empty cell of the last row.
    QStringList column(int c)
    {
        QStringList texts;
        for (int r = 0; r < table().count(); ++r)
            texts.append(table().cell(r, c));
        return texts;
    }
    QStringList rows()
    {
        QStringList result;
        for (int r = 0; r < table().count(); ++r) {
            const HistoryRow row = table().row(r);
            // Each record becomes one '|'-joined string, so a set comparison of these strings
            // fails if any cell was separated from its record.
            result.append(QStringList(row.begin(), row.end()).join(u'|'));
        }
        return result;
    }
    // Selects a cell as a click does; `row` counts from the header row 0.
    void select(int row, int column)
    {
        QAbstractItemModel *grid = history.SGHistory->model();
        // The grid's model has no header row, so its row is the table row minus one: select(1, c)
        // picks the first record, and SGHistoryClick then reacts as it does to a click.
        history.SGHistory->setCurrentIndex(grid->index(row - 1, column));
        history.SGHistoryClick();
    }
    // The tests read panel 1 for the selected row, panel 3 for the column and panel 4 for the
    // cell's text.
    QString status(int panel) { return history.SB->panelText(panel); }
};

} // namespace

class TestHistoryTools : public QObject {
    Q_OBJECT
private slots:
    void sortByTheChosenColumn()
    {
        Windows w;
        w.load({record("http://b.org", "z"), record("HTTP://A.org", "y"), record("user@c.org", "x"),
                record("http://a.org", "w")});
        const QStringList before = w.rows();
        // A cell is selected first, so the test can see that the sort drops the selection and,
        // with it, the navigate and delete buttons.
        w.select(1, ColURL);
        w.history.CBSortHistory->setCurrentIndex(ColURL);
        // The sort column comes from the combo box; cyAdvSpeedButton1Click sorts by it.
        QCoro::waitFor(w.history.cyAdvSpeedButton1Click());
        // The selected cell went with the old order: nothing is selected now.
        QVERIFY(!w.history.cyNavigateURL->isEnabled());
        QVERIFY(!w.history.cyDeleteRecord->isEnabled());
        QCOMPARE(w.status(4), QString());
        // The same URL in two spellings: the rest of the record decides (Domain w before y).
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "http://a.org", "HTTP://A.org", "http://b.org", "user@c.org", ""}));
        // Whole records moved: each keeps its cells.
        QStringList after = w.rows();
        // A comparison of sets ignores order but still fails if a record lost or swapped a cell.
        QCOMPARE((QSet<QString>(after.begin(), after.end())), (QSet<QString>(before.begin(), before.end())));
        QVERIFY(!w.history.isBusy());

        // Again: the same order, the header row and the empty row where they were.
        QCoro::waitFor(w.history.SortHistory(ColURL));
        QCOMPARE(w.rows(), after);
        // The domains were loaded as z, y, x, w, so a domain sort reverses the load order.
        QCoro::waitFor(w.history.SortHistory(ColDomain));
        QCOMPARE(w.column(ColDomain), (QStringList{"Domain", "w", "x", "y", "z", ""}));
    }

    void recordsCapturedDuringASortFollowIt()
    {
        Windows w;
        w.load({record("b"), record("a")});
        // Not awaited: the sort is still running when addRecord runs, and the new record ends up
        // after the sorted records, just before the empty row, although "0" would sort first.
        QCoro::Task<> sorting = w.history.SortHistory(ColURL);
        QVERIFY(w.history.isBusy());
        w.table().addRecord(record("0 captured meanwhile"));
        QCoro::waitFor(sorting);
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "a", "b", "0 captured meanwhile", ""}));
    }

    // The lookup's answer is a text the table already holds: no text is added, the
    // record's cell still changes, and the sort keeps it.
    void aCellFilledDuringASortKeepsItsText()
    {
        Windows w;
        HistoryRow waiting = record("b");
        waiting[ColIP].clear();
        w.load({waiting, record("a")});
        // Row 2 holds record a, whose IP is the fixed address that record() gives every record.
        const QString known = w.table().cell(2, ColIP);
        QCoro::Task<> sorting = w.history.SortHistory(ColURL);
        QVERIFY(w.history.isBusy());
        // Row 1 is still record b while the sort runs; its IP gets a text the table already holds,
        // and after the sort both records show it.
        w.table().setCell(1, ColIP, known);
        QCoro::waitFor(sorting);
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "a", "b", ""}));
        QCOMPARE(w.column(ColIP), (QStringList{"IP", known, known, ""}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QPoint>("current"); // column, row of the last match
        // Where the focus ends. Record 1's domain equals "example.com", while record 2's URL
        // contains it only inside a longer text.
        const QPoint domainOfFirst(ColDomain, 1);
        const QPoint urlOfSecond(ColURL, 2);
        // The exact hit comes first (record 1's domain), then the partial one (record 2's URL);
        // Yes to both lets the scan finish with the totals 1 and 1.
        QTest::newRow("exact, then partial") << "example.com" << QList<Answer>{Answer::Yes, Answer::Yes}
                                             << QStringList{kExactQuestion, kPartialQuestion, totals(false, 1, 1)}
                                             << urlOfSecond;
        // "EXAMPLE.com" equals no cell, yet both cells are still found, so the partial comparison
        // ignores letter case, and the totals are 0 and 2.
        QTest::newRow("letter case makes both partial")
            << "EXAMPLE.com" << QList<Answer>{Answer::Yes, Answer::Yes}
            << QStringList{kPartialQuestion, kPartialQuestion, totals(false, 0, 2)} << urlOfSecond;
        // No at the first question stops the scan with the focus on record 1's domain, and no
        // totals message appears.
        QTest::newRow("No at the first match ends without totals")
            << "example.com" << QList<Answer>{Answer::No} << QStringList{kExactQuestion} << domainOfFirst;
        // A closed exact question counts as going on, while a closed partial question ends the
        // scan, as the next row shows.
        QTest::newRow("closing an exact question goes on")
            << "example.com" << QList<Answer>{Answer::Closed, Answer::Yes}
            << QStringList{kExactQuestion, kPartialQuestion, totals(false, 1, 1)} << urlOfSecond;
        QTest::newRow("closing a partial question ends")
            << "EXAMPLE.com" << QList<Answer>{Answer::Closed} << QStringList{kPartialQuestion} << domainOfFirst;
        // A null point means there is no match to check; only the totals message is shown.
        QTest::newRow("nothing found") << "nowhere" << QList<Answer>{} << QStringList{totals(false, 0, 0)} << QPoint();
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QPoint, current);
        Windows w;
        w.load({record("http://a.org/", "example.com"), record("http://www.example.com/x", "www.other.org")});
        // The fake dialogs consume the queued answers in order, one per question.
        for (Answer answer : answers)
            w.fake.dialogs.answers.enqueue(answer);
        w.history.EditSearch->setText(text);
        QCoro::waitFor(w.history.cySearchClick());
        QCOMPARE(w.fake.dialogs.texts(), messages);
        for (const ShownMessage &shown : w.fake.dialogs.messages) {
            QCOMPARE(shown.kind, MessageKind::Information);
            // Messages that start with "Found" are questions with Yes and No; the totals message
            // has only OK.
            QCOMPARE(shown.buttons, shown.text.startsWith("Found") ? MessageButtons::YesNo : MessageButtons::OK);
        }
        if (!current.isNull()) {
            // The match is the current cell, and the status bar shows it.
            QCOMPARE(w.status(1), QString::number(current.y()));
            QCOMPARE(w.status(3), QString::number(current.x()));
            QCOMPARE(w.status(4), w.table().cell(current.y(), current.x()));
        }
        // However the search ends, the field and the search button come back and the stop button
        // goes off.
        QVERIFY(!w.history.isSearching());
        QVERIFY(w.history.EditSearch->isEnabled());
        QVERIFY(w.history.cySearch->isEnabled());
        QVERIFY(!w.history.cyStopSearch->isEnabled());
    }

    void stopEndsTheScanWithTheTotalsSoFar()
    {
        Windows w;
        // Long enough that the scan lets the window run before it ends.
        std::vector<HistoryRow> records{record("http://found.org/")};
        // resize appends 19999 copies of a non-matching record after the single match, 20000
        // records in all.
        records.resize(20000, record("http://other.org/"));
        w.load(records);
        // Yes at the only match lets the scan go on into the long tail, where the stop click
        // reaches it.
        w.fake.dialogs.answers.enqueue(Answer::Yes);
        w.history.EditSearch->setText(QStringLiteral("http://found.org/"));
        QCoro::Task<> searching = w.history.cySearchClick();
        // cySearchClick returns while the scan is still running: the field and the search button
        // are off, and only stop is on.
        QVERIFY(w.history.isSearching());
        QVERIFY(!w.history.EditSearch->isEnabled());
        QVERIFY(!w.history.cySearch->isEnabled());
        QVERIFY(w.history.cyStopSearch->isEnabled());
        w.history.cyStopSearch->click();
        QCoro::waitFor(searching);
        // The canceled version of the totals, with the one exact match found before the stop.
        QCOMPARE(w.fake.dialogs.texts(), (QStringList{kExactQuestion, totals(true, 1, 0)}));
        QVERIFY(w.history.EditSearch->isEnabled());
        QVERIFY(!w.history.cyStopSearch->isEnabled());
    }

    void searchButtonFollowsTheSearchField()
    {
        Windows w;
        w.history.EditSearch->setText(QStringLiteral("a"));
        QVERIFY(w.history.cySearch->isEnabled());
        // cyAdvSpeedButton4 empties the search field, and an empty field turns the search button
        // off.
        w.history.cyAdvSpeedButton4->click();
        QVERIFY(w.history.EditSearch->text().isEmpty());
        QVERIFY(!w.history.cySearch->isEnabled());
    }

    void deleteDuplicates()
    {
        Windows w;
        const HistoryRow same = record("http://same.org");
        // Joined without a separator these two read the same; they are different records.
        HistoryRow split = record("ab");
        split[ColOrigin] = "c";
        HistoryRow joined = record("a");
        joined[ColOrigin] = "bc";
        // Three copies of `same` give two duplicates. The upper-case URL counts as a different
        // record, and split and joined differ only in where the URL ends and the origin begins.
        w.load({same, same, record("http://other.org"), same, record("http://SAME.org"), split, joined});
        QCoro::waitFor(w.history.DeleteDuplicates());
        QCOMPARE(w.fake.dialogs.texts(), QStringList{"2 duplicated record found and removed."});
        QCOMPARE(w.fake.dialogs.messages[0].kind, MessageKind::Information);
        QCOMPARE(w.fake.dialogs.messages[0].buttons, MessageButtons::OK);
        // The first copy of `same` stays in its place; only the later copies go, and the rest keep
        // their order.
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "http://same.org", "http://other.org", "http://SAME.org", "ab", "a", ""}));

        // A second run removes nothing and leaves five records plus the header and the empty row,
        // 7 rows.
        QCoro::waitFor(w.history.DeleteDuplicates());
        QCOMPARE(w.fake.dialogs.texts().last(), QStringLiteral("0 duplicated record found and removed."));
        QCOMPARE(w.table().count(), 7);
    }

    void aRecordChangedDuringTheDuplicateSearchStays()
    {
        Windows w;
        HistoryRow waiting = record("http://same.org");
        waiting[ColIP].clear();
        // Two identical records whose IP cell is still empty.
        w.load({waiting, waiting});
        QCoro::Task<> removing = w.history.DeleteDuplicates();
        QVERIFY(w.history.isBusy());
        // A late name lookup fills the second record's IP.
        w.table().setCell(2, ColIP, QStringLiteral("10.9.9.9"));
        QCoro::waitFor(removing);
        // Once the IP is filled, the records differ and nothing is removed: the header, two
        // records and the empty row still make 4.
        QCOMPARE(w.fake.dialogs.texts(), QStringList{"0 duplicated record found and removed."});
        QCOMPARE(w.table().count(), 4);
    }

    void aRecordCapturedDuringTheDuplicateSearchFollows()
    {
        Windows w;
        w.load({record("http://same.org"), record("http://same.org")});
        QCoro::Task<> removing = w.history.DeleteDuplicates();
        QVERIFY(w.history.isBusy());
        // A third copy arrives while the scan runs. One duplicate is reported, and the captured
        // copy stays, so two copies remain.
        w.table().addRecord(record("http://same.org"));
        QCoro::waitFor(removing);
        QCOMPARE(w.fake.dialogs.texts(), QStringList{"1 duplicated record found and removed."});
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "http://same.org", "http://same.org", ""}));
    }

    void deleteRecord()
    {
        Windows w;
        // Empty history: nothing to delete.
        w.select(1, ColURL);
        // With only the header and the empty row, a delete changes nothing and the count stays 2.
        w.history.cyDeleteRecordClick();
        QCOMPARE(w.table().count(), 2);

        w.load({record("a"), record("b"), record("c")});
        w.select(4, ColURL); // the empty row
        QVERIFY(!w.history.cyDeleteRecord->isEnabled());
        w.history.cyDeleteRecordClick();
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "a", "b", "c", ""}));
        // The empty row's cell cannot be edited either.
        QVERIFY(!(w.history.SGHistory->model()->flags(w.history.SGHistory->currentIndex()) & Qt::ItemIsEditable));

        // Row 2 is record b; selecting its date cell is enough to delete the whole record.
        w.select(2, ColDate);
        QVERIFY(w.history.cyDeleteRecord->isEnabled());
        w.history.cyDeleteRecordClick();
        QCOMPARE(w.column(ColURL), (QStringList{"URL", "a", "c", ""}));
        // Deleting asks no confirmation and shows no message.
        QVERIFY(w.fake.dialogs.messages.isEmpty());
    }

    void selectionShowsInTheStatusBar_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("navigate");
        // Only a cell in the URL column enables navigation.
        QTest::newRow("URL column") << int(ColURL) << true;
        QTest::newRow("date column") << int(ColDate) << false;
        QTest::newRow("IP column") << int(ColIP) << false;
    }
    void selectionShowsInTheStatusBar()
    {
        QFETCH(int, column);
        QFETCH(bool, navigate);
        Windows w;
        w.load({record("http://a.org"), record("http://b.org")});
        w.select(2, column);
        QCOMPARE(w.status(1), QStringLiteral("2"));
        QCOMPARE(w.status(3), QString::number(column));
        QCOMPARE(w.status(4), w.table().cell(2, column));
        // SelectedRow and SelectedCol count rows and columns the same way as the status panels.
        QCOMPARE(w.history.SelectedRow, 2);
        QCOMPARE(w.history.SelectedCol, column);
        QCOMPARE(w.history.cyNavigateURL->isEnabled(), navigate);
    }

    void navigateOpensTheSelectedURL_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chosenBrowser");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("started");
        // Columns: whether the machine is online, the answer to the offline question, whether a
        // browser was chosen, and how many URLs went to the default handler or were started in the
        // chosen program. When online, no question is asked, so Closed is never read.
        QTest::newRow("online, default handler") << true << Answer::Closed << false << 1 << 0;
        QTest::newRow("online, chosen browser") << true << Answer::Closed << true << 0 << 1;
        QTest::newRow("offline, No") << false << Answer::No << false << 0 << 0;
        // Offline and Yes goes on, here into the chosen browser.
        QTest::newRow("offline, Yes") << false << Answer::Yes << true << 0 << 1;
    }
    void navigateOpensTheSelectedURL()
    {
        QFETCH(bool, online);
        QFETCH(Answer, answer);
        QFETCH(bool, chosenBrowser);
        QFETCH(int, opened);
        QFETCH(int, started);
        Windows w;
        // The chosen browser is a file written into the fake folder; the fake launcher only
        // records the request, and the test compares the program path and its argument.
        const QString browser = QDir(w.fake.folder.path()).filePath(QStringLiteral("browser"));
        QVERIFY(writeBytes(browser, "#!/bin/sh\n"));
        w.fake.browserChoice = {chosenBrowser, browser};
        w.fake.connectivity.online = online;
        w.fake.dialogs.answers.enqueue(answer);
        // The URL holds a space: the default handler gets it through QUrl::fromUserInput, while
        // the chosen browser gets the text unchanged.
        w.load({record("http://a.org/x y")});
        w.select(1, ColURL);
        w.history.cyNavigateURL->click();
        // Only the offline cases ask a question.
        QCOMPARE(w.fake.dialogs.messages.size(), online ? 0 : 1);
        QCOMPARE(w.fake.launcher.opened.size(), opened);
        QCOMPARE(w.fake.launcher.started.size(), started);
        if (opened)
            QCOMPARE(w.fake.launcher.opened[0], QUrl::fromUserInput("http://a.org/x y"));
        if (started)
            QCOMPARE(w.fake.launcher.started[0], (QStringList{browser, "http://a.org/x y"}));
    }

    void exportTheURLs()
    {
        Windows w;
        QCoro::waitFor(w.history.cyURLSaveClick());
        QCOMPARE(w.fake.dialogs.texts(), QStringList{"Nothing to save, the list is empty."});
        QCOMPARE(w.fake.dialogs.messages[0].kind, MessageKind::Information);
        // An empty list ends with an Abort message and never opens the file dialog.
        QCOMPARE(w.fake.dialogs.messages[0].buttons, MessageButtons::Abort);
        QVERIFY(w.fake.dialogs.fileRequests.isEmpty());

        // Each record gives one CRLF-ended line, so the empty URL writes an empty line and the
        // repeated URL is written twice.
        w.load({record("http://b.org"), record(""), record("http://b.org")});
        const QString chosen = QDir(w.fake.folder.path()).filePath(QStringLiteral("urls.list"));
        // The fake file dialog answers with this path and filter index 1.
        w.fake.dialogs.fileChoices.enqueue(FileChoice{chosen, 1});
        // Cleared so the checks below see only this export's messages.
        w.fake.dialogs.messages.clear();
        QCoro::waitFor(w.history.cyURLSaveClick());
        QCOMPARE(fileBytes(chosen), QByteArray("http://b.org\r\n\r\nhttp://b.org\r\n"));
        QVERIFY(w.fake.dialogs.messages.isEmpty());
        const FileDialogRequest request = w.fake.dialogs.fileRequests.last();
        QCOMPARE(request.fileName, QStringLiteral("Capture History - URL List"));
        QCOMPARE(request.filters, QStringList{"URL list (*.list)|*.list"});
        QCOMPARE(request.filterIndex, 1);
        QCOMPARE(request.defaultSuffix, QStringLiteral("list"));
        // The dialog offers the fixed file name and the .list filter, and opens in the program
        // folder.
        QCOMPARE(request.folder, w.fake.paths.programFolder());

        // A file that cannot be written: a clear message, the table as it was.
        const QStringList before = w.rows();
        // No new file can be created under /proc, so this save fails.
        w.fake.dialogs.fileChoices.enqueue(FileChoice{QStringLiteral("/proc/urls.list"), 1});
        QCoro::waitFor(w.history.cyURLSaveClick());
        QCOMPARE(w.fake.dialogs.messages.size(), 1);
        QCOMPARE(w.fake.dialogs.messages[0].kind, MessageKind::Error);
        QVERIFY(w.fake.dialogs.messages[0].text.startsWith(QStringLiteral("Cannot save the URL list to: \r\n/proc/urls.list")));
        // A failed save leaves every row as it was.
        QCOMPARE(w.rows(), before);
    }

    void printsEveryRecordOverAsManyPagesAsNeeded()
    {
        Windows w;
        std::vector<HistoryRow> records;
        for (int i = 0; i < 120; ++i) {
            HistoryRow row = record(QStringLiteral("http://host%1.org").arg(i));
            // Each date cell holds a marker, so the printed text can be searched for any date
            // cell.
            row[ColDate] = QStringLiteral("DATECELL");
            records.push_back(row);
        }
        w.load(records);
        w.history.AutoSize();
        const QString pdf = QDir(w.fake.folder.path()).filePath(QStringLiteral("history.pdf"));
        // The printer factory writes into a PDF in the fake folder.
        w.history.openPrinter = [pdf] {
            auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        };
        QCoro::waitFor(w.history.cyPrintDBClick());
        QVERIFY(w.fake.dialogs.messages.isEmpty());

        // Extracts the text of one page with pdftotext; a page past the last one gives empty text.
        auto text = [&](int page) {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
            pdftotext.waitForFinished();
            return QString::fromUtf8(pdftotext.readAllStandardOutput());
        };
        const QString first = text(1);
        QVERIFY2(first.contains(QStringLiteral("Quorvane - Captured History database. ")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("Time of entry")));
        QVERIFY(first.contains(QStringLiteral("http://host0.org")));
        // The last record is not on page 1, so the printout takes more than one page.
        QVERIFY(!first.contains(QStringLiteral("http://host119.org")));
        QString all;
        // Reads at most 10 pages and stops at the first empty one after page 1.
        for (int page = 1; page <= 10 && (page == 1 || !text(page).isEmpty()); ++page) {
            const QString pageText = text(page);
            // The header row opens every page; the date column is never printed.
            QVERIFY(pageText.contains(QStringLiteral("Time of entry")));
            QVERIFY(!pageText.contains(QStringLiteral("Date of entry")));
            QVERIFY(!pageText.contains(QStringLiteral("DATECELL")));
            all += pageText;
        }
        for (int i = 0; i < 120; ++i)
            QVERIFY2(all.contains(QStringLiteral("http://host%1.org\n").arg(i)), qPrintable(QString::number(i)));
    }

    // Every row counts, also one in the middle of a long history, and the URL column
    // stops at the window's width.
    void fittingTheColumnsMeasuresEveryRow_data()
    {
        QTest::addColumn<int>("records");
        // 2000 rows are measured in one go, while 30000 rows are measured in the background, so
        // the checks below retry with QTRY until the widths settle.
        QTest::newRow("measured at once") << 2000;
        QTest::newRow("measured in the background") << 30000;
    }
    void fittingTheColumnsMeasuresEveryRow()
    {
        QFETCH(int, records);
        Windows w;
        std::vector<HistoryRow> rows(size_t(records), record(QStringLiteral("http://a.org")));
        const QString middle = QStringLiteral("http://middle.example/") + QString(40, u'm');
        // The widest URL and domain sit in the middle row, so measuring only the first or last
        // rows would miss them.
        rows[size_t(records / 2)][ColURL] = middle;
        rows[size_t(records / 2)][ColDomain] = QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
        w.load(rows);
        QTableView *grid = w.history.SGHistory;
        const QFontMetrics metrics(grid->font());
        w.history.AutoSize();
        // QTRY keeps retrying because a background measurement may finish after AutoSize returns.
        QTRY_VERIFY2(grid->columnWidth(ColURL) >= metrics.horizontalAdvance(middle),
                     qPrintable(QString::number(grid->columnWidth(ColURL))));
        QVERIFY(grid->columnWidth(ColDomain) >= metrics.horizontalAdvance(rows[size_t(records / 2)][ColDomain]));
        QVERIFY(grid->columnWidth(ColURL) <= w.history.width());

        // A 5000-character URL is far wider than the window, so the column must be clamped to
        // exactly the window's width.
        rows[size_t(records / 2)][ColURL] = QStringLiteral("http://wide.example/") + QString(5000, u'w');
        w.load(rows);
        w.history.AutoSize();
        QTRY_COMPARE(grid->columnWidth(ColURL), w.history.width());
    }

    // A long printout is asked about, and its progress can be cancelled.
    void aLongPrintoutAsksFirst_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
    }
    void aLongPrintoutAsksFirst()
    {
        QFETCH(Answer, answer);
        Windows w;
        // 3000 records make a printout of more than 50 pages, long enough that the window asks
        // before printing.
        std::vector<HistoryRow> records(3000, record(QStringLiteral("http://host.org")));
        w.load(records);
        const QString pdf = QDir(w.fake.folder.path()).filePath(QStringLiteral("history.pdf"));
        w.history.openPrinter = [pdf] { return pdfPrinter(pdf); };
        w.fake.dialogs.answers.enqueue(answer);
        QCoro::waitFor(w.history.cyPrintDBClick());
        QCOMPARE(w.fake.dialogs.messages.size(), 1);
        // The question names the page count, which must be above 50 and, after Yes, equal to the
        // PDF's page count.
        const QRegularExpression question(QStringLiteral("^The Capture History will print on (\\d+) pages\\. Print\\?$"));
        const QRegularExpressionMatch asked = question.match(w.fake.dialogs.messages[0].text);
        QVERIFY2(asked.hasMatch(), qPrintable(w.fake.dialogs.messages[0].text));
        QVERIFY(asked.captured(1).toInt() > 50);
        QCOMPARE(w.fake.dialogs.messages[0].buttons, MessageButtons::YesNo);
        // After No, no file is written.
        QCOMPARE(QFile::exists(pdf), answer == Answer::Yes);
        if (answer == Answer::Yes)
            QCOMPARE(pdfPages(pdf), asked.captured(1).toInt());
        QVERIFY(!w.history.isPrinting());
    }

    void cancellingStopsThePrintout()
    {
        Windows w;
        // 20000 records keep the printout running long enough to cancel it partway through.
        std::vector<HistoryRow> records(20000, record(QStringLiteral("http://host.org")));
        w.load(records);
        const QString pdf = QDir(w.fake.folder.path()).filePath(QStringLiteral("history.pdf"));
        w.history.openPrinter = [pdf] { return pdfPrinter(pdf); };
        w.fake.dialogs.answers.enqueue(Answer::Yes);
        // Not awaited: the test polls for the progress dialog instead.
        w.history.cyPrintDBClick();
        QProgressDialog *progress = nullptr;
        // Waits until the dialog named PrintProgress exists and has counted at least one step.
        QTRY_VERIFY((progress = w.history.findChild<QProgressDialog *>(QStringLiteral("PrintProgress")))
                    && progress->value() >= 1);
        // The dialog's maximum is the full length; a canceled printout leaves either no file or a
        // PDF with fewer pages.
        const int total = progress->maximum();
        progress->cancel();
        QTRY_VERIFY(!w.history.isPrinting());
        // Only the long-printout question was shown; canceling adds no message.
        QCOMPARE(w.fake.dialogs.messages.size(), 1);
        QVERIFY(!QFile::exists(pdf) || pdfPages(pdf) < total);
    }

    // A print server that never answers keeps neither the window nor the command.
    void theDefaultPrinterIsLookedUpOffTheWindowsThread()
    {
        Windows w;
        w.load({record(QStringLiteral("http://a.org"))});
        // The printer factory blocks on this semaphore, so no printer comes back, yet the window
        // shows its progress dialog and accepts a cancel.
        auto answer = std::make_shared<QSemaphore>();
        w.history.openPrinter = [answer] {
            answer->acquire();
            return std::shared_ptr<QPrinter>();
        };
        w.history.cyPrintDBClick();
        QProgressDialog *progress = nullptr;
        QTRY_VERIFY((progress = w.history.findChild<QProgressDialog *>(QStringLiteral("PrintProgress")))
                    && progress->isVisible());
        QVERIFY(w.history.isPrinting());
        progress->cancel();
        QTRY_VERIFY(!w.history.isPrinting());
        // Released after the cancel, the blocked lookup returns a null printer, and no "no
        // printer" message may appear.
        answer->release();
        QVERIFY(w.fake.dialogs.messages.isEmpty());
    }

    void printWithoutAPrinterSaysSo()
    {
        Windows w;
        // A null printer from the factory means there is no printer.
        w.history.openPrinter = [] { return std::shared_ptr<QPrinter>(); };
        QCoro::waitFor(w.history.cyPrintDBClick());
        QCOMPARE(w.fake.dialogs.texts(), QStringList{"No printer is installed: the Capture History cannot be printed."});
        QCOMPARE(w.fake.dialogs.messages[0].kind, MessageKind::Error);
    }
};

QUORVANE_TEST_MAIN(TestHistoryTools)

} // namespace test_history_tools

#include "test_history_tools.moc"
