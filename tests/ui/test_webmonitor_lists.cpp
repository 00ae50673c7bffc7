// The browser window's list files and validation, on the real browser window (its web
// engine is not needed for them and is never started here).
#include "ui/browser/WebMonitor.h"

#include "core/UrlListModel.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/report/ValidateURLResult.h"

#include "HttpTestServer.h"
#include "MainWindows.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_webmonitor_lists {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The exact question the open command asks when the browser list already holds URLs; open()
// compares the dialog texts against it, so a change to the wording must be made here as well.
const QString kAppendQuestion = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the selected saved list");

// Builds on MainWindows, which supplies fake, form and report; adds the browser window under test
// and a local HTTP server whose paths give fixed answers.
struct Fixture : MainWindows {
    // The base class is initialized before members, so fake.services and form already exist when
    // nav is built from them.
    TFormNav nav{fake.services, form};
    HttpTestServer server;
    Fixture()
    {
        form.FormNav = &nav;
        // /ok and /ok2 succeed, while /gone and /slowgone fail with 404. /hangs is set so that a
        // pass waits on it, which is why the tests that use it raise the probe timeout and press
        // Stop themselves. Paths such as /untouched and /zz get no answer set here.
        server.answer("/ok", {200, {}, {}});
        server.answer("/gone", {404, {}, {}});
        server.answer("/slowgone", {404, {}, {}, false, 100});
        server.answer("/hangs", {200, {}, {}, true});
        server.answer("/ok2", {200, {}, {}});
    }
    // Turns a path into the test server's full address, so the lists hold URLs that the probe
    // really requests.
    QString url(const char *path) const { return server.url(path); }
    // The browser window's own list, which is a different model from form.urlList(), the main
    // window's list.
    UrlListModel &list() { return nav.urlList(); }
    // Replaces every row first and then ticks by row number into the new texts, so {0, 1} ticks
    // the first two. Unticked rows matter to the "validate checked only" option and to which rows
    // a pass touches.
    void setList(const QStringList &texts, const QList<int> &ticked = {})
    {
        list().replaceAll(texts);
        for (int row : ticked)
            list().setChecked(row, true);
    }
    // Files that save writes and open reads live inside the fake's folder.
    QString path(const QString &name) const { return fake.folder.filePath(name); }
    // Status panel 1 holds the list's URL count as text (for example "3"), and panel 2 holds the
    // validation progress.
    QString count() const { return nav.SBMain->panelText(1); }
    QString progress() const { return nav.SBMain->panelText(2); }
};

} // namespace

// Each slot builds its own Fixture, so no list, file, dialog queue or server log carries over
// between rows.
class TestWebMonitorLists : public QObject {
    Q_OBJECT

private slots:
    // Answer must be a registered metatype before it can be a QTest data column in the _data
    // functions below.
    void initTestCase() { qRegisterMetaType<Answer>(); }

    void saveAsWritesTheFormatOfTheFilter_data()
    {
        // filter is the index the user is taken to pick in the save dialog. Indexes 5 and 1 write
        // plain lines, while 2 and 3 write HTML. The first line is compared without regard to
        // case.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("URL list") << 5 << "http://b.org";
        QTest::newRow("any file") << 1 << "http://b.org";
        QTest::newRow("HTML links") << 2 << "<!DOCTYPE html>";
        QTest::newRow("HTML plain text") << 3 << "<!DOCTYPE html>";
    }
    void saveAsWritesTheFormatOfTheFilter()
    {
        QFETCH(int, filter);
        QFETCH(QString, firstLine);
        Fixture f;
        // The second URL holds "<" and ">" so that the HTML rows can show the escaping. Row 0 is
        // ticked to check that saving keeps ticks.
        f.setList({"http://b.org", "http://a.org/?x=<1>", "http://c.org"}, {0});
        const QString target = f.path("Web List.txt");
        // The fake dialog pops this queued choice as the user's answer to the next file request.
        f.fake.dialogs.fileChoices.enqueue(FileChoice{target, filter});
        QCoro::waitFor(f.nav.cyAdvSpeedButton1Click());

        // Checks what the dialog was offered: the name without its extension, 5 as the default
        // index, and five filters.
        const FileDialogRequest &request = f.fake.dialogs.fileRequests.first();
        QCOMPARE(request.fileName, QStringLiteral("Web List"));
        QCOMPARE(request.filterIndex, 5);
        QCOMPARE(request.filters.size(), 5);
        QCOMPARE(request.filters[2], QStringLiteral("HTML - URL are plain text (*.HTML)|*.html"));
        // Because every line ends in CRLF, splitting leaves an empty last piece, hence the
        // trailing "" expected in the plain-text rows.
        const QStringList lines = QString::fromUtf8(fileBytes(target)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first().toUpper(), firstLine.toUpper());
        // In the HTML rows the title comes from the file name and the angle brackets are written
        // as entities. Only filter 2 writes anchor tags.
        if (filter == 2 || filter == 3) {
            QCOMPARE(f.form.HTMLListTitle, QStringLiteral("Web List"));
            QVERIFY(lines.join('\n').contains(QStringLiteral("http://a.org/?x=&lt;1&gt;")));
            QCOMPARE(lines.join('\n').contains(QStringLiteral("<a href")), filter == 2);
        } else {
            QCOMPARE(lines, (QStringList{"http://b.org", "http://a.org/?x=<1>", "http://c.org", ""}));
        }
        // Saving leaves the list's texts, order and ticks as they were.
        QCOMPARE(f.list().texts(), (QStringList{"http://b.org", "http://a.org/?x=<1>", "http://c.org"}));
        QVERIFY(f.list().isChecked(0));
    }

