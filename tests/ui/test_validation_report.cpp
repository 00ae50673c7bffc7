/*
 * Drives the validation report window against the main form, with fakes standing in for dialogs,
 * connectivity and the URL launcher. The Fixture builds on MainWindows, which supplies report,
 * form and fake. fill loads the report's lists the way a validation pass would, and setCaptured
 * gives the main list a saved, unmodified state. Each test then presses report buttons or awaits
 * its coroutine handlers before checking lists, ticks, button enablement and the dialogs that were
 * shown. Coroutine handlers are awaited with QCoro::waitFor so that every effect, including the
 * fake dialog's answer, is complete before the asserts run.
 */
#include "ui/report/ValidateURLResult.h"

#include "core/UrlListModel.h"
#include "ui/main/Main.h"

#include "HttpTestServer.h"
#include "MainWindows.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_validation_report {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The four ways of syncing into the captured list; run maps each one to one report handler, and
// data rows carry them as int.
enum Command { OverwriteAll, OverwriteTicked, AppendAll, AppendTicked };

// Adds to MainWindows the setup and input steps that the tests share.
struct Fixture : MainWindows {
    // The report as a pass leaves it, and a captured list with a saved state.
    void fill(const QStringList &valid, const QList<int> &ticked = {}, const QStringList &invalid = {})
    {
        // Valid results go in before invalid ones, so the two lists keep the order of the given
        // arguments.
        for (const QString &url : valid)
            report.addResult(url, true);
        for (const QString &url : invalid)
            report.addResult(url, false);
        // Ticks are applied only after all results are in, and the row numbers refer to the valid
        // list in its added order; the invalid list is never ticked here.
        for (int row : ticked)
            report.validList().setData(report.validList().index(row), Qt::Checked, Qt::CheckStateRole);
    }
    void setCaptured(const QStringList &texts)
    {
        // replaceAll puts the texts in as given, so the captured list can start out unsorted (d
        // before a).
        form.urlList().replaceAll(texts);
        // Clearing the flag and setting the state to "Open" gives a baseline, so a later sync that
        // changes the list shows up as ListModified true with the state "Modified".
        form.ListModified = false;
        form.setListState(QStringLiteral("Open"));
    }
    // A tick set by the user in one of the report's lists.
    void tick(UrlListModel &list, int row, bool on = true)
    {
        // Goes through setData with CheckStateRole, as a view would, so the report reacts to the
        // change just as it does to a click.
        list.setData(list.index(row), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    void select(QListView *view, int row)
    {
        // ClearAndSelect leaves exactly one row selected; the report reacts to the selection
        // model, not to the view's current index.
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    void run(Command command)
    {
        switch (command) {
        // waitFor spins an event loop until the handler's coroutine finishes, including its
        // information dialog, which the fake answers.
        case OverwriteAll: QCoro::waitFor(report.cySyncURLListClick()); break;
        case OverwriteTicked: QCoro::waitFor(report.cySyncCheckedURLListClick()); break;
        case AppendAll: QCoro::waitFor(report.cySyncURLListAppendClick()); break;
        case AppendTicked: QCoro::waitFor(report.cySyncURLListAppendCheckedClick()); break;
        }
    }
};

} // namespace

class TestValidationReport : public QObject {
    Q_OBJECT

private slots:
    // Answer must be a registered metatype before doubleClick_data can use it as a column type.
    void initTestCase() { qRegisterMetaType<Answer>(); }

    void syncIntoTheCapturedList_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("valid");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("message");
        // Every row starts from this captured list; rows that expect it untouched compare against
        // this same value.
        const QStringList captured{"http://d.org", "http://a.org"};
        const QString overwritten = "URL captured list is overwritten with the content of the valid URL list";
        const QString overwrittenTicked = "URL captured list is overwritten with ticked item of the valid URL list";
        const QString appended = "Content of the valid URL list appended to the URL list";
        const QString appendedTicked = "Ticked item of the valid URL list appended to the URL list";
        QTest::newRow("overwrite, sorted once")
            << int(OverwriteAll) << QStringList{"http://c.org", "http://b.org", "http://C.org"} << QList<int>{}
            << QStringList{"http://b.org", "http://c.org"} << true << overwritten;
        QTest::newRow("overwrite with an empty valid list empties it")
            << int(OverwriteAll) << QStringList{} << QList<int>{} << QStringList{} << true << overwritten;
        QTest::newRow("overwrite with ticked")
            << int(OverwriteTicked) << QStringList{"http://c.org", "http://b.org", "http://e.org"} << QList<int>{0, 2}
            << QStringList{"http://c.org", "http://e.org"} << true << overwrittenTicked;
        // An empty tick set still replaces the list (and counts as a change), whereas an empty
        // valid list in the next row leaves the list untouched and unmodified.
        QTest::newRow("overwrite with ticked, none ticked, empties it")
            << int(OverwriteTicked) << QStringList{"http://c.org"} << QList<int>{} << QStringList{} << true
            << overwrittenTicked;
        QTest::newRow("overwrite with ticked, empty valid list: untouched")
            << int(OverwriteTicked) << QStringList{} << QList<int>{} << captured << false << overwrittenTicked;
        QTest::newRow("append all, first included, no duplicate")
            << int(AppendAll) << QStringList{"http://c.org", "http://A.org", "http://b.org"} << QList<int>{}
            << QStringList{"http://a.org", "http://b.org", "http://c.org", "http://d.org"} << true << appended;
        QTest::newRow("append all from an empty valid list: untouched")
            << int(AppendAll) << QStringList{} << QList<int>{} << captured << false << appended;
        // Only row 1 (b) is ticked, so c stays out: d, a plus b sorts to a, b, d.
        QTest::newRow("append ticked")
            << int(AppendTicked) << QStringList{"http://c.org", "http://b.org"} << QList<int>{1}
            << QStringList{"http://a.org", "http://b.org", "http://d.org"} << true << appendedTicked;
        QTest::newRow("append ticked, none ticked: untouched")
            << int(AppendTicked) << QStringList{"http://c.org"} << QList<int>{} << captured << false << appendedTicked;
    }
    void syncIntoTheCapturedList()
    {
        QFETCH(int, command);
        QFETCH(QStringList, valid);
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, after);
        QFETCH(bool, changed);
        QFETCH(QString, message);
        Fixture f;
        // Ticking row 0 of the captured list enables cyDeleteChecked, so its state afterwards
        // shows whether a re-sort cleared the ticks.
        f.setCaptured({"http://d.org", "http://a.org"});
        f.form.urlList().setChecked(0, true);
        f.fill(valid, ticked);
        f.run(Command(command));

        QCOMPARE(f.form.urlList().texts(), after);
        QCOMPARE(f.form.ListModified, changed);
        QCOMPARE(f.form.listState(), changed ? QStringLiteral("Modified") : QStringLiteral("Open"));
        // A changed list was re-sorted, which clears its ticks, and its buttons follow.
        QCOMPARE(f.form.cyDeleteChecked->isEnabled(), !changed);
        // Exactly one information message is expected in every row, including the rows where
        // nothing changed.
        QCOMPARE(f.fake.dialogs.texts(), QStringList{message});
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Information);
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        // Syncing reads the valid list and never alters it.
        QCOMPARE(f.report.validList().texts(), valid);
    }

    // Deleting ticked items disables only that list's delete button; the sync-ticked,
    // append-ticked and return buttons keep the enabled state they had before.
    void deletingTickedItemsLeavesTheOtherButtons()
    {
        Fixture f;
        f.fill({"http://a.org", "http://b.org"}, {0}, {"http://x.org", "http://y.org"});
        f.tick(f.report.invalidList(), 1);
        QVERIFY(f.report.cySyncCheckedURLList->isEnabled());
        QVERIFY(f.report.cyReturnInvalid->isEnabled());

        f.report.cyDeleteValidChecked->click();
        QCOMPARE(f.report.validList().texts(), QStringList{"http://b.org"});
        QVERIFY(!f.report.cyDeleteValidChecked->isEnabled());
        QVERIFY(f.report.cySyncCheckedURLList->isEnabled());
        QVERIFY(f.report.cySyncURLListAppendChecked->isEnabled());

        f.report.cyDeleteInvalidChecked->click();
        QCOMPARE(f.report.invalidList().texts(), QStringList{"http://x.org"});
        QVERIFY(!f.report.cyDeleteInvalidChecked->isEnabled());
        QVERIFY(f.report.cyReturnInvalid->isEnabled());
    }

    void returningInvalidURLsCopiesThemSorted()
    {
        Fixture f;
        // Valid row 1 (a) is ticked so that the test can show the return clears the valid list's
        // ticks.
        f.fill({"http://c.org", "http://a.org"}, {1}, {"http://z.org", "http://A.org", "http://b.org"});
        f.tick(f.report.invalidList(), 0);
        f.tick(f.report.invalidList(), 1);
        f.report.cyReturnInvalid->click();

        QCOMPARE(f.report.validList().texts(), (QStringList{"http://a.org", "http://c.org", "http://z.org"}));
        QCOMPARE(f.report.validList().checkedCount(), 0);
        QVERIFY(!f.report.CLBValid->selectionModel()->hasSelection());
        // The invalid list keeps its items, its order and both of its ticks after the copy.
        QCOMPARE(f.report.invalidList().texts(), (QStringList{"http://z.org", "http://A.org", "http://b.org"}));
        QVERIFY(f.report.invalidList().isChecked(0) && f.report.invalidList().isChecked(1));
        QVERIFY(f.report.cyReturnInvalid->isEnabled());
    }

    void tickRulesEnableTheButtons()
    {
        Fixture f;
        // Tick all on an empty invalid list leaves the return button as it was.
        f.report.cyReturnInvalid->setEnabled(true);
        f.report.cyDeleteInvalidChecked->setEnabled(true);
        f.report.cyAdvSpeedButton1Click();
        QVERIFY(!f.report.cyDeleteInvalidChecked->isEnabled());
        QVERIFY(f.report.cyReturnInvalid->isEnabled());

        f.fill({"http://a.org"}, {}, {"http://x.org"});
        const QList<QToolButton *> validTicked{f.report.cySyncCheckedURLList, f.report.cySyncURLListAppendChecked,
                                                f.report.cyDeleteValidChecked};
        // True when all three buttons that act on ticked valid items share the given enabled
        // state.
        const auto validEnabled = [&](bool on) {
            return std::all_of(validTicked.begin(), validTicked.end(), [on](QToolButton *b) { return b->isEnabled() == on; });
        };
        f.tick(f.report.validList(), 0);
        QVERIFY(validEnabled(true));
        f.tick(f.report.validList(), 0, false);
        QVERIFY(validEnabled(false));
        // By these checks, buttons 2 and 3 tick and untick the whole valid list, and buttons 1 and
        // 4 do the same for the invalid list.
        f.report.cyAdvSpeedButton2->click();
        QVERIFY(validEnabled(true));
        f.report.cyAdvSpeedButton3->click();
        QVERIFY(validEnabled(false));

        f.report.cyAdvSpeedButton1->click();
        QVERIFY(f.report.cyDeleteInvalidChecked->isEnabled() && f.report.cyReturnInvalid->isEnabled());
        f.report.cyAdvSpeedButton4->click();
        QVERIFY(!f.report.cyDeleteInvalidChecked->isEnabled() && !f.report.cyReturnInvalid->isEnabled());
        f.tick(f.report.invalidList(), 0);
        QVERIFY(f.report.cyDeleteInvalidChecked->isEnabled() && f.report.cyReturnInvalid->isEnabled());

        // The append button follows the valid list's count, also when a pass refills an
        // open window.
        QVERIFY(f.report.cySyncURLListAppend->isEnabled());
        // After clearReport the valid list is empty; showReport then disables append but leaves
        // overwrite enabled, since an overwrite from an empty list still empties the captured
        // list.
        f.report.clearReport();
        f.report.showReport(TForm2::SyncToCapturedList);
        QVERIFY(!f.report.cySyncURLListAppend->isEnabled());
        QVERIFY(f.report.cySyncURLList->isEnabled());
        // A result added to a window already shown takes effect through the next showReport, which
        // re-enables append.
        f.report.addResult(QStringLiteral("http://b.org"), true);
        f.report.showReport(TForm2::SyncToCapturedList);
        QVERIFY(f.report.cySyncURLListAppend->isEnabled());
    }

    void clickingAnInvalidURLPutsItInTheEditBox()
    {
        Fixture f;
        // The re-probe button follows whether the edit box holds any text, so a single character
        // such as "h" is enough to enable it.
        QVERIFY(!f.report.cyEditURL->isEnabled());
        f.fill({}, {}, {"http://x.org/a", "http://y.org"});
        f.select(f.report.CLBInvalid, 1);
        QCOMPARE(f.report.EditURL->text(), QStringLiteral("http://y.org"));
        QVERIFY(f.report.cyEditURL->isEnabled());
        f.report.EditURL->clear();
        QVERIFY(!f.report.cyEditURL->isEnabled());
        f.report.EditURL->setText(QStringLiteral("h"));
        QVERIFY(f.report.cyEditURL->isEnabled());

        // Every click copies, also one on the item already selected.
        f.report.show();
        // A real mouse click needs the window mapped; the click lands on row 1, which is already
        // selected, so the selection model emits no change and the copy must come from the click
        // itself.
        QVERIFY(QTest::qWaitForWindowExposed(&f.report));
        const QRect item = f.report.CLBInvalid->visualRect(f.report.invalidList().index(1));
        QTest::mouseClick(f.report.CLBInvalid->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(f.report.EditURL->text(), QStringLiteral("http://y.org"));
    }

    void reprobe_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // The "/ok" path is answered with 200; no answer is registered for "/gone", so its probe
        // is expected to fail.
        QTest::newRow("answers: added with http:// in sorted place") << "/ok" << true;
        QTest::newRow("fails: warned") << "/gone" << false;
    }
    void reprobe()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        Fixture f;
        HttpTestServer server;
        server.answer("/ok", {200, {}, {}});
        const QString typed = QStringLiteral("127.0.0.1:%1%2").arg(server.port()).arg(path);
        // Valid row 0 is ticked, yet both rows expect append-ticked to be disabled afterwards;
        // append stays enabled because the valid list is not empty.
        f.fill({"http://127.0.0.1:1/a", "http://zz.org"}, {0}, {typed});
        f.select(f.report.CLBInvalid, 0);
        QCoro::waitFor(f.report.cyEditURLClick());

        if (accepted) {
            QCOMPARE(f.report.validList().texts(),
                     (QStringList{"http://127.0.0.1:1/a", "http://" + typed, "http://zz.org"}));
            QVERIFY(f.fake.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(f.report.validList().texts(), (QStringList{"http://127.0.0.1:1/a", "http://zz.org"}));
            QCOMPARE(f.fake.dialogs.texts(), QStringList{typed + " is invalid."});
            QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Warning);
            QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        }
        // In both outcomes the invalid entry and the edit box's text stay as they were.
        QCOMPARE(f.report.invalidList().texts(), QStringList{typed});
        QCOMPARE(f.report.EditURL->text(), typed);
        QVERIFY(f.report.cySyncURLListAppend->isEnabled());
        QVERIFY(!f.report.cySyncURLListAppendChecked->isEnabled());
    }

    // A re-probe of a server that never answers ends at Stop, with no judgement.
    void aReprobeStops()
    {
        Fixture f;
        HttpTestServer server;
        // The trailing true makes the server hold the request, so the probe can only end through
        // Stop.
        server.answer("/hangs", {200, {}, {}, true});
        // With a five-minute timeout the probe cannot end on its own while the test runs.
        f.form.probe().setTimeout(std::chrono::minutes(5));
        const QString typed = server.url("/hangs");
        f.fill({"http://a.org"}, {}, {typed});
        f.select(f.report.CLBInvalid, 0);
        // The task is started but not awaited, so the Stop button can be checked and pressed while
        // the probe is in flight.
        QCoro::Task<> reprobe = f.report.cyEditURLClick();
        QVERIFY(f.report.cyStopReprobe->isVisibleTo(&f.report));
        f.report.cyStopReprobe->click();
        QCoro::waitFor(std::move(reprobe));

        QVERIFY(!f.report.cyStopReprobe->isVisibleTo(&f.report));
        QCOMPARE(f.report.validList().texts(), QStringList{"http://a.org"});
        QCOMPARE(f.report.invalidList().texts(), QStringList{typed});
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void doubleClick_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("online");
        // Closed is used for rows where no question is expected, so an answer that went unused
        // would not matter.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");
        const QString offline = "Internet is not connected. Proceed anyway?";
        QTest::newRow("launch, online") << 0 << true << Answer::Closed << QStringList{} << true;
        QTest::newRow("launch, offline, Yes") << 0 << false << Answer::Yes << QStringList{offline} << true;
        QTest::newRow("launch, offline, No") << 0 << false << Answer::No << QStringList{offline} << false;
        QTest::newRow("show") << 1 << true << Answer::Closed << QStringList{"http://b.org/page"} << false;
    }
    void doubleClick()
    {
        QFETCH(int, choice);
        QFETCH(bool, online);
        QFETCH(Answer, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);
        Fixture f;
        // A browser of the user's choice is never used from this list.
        const QString browser = f.fake.folder.filePath("browser");
        QVERIFY(writeBytes(browser, "#!/bin/sh\n"));
        f.fake.browserChoice = {true, browser};
        // Button 0 makes a double click launch the URL; button 1 makes it show the URL in a
        // message.
        f.form.RGURLListButtons->button(choice)->setChecked(true);
        f.fake.connectivity.online = online;
        f.fake.dialogs.answers.enqueue(answer);
        f.fill({"http://a.org", "http://b.org/page"});
        // Called with nothing selected, so the first check confirms that no dialog appears.
        f.report.CLBValidDblClick(); // nothing selected: nothing happens
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        f.select(f.report.CLBValid, 1);
        f.report.CLBValidDblClick();

        QCOMPARE(f.fake.dialogs.texts(), messages);
        QCOMPARE(f.fake.launcher.opened, opened ? QList<QUrl>{QUrl("http://b.org/page")} : QList<QUrl>{});
        QVERIFY(f.fake.launcher.started.isEmpty());
    }

    void validListHintFollowsTheDoubleClickOption()
    {
        Fixture f;
        const QString launch = "|Valid URL list. Double click an item to navigate to this URL with the default browser";
        QCOMPARE(f.report.CLBValid->property("hint").toString(), launch);
        // RestoringOptions is cleared before the choice is toggled; the test then expects the hint
        // to follow each toggle.
        f.form.RestoringOptions = false;
        f.form.RGURLListButtons->button(1)->setChecked(true);
        QCOMPARE(f.report.CLBValid->property("hint").toString(),
                 QStringLiteral("|Valid URL list. Double click an item to display the URL in full via message dialog"));
        f.form.RGURLListButtons->button(0)->setChecked(true);
        QCOMPARE(f.report.CLBValid->property("hint").toString(), launch);
    }

    void windowKeepsItsMinimumSizeAndScrollsLongURLs()
    {
        Fixture f;
        // A URL of more than 300 characters is wider than the list view, so it needs horizontal
        // scrolling.
        f.fill({"http://a.org/" + QString(300, 'x')});
        f.report.showReport(TForm2::SyncToCapturedList);
        QVERIFY(QTest::qWaitForWindowExposed(&f.report));
        f.report.resize(100, 100);
        // A resize to 100 by 100 is held at the window's minimum size of 621 by 495.
        QCOMPARE(f.report.size(), QSize(621, 495));
        // QTRY lets the scroll range settle after layout; the empty invalid list keeps a range of
        // 0.
        QTRY_VERIFY(f.report.CLBValid->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(f.report.CLBInvalid->horizontalScrollBar()->maximum(), 0);
    }
};

QUORVANE_TEST_MAIN(TestValidationReport)

} // namespace test_validation_report

#include "test_validation_report.moc"
