/*
 * Tests the main window's clipboard capture against a fake clipboard and a local HTTP server that
 * answers a few fixed paths. Each test builds a Fixture, copies text through the fake clipboard,
 * waits for captureFinished and then checks the URL list, the memo, the balloons and the list
 * state. Between them the tests cover accepted, duplicate, rejected, gated, secret, overlapping,
 * offline and very long copies, copies made during start-up, and how the list buttons follow
 * ticks, selection and the sort that follows a capture.
 */
#include "ui/main/Main.h"

#include "core/SortURLList.h"
#include "core/UrlListModel.h"
#include "ui/widgets/PanelStatusBar.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_main_capture {

using namespace quorvane;
using namespace quorvane::test;

class TestMainCapture : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are built in declaration order, so the fake services and the server exist before
        // the form that takes fake.services, and are destroyed after it.
        FakeServices fake;
        HttpTestServer server;
        TForm1 form{fake.services};
        Fixture()
        {
            // The paths answered with 200 are the ones a capture accepts; /gone, answered with
            // 404, is the one it rejects.
            server.answer("/ok", {200, {}, {}});
            server.answer("/ok2", {200, {}, {}});
            server.answer("/gone", {404, {}, {}});
            server.answer("/slow", {200, {}, {}, false, 300});
            // FormCreate runs only after every answer is registered;
            // nothingIsCapturedWhileStartingUp shows that a form which has not finished it
            // captures nothing.
            form.FormCreate();
        }
        // Copies and waits until the capture it started has ended.
        void copy(const QString &text, bool secret = false)
        {
            // The spy is attached before the copy because a capture can finish inside the copy
            // call itself; the spy then already holds the signal, and no wait is made.
            QSignalSpy done(&form, &TForm1::captureFinished);
            fake.clipboard.copy(text, secret);
            if (done.isEmpty())
                QVERIFY(done.wait(10000));
        }
        // urlList() is reached through a const_cast so list() can stay const; the call only reads
        // the texts.
        QStringList list() const { return const_cast<TForm1 &>(form).urlList().texts(); }
        QString memo() const { return form.Memo1->toPlainText(); }
    };