    void saveAsValidatesBeforeTheDialog_data()
    {
        QTest::addColumn<bool>("allURLs");
        QTest::addColumn<QString>("firstProgress");
        QTest::addColumn<QString>("lastProgress");
        // firstProgress holds %1, which is filled with the URL whose removal comes first.
        // lastProgress is the summary after the pass.
        QTest::newRow("every URL: how many come after")
            << true << "Validating  URL# 2 %1" << "Invalid URL removed: 2";
        QTest::newRow("ticked URLs: place in the list")
            << false << "Validating  URL# 2 %1" << "Invalid URL removed: 1";
    }
    void saveAsValidatesBeforeTheDialog()
    {
        QFETCH(bool, allURLs);
        QFETCH(QString, firstProgress);
        QFETCH(QString, lastProgress);
        Fixture f;
        (allURLs ? f.form.CBOValidateURL : f.form.CBOValidateChecked)->setChecked(true);
        // The last URL is unticked and unreachable: only the all-URL pass removes it.
        f.setList({f.url("/ok"), f.url("/slowgone"), f.url("/gone")}, {0, 1});
        // In both rows /ok stays valid. With every URL checked, /slowgone and /gone both go, so 2
        // are removed. With only ticked rows {0, 1}, only /slowgone goes and the unticked /gone
        // stays, so 1 is removed.
        bool optionsDisabled = false;
        QString progressAtFirstRemoval;
        // Snapshots the state in the middle of the pass: the options tab must be disabled while
        // rows are removed, and the progress text is captured at the first removal only.
        connect(&f.list(), &QAbstractItemModel::rowsRemoved, [&] {
            optionsDisabled = !f.form.TabSheetOptions->isEnabled();
            if (progressAtFirstRemoval.isEmpty())
                progressAtFirstRemoval = f.progress();
        });
        // The file dialog is cancelled. Validation still runs before it, so the removals happen
        // even though nothing is saved.
        f.fake.dialogs.fileChoices.enqueue(std::nullopt);
        QCoro::waitFor(f.nav.cyAdvSpeedButton1Click());

        QCOMPARE(f.list().texts(), allURLs ? QStringList{f.url("/ok")} : (QStringList{f.url("/ok"), f.url("/gone")}));
        QVERIFY(optionsDisabled);
        // The options tab is enabled again once the pass ends.
        QVERIFY(f.form.TabSheetOptions->isEnabled());
        QCOMPARE(progressAtFirstRemoval, firstProgress.arg(f.url(allURLs ? "/gone" : "/slowgone")));
        // What the pass removed is told once it ends.
        QCOMPARE(f.progress(), lastProgress);
        // The count panel follows the list after the removals.
        QCOMPARE(f.count(), QString::number(f.list().count()));
        QCOMPARE(f.fake.dialogs.fileRequests.size(), 1);
        // Cancelling the file dialog does not set SaveCancelled in either window.
        QVERIFY(!f.form.SaveCancelled && !f.nav.SaveCancelled);
    }

