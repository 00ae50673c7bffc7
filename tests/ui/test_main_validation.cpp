/*
 * Drives the main form's URL validation, both the explicit "validate ticked URLs" command and the
 * validation that runs when a list is saved, against a local HTTP server whose paths return fixed
 * statuses or never answer. Each test builds a Fixture, seeds the URL list and option boxes,
 * starts a command, and waits on its coroutine or on a form signal. It then checks the list, the
 * report window, the status panel, the saved file and the messages recorded by the fake services.
 * Several tests start a second command while a pass is awaiting answers, to check how the form
 * handles busy and concurrent work on the list.
 */
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "ui/widgets/GradientLabel.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/report/ValidateURLResult.h"

#include "HttpTestServer.h"
#include "MainWindows.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

namespace test_main_validation {

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kNothingToValidate =
    QStringLiteral("No ticked URL to validate and save. (Options: Validate checked URL only).");
const QString kOfflineSave = QStringLiteral(
    "No Internet connection found. Cannot validate the URL list (Options: Validate URL list when saving). "
    "Validation of URL list can be done later. Do you still want to save this this list?");

// Listening on port 0 lets the OS pick a free port. The server is destroyed on return, so nothing
// listens there and a connection to the returned port is refused, which gives a URL that fails at
// the connection stage rather than by status.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Each test gets its own form, report and fake services from MainWindows, plus a server whose
// paths cover success, redirect, client and server errors, and a silent answer.
struct Fixture : MainWindows {
    HttpTestServer server;
    Fixture()
    {
        server.answer("/ok", {200, {}, {}});
        server.answer("/found", {302, {}, {}});
        server.answer("/gone", {404, {}, {}});
        server.answer("/gone2", {500, {}, {}});
        server.answer("/hangs", {200, {}, {}, true});
        server.answer("/slow", {200, {}, {}, false, 150});
        server.answer("/slowgone", {404, {}, {}, false, 150});
        // With this 300 ms timeout, /hangs fails as invalid while /slow and /slowgone still get
        // their answers, so the tests in this file expect /slow as valid and /slowgone as invalid.
        form.probe().setTimeout(std::chrono::milliseconds(300));
    }
    QString url(const char *path) const { return server.url(path); }
    UrlListModel &list() { return form.urlList(); }
    // The list as loaded, then some items ticked.
    void setList(const QStringList &texts, const QList<int> &ticked)
    {
        // replaceAll drops any earlier ticks, so only the rows passed in end up ticked.
        list().replaceAll(texts);
        for (int row : ticked)
            list().setChecked(row, true);
    }
    QList<int> tickedRows()
    {
        QList<int> rows;
        for (int row = 0; row < list().count(); ++row) {
            if (list().isChecked(row))
                rows.append(row);
        }
        return rows;
    }
    // Panel 4 of the main status bar is where validation progress and summaries are shown; it is
    // empty when idle.
    QString progress() const { return form.SBMain->panelText(4); }
};

} // namespace

class TestMainValidation : public QObject {
    Q_OBJECT

private slots:
    // Registers Answer at run time before the data-driven tests use it as a QTest column and
    // enqueue it as a dialog answer.
    void initTestCase() { qRegisterMetaType<Answer>(); }