private slots:
    void acceptedCaptureIsListedSortedAndAnnounced()
    {
        Fixture f;
        QSignalSpy balloons(&f.form, &TForm1::balloonShown);
        const QString url = f.server.url("/ok");
        // Only the first line is probed and listed, while the memo shows the whole copy with CRLF
        // turned into LF.
        f.copy(url + QStringLiteral("\r\nsecond line\nthird"));
        QCOMPARE(f.list(), QStringList{url});
        QCOMPARE(f.form.LastValidURL, url);
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
        QCOMPARE(f.memo(), url + QStringLiteral("\nsecond line\nthird"));
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons.first().at(0).toString(), QStringLiteral("Captured URL"));
        QCOMPARE(balloons.first().at(1).toString(), url);

        // With Showcapture unticked a capture is still listed but raises no balloon, so the count
        // stays at one; the list then holds /ok before /ok2 in sorted order.
        f.form.Showcapture->setChecked(false);
        f.copy(f.server.url("/ok2"));
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(f.list(), (QStringList{url, f.server.url("/ok2")}));
    }

    void duplicateCaptureKeepsTheFirstSpelling()
    {
        Fixture f;
        const QString url = f.server.url("/ok");
        f.copy(url);
        f.form.ListModified = false;
        // Scheme and host are upper-cased and the path is put back to /ok. The list still holds
        // only the first spelling, and ListModified is set again even though nothing was added.
        f.copy(url.toUpper().replace(QStringLiteral("/OK"), QStringLiteral("/ok")));
        QCOMPARE(f.list(), QStringList{url});
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
    }

    void textWithoutSchemeIsKeptAsCopied()
    {
        Fixture f;
        // With no scheme, the text is listed and remembered exactly as it was copied.
        const QString text = QStringLiteral("127.0.0.1:%1/ok").arg(f.server.port());
        f.copy(text);
        QCOMPARE(f.list(), QStringList{text});
        QCOMPARE(f.form.LastValidURL, text);
    }

    void rejectionShowsTheLastValidCapture()
    {
        Fixture f;
        // The state from before any capture is kept so the test can show that a rejection leaves
        // it unchanged.
        const QString state = f.form.listState();
        f.copy(f.server.url("/gone"));
        QCOMPARE(f.memo(), kNoPreviousURL);
        QVERIFY(f.list().isEmpty());
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.form.listState(), state);

        f.copy(f.server.url("/ok"));
        // After a valid capture, a rejected copy puts the last valid URL back in the memo rather
        // than leaving the rejected text there.
        f.copy(f.server.url("/gone"));
        QCOMPARE(f.memo(), f.server.url("/ok"));
        QCOMPARE(f.list(), QStringList{f.server.url("/ok")});
    }

    void nothingIsCapturedThroughTheGate()
    {
        Fixture f;
        // Request count before the gated copies; the last check shows they added none.
        const int requests = int(f.server.requests().size());
        QSignalSpy done(&f.form, &TForm1::captureFinished);
        // A non-text copy ends its capture within the call, so the count is checked without
        // waiting.
        f.fake.clipboard.copyNonText();
        QCOMPARE(done.count(), 1);

        // Unticking the checkbox also unticks the MonClipboard action and sets status panel 3 to
        // No; triggering the action later ticks the box and sets Yes.
        f.form.CBMonClipboard->setChecked(false);
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("No"));
        QVERIFY(!f.form.MonClipboard->isChecked());
        f.copy(f.server.url("/ok"));
        QVERIFY(f.list().isEmpty());

        f.form.MonClipboard->trigger();
        QVERIFY(f.form.CBMonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("Yes"));
        QCOMPARE(f.server.requests().size(), requests);
        QCOMPARE(f.memo(), kNoPreviousURL);
    }

    void aCopyIsCapturedOnceAndEndsAtItsFirstNul()
    {
        Fixture f;
        const QString url = f.server.url("/ok");
        // X11 clipboards can hold a NUL; a desktop paste ends there, and so does a capture.
        f.copy(url + QChar(0) + QStringLiteral("http://127.0.0.1:1/hidden"));
        QCOMPARE(f.list(), QStringList{url});
        QCOMPARE(f.memo(), url);
        // Only the text before the NUL was probed, so the server saw one request.
        QCOMPARE(f.server.requests().size(), 1);

        // The same copy told of again is not a new copy: nothing is probed again.
        f.form.ListModified = false;
        QSignalSpy done(&f.form, &TForm1::captureFinished);
        // notifyAgain reports the same copy a second time; the capture ends at once, with no probe
        // and no change to the list.
        f.fake.clipboard.notifyAgain();
        QCOMPARE(done.count(), 1);
        QCOMPARE(f.server.requests().size(), 1);
        QVERIFY(!f.form.ListModified);
        // A new copy of the same text is.
        f.copy(url);
        QCOMPARE(f.server.requests().size(), 2);
    }

    void secretCopyIsNeverProbed()
    {
        Fixture f;
        // A copy flagged secret sends no request and leaves both the list and the memo untouched.
        f.copy(f.server.url("/ok"), true);
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.list().isEmpty());
        QCOMPARE(f.memo(), kNoPreviousURL);
    }

    void nothingIsCapturedWhileStartingUp()
    {
        // Without FormCreate the form is still starting up, so a copy ends its capture inside the
        // call and leaves the list empty.
        FakeServices fake;
        TForm1 form(fake.services);
        QSignalSpy done(&form, &TForm1::captureFinished);
        fake.clipboard.copy(QStringLiteral("http://127.0.0.1/"));
        QCOMPARE(done.count(), 1);
        QVERIFY(form.urlList().isEmpty());
    }

    void overlappingCapturesEachComplete()
    {
        Fixture f;
        QSignalSpy done(&f.form, &TForm1::captureFinished);
        const QString slow = f.server.url("/slow");
        const QString fast = f.server.url("/ok");
        // Both copies are made before either probe has answered, and the /slow answer takes longer
        // to arrive.
        f.fake.clipboard.copy(slow);
        f.fake.clipboard.copy(fast);
        while (done.count() < 2)
            QVERIFY(done.wait(10000));
        // The list is sorted, so /ok comes before /slow. LastValidURL follows the capture that
        // ended last, but the memo shows the text of the later copy.
        QCOMPARE(f.list(), (QStringList{fast, slow}));
        QCOMPARE(f.form.LastValidURL, slow);
        QCOMPARE(f.memo(), fast);
    }

    void offlineWithoutValidationAcceptsAnEmptyFirstLine()
    {
        Fixture f;
        // Offline with validation off, triggering the action unticks the checkbox and clears
        // probe().ValidateClipboard; an empty first line is then listed as an empty string.
        f.fake.connectivity.online = false;
        f.form.ValidateClipboardURL->trigger();
        QVERIFY(!f.form.CBValidateClipboardURL->isChecked());
        QVERIFY(!f.form.probe().ValidateClipboard);
        f.copy(QStringLiteral("\nsecond"));
        QCOMPARE(f.list(), QStringList{QString()});

        // Ticking the checkbox ticks the action back; with validation on and no connection,
        // example.com is not added.
        f.form.CBValidateClipboardURL->setChecked(true);
        QVERIFY(f.form.ValidateClipboardURL->isChecked());
        f.copy(QStringLiteral("example.com"));
        QCOMPARE(f.list(), QStringList{QString()});
    }

    // A copied megabyte on one line is captured whole; the one-line field shows its start.
    void longCopyIsListedWholeAndShownCut()
    {
        Fixture f;
        f.fake.connectivity.online = false;
        f.form.CBValidateClipboardURL->setChecked(false);
        // The copy is a 20-character prefix followed by 1 << 20 = 1,048,576 x characters, all on
        // the first line.
        const QString huge = QStringLiteral("http://long.example/") + QString(1 << 20, u'x');
        f.copy(huge + QStringLiteral("\nsecond"));
        QCOMPARE(f.list(), QStringList{huge});
        QCOMPARE(f.form.LastValidURL, huge);
        // The memo shows the first 2048 characters followed by an ellipsis (U+2026).
        const QString shown = huge.left(2048) + QChar(0x2026);
        QCOMPARE(f.memo(), shown);

        f.form.CBValidateClipboardURL->setChecked(true);
        // A rejected copy brings back the cut form of the last valid URL, not the whole text.
        f.copy(QStringLiteral("rejected.example"));
        QCOMPARE(f.memo(), shown);
    }

    void listButtonsFollowTicksAndSelection()
    {
        Fixture f;
        UrlListModel &list = f.form.urlList();
        // Appending ticks nothing, so Delete checked starts disabled.
        list.append(QStringList{"a", "b", "c"});
        QVERIFY(!f.form.cyDeleteChecked->isEnabled());

        // The second speed button ticks every item, which enables both checked-item buttons
        // without marking the list modified; the third button clears the ticks again.
        f.form.cyAdvSpeedButton2->click();
        QVERIFY(f.form.cyDeleteChecked->isEnabled());
        QVERIFY(f.form.cyValidateCheckedURL->isEnabled());
        QVERIFY(!f.form.ListModified);
        f.form.cyAdvSpeedButton3->click();
        QVERIFY(!f.form.cyDeleteChecked->isEnabled());

        f.form.CheckListBoxURL->setCurrentIndex(list.index(2));
        QVERIFY(f.form.cyNavigateURL->isEnabled());
        // Row 0 is ticked and deleted; the selected c moves from row 2 to row 1, stays selected,
        // and Navigate stays enabled.
        list.setChecked(0, true);
        f.form.cyDeleteChecked->click();
        QCOMPARE(list.texts(), (QStringList{"b", "c"}));
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.CheckListBoxURL->currentIndex().row(), 1);
        QVERIFY(f.form.cyNavigateURL->isEnabled());
        QVERIFY(!f.form.cyDeleteChecked->isEnabled());

        // A click in the empty area below the items.
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        // The click lands 5 pixels above the bottom of the viewport, below the two remaining
        // items, and clears the selection.
        QTest::mouseClick(f.form.CheckListBoxURL->viewport(), Qt::LeftButton, {},
                          QPoint(10, f.form.CheckListBoxURL->viewport()->height() - 5));
        QVERIFY(!f.form.CheckListBoxURL->selectionModel()->hasSelection());
        QVERIFY(!f.form.cyNavigateURL->isEnabled());
        // Ticking everything and deleting empties the list, which takes the state back to New and
        // clears ListModified.
        f.form.cyAdvSpeedButton2->click();
        f.form.cyDeleteChecked->click();
        QVERIFY(list.isEmpty());
        QCOMPARE(f.form.listState(), QStringLiteral("New"));
        QVERIFY(!f.form.ListModified);
    }

    void deletingTickedItemsKeepsTheValidateButtonAsItWas()
    {
        Fixture f;
        f.form.urlList().append(QStringList{"http://a.org", "http://b.org"});
        // Setting CheckStateRole through setData ticks the row just as setChecked does, and
        // enables Validate checked.
        f.form.urlList().setData(f.form.urlList().index(0), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(f.form.cyValidateCheckedURL->isEnabled());
        f.form.cyDeleteChecked->click();
        QCOMPARE(f.form.urlList().texts(), QStringList{"http://b.org"});
        QVERIFY(!f.form.cyDeleteChecked->isEnabled());
        // Validate checked stays enabled after the delete, while Delete checked goes off.
        QVERIFY(f.form.cyValidateCheckedURL->isEnabled());
    }

    void sortAfterCaptureClearsTicks()
    {
        Fixture f;
        f.form.urlList().append(QStringList{"zzz"});
        // Every row is ticked before the capture; the sort that follows the capture clears all
        // ticks and the selection, so both checked-item buttons go off.
        f.form.cyAdvSpeedButton2->click();
        f.copy(f.server.url("/ok"));
        QCOMPARE(f.form.urlList().checkedCount(), 0);
        QVERIFY(!f.form.cyDeleteChecked->isEnabled());
        QVERIFY(!f.form.cyValidateCheckedURL->isEnabled());
        QVERIFY(!f.form.CheckListBoxURL->selectionModel()->hasSelection());
    }

    // A long list loaded as the file had it is sorted in the background before the
    // capture lands: the same list as an append and a full sort.
    void captureIntoALongUnsortedListGivesTheSortedList()
    {
        Fixture f;
        QStringList texts;
        // 25,000 texts in descending order, plus an upper-case spelling of h7 that the sort has to
        // place.
        for (int i = 25000; i > 0; --i)
            texts.append(QStringLiteral("http://h%1.org/").arg(i));
        texts.append(QStringLiteral("HTTP://H7.ORG/"));
        f.form.urlList().append(texts);
        f.form.urlList().setChecked(3, true);
        const QString url = f.server.url("/ok");
        QStringList expected = texts;
        expected.append(url);
        // The expected result is a plain append followed by sortedURLTexts, and no ticks should
        // remain.
        expected = sortedURLTexts(expected);
        f.copy(url);
        QCOMPARE(f.list(), expected);
        QCOMPARE(f.form.urlList().checkedCount(), 0);
        // The background sort has finished by the time the copy's capture has ended.
        QVERIFY(!f.form.listBusy());
    }
};

// The macro supplies the test program's main for this class.
QUORVANE_TEST_MAIN(TestMainCapture)

} // namespace test_main_capture

#include "test_main_capture.moc"