    void saveAsStopsWithoutValidation_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialogShown");
        const QString offline = QStringLiteral(
            "No Internet connection found. Cannot validate the URL list (Options: Validate URL list when saving). "
            "Validation of URL list can be done later. Do you still want to save this this list?");
        // Offline with Yes, the file dialog follows and the list is saved unvalidated. With
        // Cancel, there is no dialog and nav.SaveCancelled is set.
        QTest::newRow("offline, Yes: saved unchanged") << false << Answer::Yes << offline << true;
        QTest::newRow("offline, Cancel") << false << Answer::Cancel << offline << false;
        // Online in checked-only mode with nothing ticked, the message is shown with no question,
        // so the queued Closed answer has no effect on the outcome.
        QTest::newRow("nothing ticked")
            << true << Answer::Closed << "No ticked URL to validate and save. (Options: Validate checked URL only)."
            << false;
    }
    void saveAsStopsWithoutValidation()
    {
        QFETCH(bool, online);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(bool, dialogShown);
        Fixture f;
        f.fake.connectivity.online = online;
        f.form.CBOValidateChecked->setChecked(true);
        // The online row leaves its one URL unticked. The offline rows tick it, so only the
        // connection stops validation there.
        f.setList({f.url("/gone")}, online ? QList<int>{} : QList<int>{0});
        f.fake.dialogs.answers.enqueue(answer);
        QCoro::waitFor(f.nav.cyAdvSpeedButton1Click());

        QCOMPARE(f.fake.dialogs.texts(), QStringList{message});
        // nav.SaveCancelled is true exactly when the file dialog was not reached.
        // form.SaveCancelled never changes.
        QCOMPARE(f.nav.SaveCancelled, !dialogShown);
        QVERIFY(!f.form.SaveCancelled);
        QCOMPARE(f.fake.dialogs.fileRequests.size(), dialogShown ? 1 : 0);
        QCOMPARE(f.list().texts(), QStringList{f.url("/gone")});
        // The server log stays empty: no row probes anything.
        QVERIFY(f.server.requests().isEmpty());
    }

    void open_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<QStringList>("after");
        const QStringList before{"http://z.org", "http://b.org"};
        // With an empty list no question is asked, and the file's lines replace the list in file
        // order, keeping both the "A.org" and "a.org" spellings.
        QTest::newRow("empty list: replaced, unsorted, duplicates kept")
            << QStringList{} << Answer::Closed << true
            << QStringList{"http://c.org", "http://A.org", "http://a.org"};
        QTest::newRow("append: sorted once, no duplicate")
            << before << Answer::Yes << true << QStringList{"http://A.org", "http://b.org", "http://c.org", "http://z.org"};
        // Even with the file dialog cancelled after Yes, the list is sorted ({z, b} becomes {b,
        // z}) and its tick is cleared.
        QTest::newRow("append, dialog cancelled: sorted, unticked")
            << before << Answer::Yes << false << QStringList{"http://b.org", "http://z.org"};
        QTest::newRow("overwrite") << before << Answer::No << true
                                   << QStringList{"http://c.org", "http://A.org", "http://a.org"};
        QTest::newRow("abort") << before << Answer::Abort << true << before;
    }
    void open()
    {
        QFETCH(QStringList, before);
        QFETCH(Answer, answer);
        QFETCH(bool, fileChosen);
        QFETCH(QStringList, after);
        Fixture f;
        f.setList(before, before.isEmpty() ? QList<int>{} : QList<int>{0});
        const QString file = f.path("saved.list");
        // Written with CRLF endings. The choice below picks filter index 3, the .list one.
        QVERIFY(writeBytes(file, "http://c.org\r\nhttp://A.org\r\nhttp://a.org\r\n"));
        f.fake.dialogs.answers.enqueue(answer);
        f.fake.dialogs.fileChoices.enqueue(fileChosen ? std::optional<FileChoice>(FileChoice{file, 3}) : std::nullopt);
        QCoro::waitFor(f.nav.cyAdvSpeedButton2Click());

        QCOMPARE(f.fake.dialogs.texts(), before.isEmpty() ? QStringList{} : QStringList{kAppendQuestion});
        if (!before.isEmpty())
            QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::YesNoAbort);
        QCOMPARE(f.list().texts(), after);
        QCOMPARE(f.list().checkedCount(), after == before ? 1 : 0);
        QCOMPARE(f.count(), QString::number(after.size()));
        if (answer != Answer::Abort) {
            const FileDialogRequest &request = f.fake.dialogs.fileRequests.first();
            QCOMPARE(request.filters, (QStringList{"Any file (*.*)|*.*", "Text file (*.txt)|*.txt",
                                                   "URL list (*.list)|*.list"}));
        }
    }

    // A file that cannot be read adds a second message starting with the OS error, and the list
    // and its tick stay as they were.
    void aFailedReadLeavesTheList()
    {
        Fixture f;
        f.setList({"http://z.org", "http://b.org"}, {0});
        f.fake.dialogs.answers.enqueue(Answer::Yes);
        f.fake.dialogs.fileChoices.enqueue(FileChoice{f.path("missing.list"), 3});
        QCoro::waitFor(f.nav.cyAdvSpeedButton2Click());

        QCOMPARE(f.fake.dialogs.messages.size(), 2);
        QVERIFY(f.fake.dialogs.messages.last().text.startsWith(QStringLiteral("OS Error Code: ")));
        QCOMPARE(f.list().texts(), (QStringList{"http://z.org", "http://b.org"}));
        QVERIFY(f.list().isChecked(0));
    }

    void tickedURLsAreReportedForTheBrowserList()
    {
        Fixture f;
        // Rows 0–2 are ticked. The unticked /untouched is never probed, and all four rows stay
        // because the results go to the report, not the list.
        f.setList({f.url("/ok"), f.url("/gone"), f.url("/slowgone"), f.url("/untouched")}, {0, 1, 2});
        f.report.addResult(QStringLiteral("http://old.org"), true);
        QStringList seen;
        // The one valid ticked URL gives one insert, so seen records the progress and panel state
        // exactly once, while the panels are still disabled.
        connect(&f.report.validList(), &QAbstractItemModel::rowsInserted, [&] {
            seen.append(f.progress() + (f.nav.Panel4->isEnabled() || f.nav.Panel1->isEnabled() ? " enabled" : " disabled"));
        });
        QCoro::waitFor(f.nav.cyValidateURLClick());

        // "3 of 3" counts ticked rows only.
        QCOMPARE(seen, QStringList{"Validating URL 3 of 3 disabled"});
        QCOMPARE(f.report.validList().texts(), QStringList{f.url("/ok")});
        QCOMPARE(f.report.invalidList().texts(), (QStringList{f.url("/slowgone"), f.url("/gone")}));
        QCOMPARE(f.report.RGSyncButtons->checkedId(), 1);
        QVERIFY(f.report.isVisible());
        QCOMPARE(f.list().count(), 4);
        // The progress panel is cleared and the panels are enabled again after a report pass.
        QCOMPARE(f.progress(), QString());
        QVERIFY(f.nav.Panel4->isEnabled() && f.nav.Panel1->isEnabled());
    }

    void invalidBrowserURLsAreDeletedInsteadOfReported()
    {
        Fixture f;
        // With deletion on, invalid ticked rows leave the list directly: /gone and /slowgone go,
        // and the unticked /untouched stays.
        f.form.CBDeleteInvalidURL->setChecked(true);
        f.setList({f.url("/ok"), f.url("/gone"), f.url("/slowgone"), f.url("/untouched")}, {0, 1, 2});
        QCoro::waitFor(f.nav.cyValidateURLClick());

        QCOMPARE(f.list().texts(), (QStringList{f.url("/ok"), f.url("/untouched")}));
        QCOMPARE(f.count(), QStringLiteral("2"));
        QVERIFY(!f.report.isVisible());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.progress(), QStringLiteral("Invalid URL removed: 2"));
    }

    // One pass fills the report at a time: a second one, from another window, is
    // refused while the first runs, so "overwrite" never takes the other list's URLs.
    void aSecondValidationIsRefusedWhileOneFillsTheReport()
    {
        Fixture f;
        // The long timeout keeps the main pass waiting on /hangs until Stop is clicked.
        f.form.probe().setTimeout(std::chrono::minutes(5));
        f.form.urlList().replaceAll({f.url("/hangs"), f.url("/ok")});
        f.form.urlList().setAllChecked(true);
        f.setList({f.url("/gone"), f.url("/ok2")}, {0, 1});
        QVERIFY(f.nav.cyValidateURL->isEnabled());
        // The task is started but not awaited. It runs to its first wait, which already disables
        // the browser window's validate button.
        QCoro::Task<> mainPass = f.form.cyValidateCheckedURLClick();
        QVERIFY(!f.nav.cyValidateURL->isEnabled());
        // Calling the handler directly bypasses the disabled button, so the refusal shown must
        // come from the handler itself.
        QCoro::waitFor(f.nav.cyValidateURLClick());
        QCOMPARE(f.fake.dialogs.texts(), QStringList{kValidationRunning});
        // /ok's result reaches the report while /hangs still waits.
        QTRY_COMPARE(f.report.validList().texts(), QStringList{f.url("/ok")});

        f.form.cyStopCheckedValidation->click();
        QCoro::waitFor(std::move(mainPass));
        QVERIFY(f.nav.cyValidateURL->isEnabled());
        QCOMPARE(f.report.RGSyncButtons->checkedId(), 0);
        QVERIFY(f.report.invalidList().isEmpty());
        // After the stop, a sync overwrites only the main list with the valid {/ok}. The browser
        // list and its two ticks are left alone.
        QCoro::waitFor(f.report.cySyncURLListClick());
        QCOMPARE(f.form.urlList().texts(), QStringList{f.url("/ok")});
        QCOMPARE(f.list().texts(), (QStringList{f.url("/gone"), f.url("/ok2")}));
        QCOMPARE(f.list().checkedCount(), 2);
    }

    // The browser list's pass stops at its Stop button; the results so far stay.
    void aBrowserPassStops()
    {
        Fixture f;
        f.form.probe().setTimeout(std::chrono::minutes(5));
        f.form.CBDeleteInvalidURL->setChecked(true);
        // Both rows are ticked. /gone is removed while /hangs keeps the pass waiting.
        f.setList({f.url("/hangs"), f.url("/gone")}, {0, 1});
        QCoro::Task<> pass = f.nav.cyValidateURLClick();
        QVERIFY(f.nav.cyStopValidation->isVisibleTo(&f.nav));
        QTRY_COMPARE(f.list().texts(), QStringList{f.url("/hangs")});
        f.nav.cyStopValidation->click();
        QCoro::waitFor(std::move(pass));

        QCOMPARE(f.list().texts(), QStringList{f.url("/hangs")});
        QVERIFY(!f.nav.cyStopValidation->isVisibleTo(&f.nav));
        QVERIFY(f.nav.Panel4->isEnabled() && f.nav.Panel1->isEnabled());
        // After Stop the removal so far is kept and reported after the "Validation stopped."
        // prefix.
        QCOMPARE(f.progress(), QStringLiteral("Validation stopped. Invalid URL removed: 1"));
    }

    // A report sync into a list that is being validated is refused, not mixed in.
    void aSyncIntoABusyListIsRefused()
    {
        Fixture f;
        f.form.probe().setTimeout(std::chrono::minutes(5));
        // With every URL validated before saving, /hangs keeps the save's validation running.
        f.form.CBOValidateURL->setChecked(true);
        f.setList({f.url("/hangs")});
        f.report.addResult(QStringLiteral("http://valid.org"), true);
        f.report.RGSyncButtons->button(TForm2::SyncToBrowserList)->setChecked(true);
        QCoro::Task<> save = f.nav.cyAdvSpeedButton1Click();
        QVERIFY(f.nav.isValidating());
        // The sync button is disabled only while its target is the browser list under validation.
        // Picking the captured list enables it again.
        QVERIFY(!f.report.cySyncURLList->isEnabled());
        f.report.RGSyncButtons->button(TForm2::SyncToCapturedList)->setChecked(true);
        QVERIFY(f.report.cySyncURLList->isEnabled());
        f.report.RGSyncButtons->button(TForm2::SyncToBrowserList)->setChecked(true);
        // The direct call bypasses the button, and the handler refuses with kListBusy without
        // changing the list.
        QCoro::waitFor(f.report.cySyncURLListClick());
        QCOMPARE(f.fake.dialogs.texts(), QStringList{kListBusy});
        QCOMPARE(f.list().texts(), QStringList{f.url("/hangs")});
        f.nav.cyStopValidation->click();
        QCoro::waitFor(std::move(save));
        // A stopped validation does not go on to the save.
        QVERIFY(f.fake.dialogs.fileRequests.isEmpty());
        // The sync button is enabled again once the validation has stopped.
        QVERIFY(f.report.cySyncURLList->isEnabled());
    }

    // The list's sorted mode reorders it when links arrive while the pass awaits.
    void linksArrivingDuringAPassAreKept()
    {
        Fixture f;
        // Switches the list to sorted mode.
        f.nav.Sortedlist1->trigger();
        f.form.CBDeleteInvalidURL->setChecked(true);
        // Rows 1 and 2 (/slowgone and /zz) are ticked. Both are removed, and /ok stays unticked.
        f.setList({f.url("/ok"), f.url("/slowgone"), f.url("/zz")}, {1, 2});
        QCoro::Task<> pass = f.nav.cyValidateURLClick();
        // The appended rows are unticked, so even the failing /gone is not validated. Sorting puts
        // /a-harvested first while the pass still runs.
        f.list().append(QStringList{f.url("/a-harvested"), f.url("/gone")});
        QTRY_COMPARE(f.list().text(0), f.url("/a-harvested"));
        QCoro::waitFor(std::move(pass));

        QCOMPARE(f.list().texts(), (QStringList{f.url("/a-harvested"), f.url("/gone"), f.url("/ok")}));
        // Two of the five rows are removed, so the count panel shows 3.
        QCOMPARE(f.count(), QStringLiteral("3"));
    }

    void offlineValidationChangesNothing()
    {
        Fixture f;
        f.fake.connectivity.online = false;
        f.setList({f.url("/gone")}, {0});
        QCoro::waitFor(f.nav.cyValidateURLClick());
        QCOMPARE(f.fake.dialogs.texts(), QStringList{"Internet is not connected. Cannot validate checked URL."});
        // The only button offered is Abort. The list stays as it was and no report opens.
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::Abort);
        QCOMPARE(f.list().texts(), QStringList{f.url("/gone")});
        QVERIFY(!f.report.isVisible());
    }

    void reportSyncsIntoTheBrowserList_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        // The report's valid list holds c.org (ticked) and b.org, and the browser list holds c.org
        // and a.org. Overwrite gives {b, c}, and appending only the ticked c.org gives {a, c},
        // since c.org is already present.
        QTest::newRow("overwrite") << 0 << QStringList{"http://b.org", "http://c.org"}
                                   << "URL browser list is overwritten with the content of the valid URL list";
        QTest::newRow("overwrite with ticked") << 1 << QStringList{"http://c.org"}
                                               << "URL browser list is overwritten with ticked item of the valid URL list";
        QTest::newRow("append") << 2 << QStringList{"http://a.org", "http://b.org", "http://c.org"}
                                << "Content of the valid URL list appended to the URL browser list";
        QTest::newRow("append ticked") << 3 << QStringList{"http://a.org", "http://c.org"}
                                       << "Ticked item of the valid URL list appended to the URL browser list";
    }
    void reportSyncsIntoTheBrowserList()
    {
        QFETCH(int, command);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        Fixture f;
        f.setList({"http://c.org", "http://a.org"});
        f.form.urlList().replaceAll({"http://main.org"});
        // The main list and its state are set here so the end of the test can show that a sync
        // into the browser list leaves them alone.
        f.form.setListState(QStringLiteral("Open"));
        f.report.addResult(QStringLiteral("http://c.org"), true);
        f.report.addResult(QStringLiteral("http://b.org"), true);
        f.report.validList().setData(f.report.validList().index(0), Qt::Checked, Qt::CheckStateRole);
        f.report.showReport(TForm2::SyncToBrowserList);
        // A table of member-function pointers, indexed by the command row and called through .*
        // below.
        const std::array<QCoro::Task<> (TForm2::*)(), 4> commands{&TForm2::cySyncURLListClick, &TForm2::cySyncCheckedURLListClick,
                                                         &TForm2::cySyncURLListAppendClick,
                                                         &TForm2::cySyncURLListAppendCheckedClick};
        QCoro::waitFor((f.report.*commands[size_t(command)])());

        QCOMPARE(f.list().texts(), after);
        QCOMPARE(f.count(), QString::number(after.size()));
        QCOMPARE(f.fake.dialogs.texts(), QStringList{message});
        QCOMPARE(f.form.urlList().texts(), QStringList{"http://main.org"});
        QCOMPARE(f.form.listState(), QStringLiteral("Open"));
        // ListModified stays false because only the browser list changed.
        QVERIFY(!f.form.ListModified);
    }
};

QUORVANE_TEST_MAIN(TestWebMonitorLists)

} // namespace test_webmonitor_lists

#include "test_webmonitor_lists.moc"