    void tickedURLsAreReportedInReverseListOrder()
    {
        Fixture f;
        // A scheme-qualified URL to the closed port, so it is judged invalid without any HTTP
        // status.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        // Has no scheme; the test expects it to be accepted as valid, which shows the probe
        // tolerates a missing scheme.
        const QString bare = QStringLiteral("127.0.0.1:%1/ok").arg(f.server.port());
        const QStringList texts{bare,           f.url("/found"), f.url("/gone"), f.url("/hangs"),
                                f.url("/ok"),   refused,         f.url("/slow"), f.url("/untouched")};
        // Rows 0,1,2,3,5,6 are ticked, six URLs; row 4 (/ok) and row 7 (/untouched) must not be
        // probed or reported.
        f.setList(texts, {0, 1, 2, 3, 5, 6});
        // Flag and state are set to values the pass must leave alone, so the final checks can tell
        // that reporting mode never edits the list.
        f.form.ListModified = false;
        f.form.setListState(QStringLiteral("Open"));
        // What an earlier pass left, and the other target selected since.
        f.report.addResult(QStringLiteral("http://old.valid"), true);
        // These old results must be gone after the pass, and the sync choice set here must fall
        // back to button 0.
        f.report.addResult(QStringLiteral("http://old.invalid"), false);
        f.report.RGSyncButtons->button(1)->setChecked(true);

        // At each result the toolbar is still disabled and the status names that URL.
        QStringList seen;
        // Fires once per reported result in either report list, capturing the status text and
        // whether the toolbar panel is enabled at that moment.
        const auto record = [&] {
            seen.append(f.progress() + (f.form.Panel1->isEnabled() ? " enabled" : " disabled"));
        };
        connect(&f.report.validList(), &QAbstractItemModel::rowsInserted, record);
        connect(&f.report.invalidList(), &QAbstractItemModel::rowsInserted, record);
        QCoro::waitFor(f.form.cyValidateCheckedURLClick());

        // Six entries, one per ticked URL, all disabled: the toolbar stays locked for the whole
        // pass and the counter advances once per result.
        QCOMPARE(seen, (QStringList{"Validating URL 1 of 6 disabled", "Validating URL 2 of 6 disabled",
                                    "Validating URL 3 of 6 disabled", "Validating URL 4 of 6 disabled",
                                    "Validating URL 5 of 6 disabled", "Validating URL 6 of 6 disabled"}));
        // Processing runs bottom-up: row 6 /slow valid, row 5 refused invalid, row 3 /hangs
        // invalid, row 2 /gone (404) invalid, row 1 /found valid (302 counts as valid), row 0 bare
        // valid, and each list keeps that order.
        QCOMPARE(f.report.validList().texts(), (QStringList{f.url("/slow"), f.url("/found"), bare}));
        QCOMPARE(f.report.invalidList().texts(), (QStringList{refused, f.url("/hangs"), f.url("/gone")}));
        // Fresh results arrive unticked in both report lists.
        QCOMPARE(f.report.validList().checkedCount() + f.report.invalidList().checkedCount(), 0);
        QCOMPARE(f.report.RGSyncButtons->checkedId(), 0);
        QVERIFY(f.report.isVisible());
        // The captured list, its ticks and its state are as they were.
        QCOMPARE(f.list().texts(), texts);
        QCOMPARE(f.tickedRows(), (QList<int>{0, 1, 2, 3, 5, 6}));
        QCOMPARE(f.form.listState(), QStringLiteral("Open"));
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.progress(), QString());
        QVERIFY(f.form.Panel1->isEnabled());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void invalidURLsAreDeletedInsteadOfReported()
    {
        Fixture f;
        // With this box set, failing ticked URLs are removed from the list and the report window
        // stays hidden.
        f.form.CBDeleteInvalidURL->setChecked(true);
        f.setList({f.url("/gone"), f.url("/ok"), f.url("/gone2"), f.url("/untouched")}, {0, 1, 2});
        f.form.ListModified = false;
        f.form.setListState(QStringLiteral("Open"));
        // Uses a button click and the finished signal instead of awaiting the handler, so the path
        // through the button's connection is also covered.
        QSignalSpy finished(&f.form, &TForm1::validationFinished);
        f.form.cyValidateCheckedURL->click();
        QVERIFY(finished.wait(5000));

        // /gone (404) and /gone2 (500) are removed; /ok survives, still ticked and now at row 0;
        // unticked /untouched is kept without being probed.
        QCOMPARE(f.list().texts(), (QStringList{f.url("/ok"), f.url("/untouched")}));
        QCOMPARE(f.tickedRows(), QList<int>{0});
        QVERIFY(!f.report.isVisible());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.form.listState(), QStringLiteral("Open"));
        // Removing invalid URLs here leaves ListModified false, as the test expects.
        QVERIFY(!f.form.ListModified);
        // The buttons follow the ticks that remain.
        QVERIFY(f.form.cyDeleteChecked->isEnabled());
        QCOMPARE(f.progress(), QStringLiteral("Invalid URL removed: 2"));
        // Clearing the last tick must disable the validate command, so button state is recomputed
        // from the live ticks.
        f.list().setChecked(0, false);
        QVERIFY(!f.form.cyValidateCheckedURL->isEnabled());
    }

    void offlineValidationChangesNothing()
    {
        Fixture f;
        // The fake connectivity check reports offline, so the pass must stop before any request.
        f.fake.connectivity.online = false;
        f.setList({f.url("/gone"), f.url("/ok")}, {0});
        f.report.addResult(QStringLiteral("http://old.valid"), true);
        QCoro::waitFor(f.form.cyValidateCheckedURLClick());

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        const ShownMessage &box = f.fake.dialogs.messages.first();
        QCOMPARE(box.text, QStringLiteral("Internet is not connected. Cannot validate checked URL."));
        QCOMPARE(box.kind, MessageKind::Information);
        // One information box with only an Abort button; the report keeps its old result and stays
        // hidden, and the list and ticks are unchanged.
        QCOMPARE(box.buttons, MessageButtons::Abort);
        QCOMPARE(f.report.validList().texts(), QStringList{"http://old.valid"});
        QVERIFY(!f.report.isVisible());
        QCOMPARE(f.list().texts(), (QStringList{f.url("/gone"), f.url("/ok")}));
        QCOMPARE(f.tickedRows(), QList<int>{0});
        QVERIFY(f.server.requests().isEmpty());
    }

    // A capture and a file drop arrive while the pass awaits its answers.
    void capturesAndDropsDuringAPassAreKept()
    {
        Fixture f;
        f.form.CBDeleteInvalidURL->setChecked(true);
        // /slowgone and /slow are ticked; the unticked /zz-unticked-gone would fail if probed, so
        // its survival shows unticked rows are skipped.
        f.setList({f.url("/slowgone"), f.url("/slow"), f.url("/zz-unticked-gone")}, {0, 1});
        const QString dropped = f.fake.folder.filePath("dropped.list");
        // The dropped file holds two URLs separated by CRLF; /gone in it would fail but is not
        // part of the running pass.
        QVERIFY(writeBytes(dropped, (f.url("/gone") + "\r\n" + f.url("/a-dropped") + "\r\n").toUtf8()));

        QCoro::Task<> pass = f.form.cyValidateCheckedURLClick();
        // The coroutine has started and suspended on its first request, so the capture and drop
        // below arrive mid-pass.
        QVERIFY(f.form.isValidating());
        QSignalSpy captured(&f.form, &TForm1::captureFinished);
        f.fake.clipboard.copy(f.url("/ok"));
        QVERIFY(captured.wait(5000));
        // Still validating after the drop, so neither event ended or blocked the pass.
        f.form.AcceptFiles({dropped});
        QVERIFY(f.form.isValidating());
        QCoro::waitFor(std::move(pass));

        // The dropped file is read in the background: its URLs may come after the pass.
        QTRY_COMPARE(f.list().texts(), (QStringList{f.url("/a-dropped"), f.url("/gone"), f.url("/ok"), f.url("/slow"),
                                                    f.url("/zz-unticked-gone")}));
        // /slowgone also appears in the report's invalid list even though the delete box is set.
        QCOMPARE(f.report.invalidList().texts(), QStringList{f.url("/slowgone")});
    }

    void optionsSteerEachOther()
    {
        Fixture f;
        // The two save-validation modes exclude each other: ticking one clears the other, and
        // unticking Checked leaves both off.
        f.form.CBOValidateURL->setChecked(true);
        QVERIFY(!f.form.CBOValidateChecked->isChecked());
        f.form.CBOValidateChecked->setChecked(true);
        QVERIFY(!f.form.CBOValidateURL->isChecked());
        f.form.CBOValidateChecked->setChecked(false);
        QVERIFY(!f.form.CBOValidateURL->isChecked());

        f.form.CBDeleteInvalidURL->setChecked(true);
        // The validate button's hint follows the delete box in both directions.
        QCOMPARE(f.form.cyValidateCheckedURL->property("hint").toString(), kValidateDeleteHint);
        f.form.CBDeleteInvalidURL->setChecked(false);
        QCOMPARE(f.form.cyValidateCheckedURL->property("hint").toString(), kValidateReportHint);

        FakeServices fake;
        TForm1 designed(fake.services);
        // A freshly built form, not toggled, carries the report hint with one trailing space, so
        // this compares exactly against that text.
        QCOMPARE(designed.cyValidateCheckedURL->property("hint").toString(), kValidateReportHint + ' ');
    }

    // All URLs probed; every one fails, so each result shows as a deletion.
    void saveValidatesEveryURLWithProgress()
    {
        Fixture f;
        f.form.CBOValidateURL->setChecked(true);
        // Nothing ticked, yet every URL is probed because the all-URLs mode is on.
        f.setList({f.url("/gone"), f.url("/slowgone"), f.url("/gone2")}, {});
        QStringList seen;
        // Each removal records the count label, the URL label, the bar's value and maximum, the
        // panel, the options tab and the wait animation at that moment.
        connect(&f.form.urlList(), &QAbstractItemModel::rowsRemoved, [&] {
            seen.append(QStringLiteral("%1 left, %2, bar %3/%4, panel %5, options %6, animated %7")
                            .arg(f.form.LabelURLCount->text(), f.form.LabelURLInValidation->text())
                            .arg(f.form.PBValid->value())
                            .arg(f.form.PBValid->maximum())
                            .arg(f.form.PanelValidate->isVisibleTo(&f.form) ? "shown" : "hidden")
                            .arg(f.form.TabSheetOptions->isEnabled() ? "enabled" : "disabled")
                            .arg(f.form.LabelPleaseWait->isAnimating() ? "yes" : "no"));
        });
        QCoro::waitFor(f.form.cySaveListClick());

        const QString during = QStringLiteral(", bar %1/3, panel shown, options disabled, animated yes");
        // Bottom-up again: /gone2 removed first at bar 1/3 with 2 left, then /slowgone at 2/3 with
        // 1 left, then /gone at 3/3 with 0 left; the URL label names the URL just removed.
        QCOMPARE(seen, (QStringList{"2 left, " + f.url("/gone2") + during.arg(1),
                                    "1 left, " + f.url("/slowgone") + during.arg(2),
                                    "0 left, " + f.url("/gone") + during.arg(3)}));
        QCOMPARE(f.form.PBValid->value(), 3);
        QVERIFY(!f.form.PanelValidate->isVisibleTo(&f.form));
        QVERIFY(f.form.TabSheetOptions->isEnabled());
        QVERIFY(!f.form.LabelPleaseWait->isAnimating());
        QVERIFY(f.list().isEmpty());
        // With every URL gone the save still writes the default file, as zero bytes, and marks the
        // state Save.
        QCOMPARE(fileBytes(f.form.DefaultListFile), QByteArray());
        QCOMPARE(f.form.listState(), QStringLiteral("Save"));
    }

    void saveInTickedModeProbesOnlyTickedURLs()
    {
        Fixture f;
        f.form.CBOValidateChecked->setChecked(true);
        // Rows 0 and 2 (/gone and /ok) are ticked; unticked /gone2 and /slowgone would fail but
        // must be written unprobed.
        f.setList({f.url("/gone"), f.url("/gone2"), f.url("/ok"), f.url("/slowgone")}, {0, 2});
        f.form.ListModified = true;
        QCoro::waitFor(f.form.cySaveListClick());

        QCOMPARE(f.list().texts(), (QStringList{f.url("/gone2"), f.url("/ok"), f.url("/slowgone")}));
        // After /gone is removed, /ok moves up to row 1 and keeps its tick.
        QCOMPARE(f.tickedRows(), QList<int>{1});
        QCOMPARE(f.form.PBValid->value(), f.form.PBValid->maximum());
        // In ticked mode the URL label shows a fixed sentence and the remaining-count label is
        // hidden.
        QCOMPARE(f.form.LabelURLLeftToValidate->text(), QStringLiteral("Validating checked URL."));
        QVERIFY(!f.form.LabelURLCount->isVisibleTo(&f.form));
        QCOMPARE(fileBytes(f.form.DefaultListFile),
                 (f.url("/gone2") + "\r\n" + f.url("/ok") + "\r\n" + f.url("/slowgone") + "\r\n").toUtf8());
        // Exactly the two ticked URLs reached the server.
        QCOMPARE(f.server.requests().size(), 2);
    }

    void saveWithNothingToValidateWritesNothing_data()
    {
        QTest::addColumn<bool>("allURLs");
        QTest::addColumn<QStringList>("texts");
        // Two ways to have nothing to probe: all-URLs mode with an empty list, and ticked mode
        // with no tick.
        QTest::newRow("every URL, empty list") << true << QStringList{};
        QTest::newRow("ticked URLs, none ticked") << false << QStringList{"http://a.org"};
    }
    void saveWithNothingToValidateWritesNothing()
    {
        QFETCH(bool, allURLs);
        QFETCH(QStringList, texts);
        Fixture f;
        (allURLs ? f.form.CBOValidateURL : f.form.CBOValidateChecked)->setChecked(true);
        f.setList(texts, {});
        const QString target = f.fake.folder.filePath("saved.list");
        // Queued so a file dialog, if one were shown, would have a choice; the empty fileRequests
        // check below shows the save stops before asking.
        f.fake.dialogs.fileChoices.enqueue(FileChoice{target, 5});
        QCoro::waitFor(f.form.cySaveListAsClick());

        QCOMPARE(f.fake.dialogs.texts(), QStringList{kNothingToValidate});
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        // The save is marked cancelled, no file appears at the target, and the validation panel
        // and animation are never left running.
        QVERIFY(f.form.SaveCancelled);
        QVERIFY(f.fake.dialogs.fileRequests.isEmpty());
        QVERIFY(!QFile::exists(target));
        QVERIFY(!f.form.PanelValidate->isVisibleTo(&f.form));
        QVERIFY(!f.form.LabelPleaseWait->isAnimating());
    }

    void saveOffline_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("written");
        // Only Yes writes; Cancel and a closed box must both count as a cancelled save.
        QTest::newRow("Yes saves the list unchanged") << Answer::Yes << true;
        QTest::newRow("Cancel writes nothing") << Answer::Cancel << false;
        QTest::newRow("closed box writes nothing") << Answer::Closed << false;
    }
    void saveOffline()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, written);
        Fixture f;
        f.fake.connectivity.online = false;
        f.form.CBOValidateURL->setChecked(true);
        // The clipboard-validation box is also set; the single expected warning shows it adds no
        // message of its own here.
        f.form.CBValidateClipboardURL->setChecked(true);
        f.setList({"http://b.org", "http://a.org"}, {});
        f.form.ListModified = true;
        f.fake.dialogs.answers.enqueue(answer);
        QCoro::waitFor(f.form.cySaveListClick());

        QCOMPARE(f.fake.dialogs.texts(), QStringList{kOfflineSave});
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Warning);
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::YesCancel);
        QCOMPARE(f.form.SaveCancelled, !written);
        // On Yes the list is written as loaded, unvalidated and in its original order; otherwise
        // the file's bytes equal the "<missing>" value the other rows expect, and the list keeps
        // its two entries either way.
        QCOMPARE(fileBytes(f.form.DefaultListFile),
                 written ? QByteArray("http://b.org\r\nhttp://a.org\r\n") : QByteArray("<missing>"));
        QCOMPARE(f.list().count(), 2);
    }

    // While a save validates, the commands of the list are disabled and, reached
    // anyway, refused with a message; the save writes the list it validated.
    void commandsOfAListThatIsSavedAreDisabledAndRefused()
    {
        Fixture f;
        f.form.CBOValidateURL->setChecked(true);
        f.setList({f.url("/slowgone"), f.url("/slow")}, {0, 1});
        QCoro::Task<> save = f.form.cySaveListClick();
        QVERIFY(f.form.isValidating());
        // Every command that validates, saves or replaces the list is disabled while the save is
        // validating.
        for (QToolButton *button : {f.form.cyValidateCheckedURL, f.form.cySaveList, f.form.cySaveListAs,
                                    f.form.cyNewList, f.form.cyLoadList, f.form.cyReloadList})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));

        // The handlers are called directly, bypassing the disabled buttons; each must refuse with
        // the busy message, open no file dialog and leave the report hidden.
        QCoro::waitFor(f.form.cyValidateCheckedURLClick());
        QCoro::waitFor(f.form.cySaveListAsClick());
        QCOMPARE(f.fake.dialogs.texts(), (QStringList{kListBusy, kListBusy}));
        QVERIFY(f.fake.dialogs.fileRequests.isEmpty());
        QVERIFY(!f.report.isVisible());

        QCoro::waitFor(std::move(save));
        QCOMPARE(f.list().texts(), QStringList{f.url("/slow")});
        QCOMPARE(fileBytes(f.form.DefaultListFile), (f.url("/slow") + "\r\n").toUtf8());
        // Two requests: the refused validate command probed nothing beyond the save's own two
        // URLs.
        QCOMPARE(f.server.requests().size(), 2);
        QVERIFY(f.form.cySaveList->isEnabled());
        QCOMPARE(f.progress(), QStringLiteral("Invalid URL removed: 1"));
    }

    // A command that would replace the list while a save validates it: the save
    // would write the new list, and New would leave the default list empty.
    void aListBeingSavedIsNotReplaced_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<Answer>("answer");
        // Column command picks New, Load or Reload; the answer is queued for any confirmation that
        // might be asked, and the row names show No means overwrite for Load and Reload.
        QTest::newRow("New") << 0 << Answer::Yes;
        QTest::newRow("Load, overwrite") << 1 << Answer::No;
        QTest::newRow("Reload, overwrite") << 2 << Answer::No;
    }
    void aListBeingSavedIsNotReplaced()
    {
        QFETCH(int, command);
        QFETCH(Answer, answer);
        Fixture f;
        f.form.CBOValidateURL->setChecked(true);
        // The default file starts with other content so the checks below can tell whether the
        // save's own list was written over it.
        QVERIFY(writeBytes(f.form.DefaultListFile, "http://old.org\r\n"));
        const QString other = f.fake.folder.filePath("other.list");
        QVERIFY(writeBytes(other, "http://other.org\r\n"));
        f.setList({f.url("/slowgone"), f.url("/slow")}, {});
        f.form.ListModified = true;
        QCoro::Task<> save = f.form.cySaveListClick();
        QVERIFY(f.form.isValidating());
        f.fake.dialogs.answers.enqueue(answer);
        // Queued so Load would get a file if it ever reached its dialog.
        f.fake.dialogs.fileChoices.enqueue(FileChoice{other, 4});
        switch (command) {
        // New is called without waiting; the other two are coroutines and are driven to
        // completion.
        case 0: f.form.cyNewListClick(); break;
        case 1: QCoro::waitFor(f.form.cyLoadListClick()); break;
        case 2: QCoro::waitFor(f.form.cyReloadListClick()); break;
        }
        // Only the busy message is shown, so no confirmation or file dialog consumed the queued
        // answer or file.
        QCOMPARE(f.fake.dialogs.texts(), QStringList{kListBusy});
        QCoro::waitFor(std::move(save));

        // The save finishes on the list it started with, /slowgone removed, and writes it over the
        // old default file.
        QCOMPARE(f.list().texts(), QStringList{f.url("/slow")});
        QCOMPARE(fileBytes(f.form.DefaultListFile), (f.url("/slow") + "\r\n").toUtf8());
        QCOMPARE(f.form.listState(), QStringLiteral("Save"));
    }

    // The toolbar is held by the count of operations on the list: a background sort
    // that a capture starts and ends during a pass leaves it disabled.
    void aSortEndingDuringAPassLeavesTheToolbarDisabled()
    {
        Fixture f;
        // The pass waits on a silent server until it is stopped.
        f.form.probe().setTimeout(std::chrono::minutes(5));
        // Long enough to be sorted off the GUI thread before a capture lands, and unsorted.
        QStringList texts{f.url("/hangs")};
        // Hosts are appended from h20001 down to h1, so the list starts unsorted, and /hangs stays
        // ahead of them after sorting because "1" sorts before "h".
        for (int i = 20001; i > 0; --i)
            texts.append(QStringLiteral("http://h%1.example/").arg(i));
        f.setList(texts, {0});
        QCoro::Task<> pass = f.form.cyValidateCheckedURLClick();
        QVERIFY(!f.form.Panel1->isEnabled());
        QVERIFY(f.form.cyStopCheckedValidation->isVisibleTo(&f.form));
        QSignalSpy captured(&f.form, &TForm1::captureFinished);
        f.fake.clipboard.copy(f.url("/ok"));
        // The generous wait covers the background sort of about twenty thousand rows.
        QVERIFY(captured.wait(60000));
        QCOMPARE(f.list().text(0), f.url("/hangs"));
        // 1 + 20001 + the captured /ok = 20003 rows; /hangs is still row 0 after the sort.
        QCOMPARE(f.list().count(), 20003);
        QVERIFY(f.form.isValidating());
        // The sort has started and finished, yet the toolbar stays disabled because the pass still
        // holds it.
        QVERIFY(!f.form.Panel1->isEnabled());

        // Stop: the URL not judged yet is neither reported nor removed.
        f.form.cyStopCheckedValidation->click();
        QCoro::waitFor(std::move(pass));
        QVERIFY(f.form.Panel1->isEnabled());
        QVERIFY(!f.form.cyStopCheckedValidation->isVisibleTo(&f.form));
        // The hanging URL was neither judged nor removed, yet the report window still opens,
        // empty.
        QVERIFY(f.report.validList().isEmpty() && f.report.invalidList().isEmpty());
        QVERIFY(f.report.isVisible());
        QCOMPARE(f.list().count(), 20003);
        QCOMPARE(f.progress(), QStringLiteral("Validation stopped."));
    }

    // Stop during a save: what was removed stays removed, the rest is kept, and the
    // list is not written.
    void aStoppedSaveKeepsWhatItDidNotValidate()
    {
        Fixture f;
        f.form.probe().setTimeout(std::chrono::minutes(5));
        f.form.CBOValidateURL->setChecked(true);
        // Processed bottom-up: /gone is removed, /ok passes, then the pass waits on /hangs.
        f.setList({f.url("/hangs"), f.url("/ok"), f.url("/gone")}, {});
        f.form.ListModified = true;
        QCoro::Task<> save = f.form.cySaveListClick();
        QTRY_COMPARE(f.list().texts(), (QStringList{f.url("/hangs"), f.url("/ok")}));
        // The bar shows 3 once the third URL is being probed, which confirms the pass has reached
        // /hangs before Stop is clicked.
        QTRY_COMPARE(f.form.PBValid->value(), 3);
        f.form.cyStopValidation->click();
        QCoro::waitFor(std::move(save));

        QCOMPARE(f.list().texts(), (QStringList{f.url("/hangs"), f.url("/ok")}));
        // A stopped save writes nothing and leaves ListModified set, so the list still counts as
        // unsaved.
        QCOMPARE(fileBytes(f.form.DefaultListFile), QByteArray("<missing>"));
        QVERIFY(f.form.ListModified);
        QVERIFY(!f.form.PanelValidate->isVisibleTo(&f.form));
        QVERIFY(f.form.TabSheetOptions->isEnabled() && f.form.Panel1->isEnabled());
        // The summary joins the stop notice with the count of URLs removed before the stop.
        QCOMPARE(f.progress(), QStringLiteral("Validation stopped. Invalid URL removed: 1"));
    }
};

QUORVANE_TEST_MAIN(TestMainValidation)

} // namespace test_main_validation

#include "test_main_validation.moc"
