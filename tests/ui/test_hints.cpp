/*
 * Checks how hints are split and where they are shown. setHint takes "short|long": the part before
 * the first bar becomes the tool tip and the rest the status tip, and a hint without a bar serves
 * as both; longHint returns the status part. routeHints sends status tips inside a window to that
 * window's HintPanel, so hovering in one window never writes into another's, and a place without a
 * hint of its own shows the window's hint.
 */
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/Hints.h"
#include "ui/main/Main.h"

#include "FakeServices.h"
#include "TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace test_hints {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A second window with a hint line of its own, as the other windows of the program have.
struct OtherWindow : QWidget {
    QPushButton *button = new QPushButton(QStringLiteral("Sync"), this);
    QLabel *blank = new QLabel(this);
    QLabel *HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    OtherWindow()
    {
        // The window's own hint, shown when the pointer rests on a child that has none, such as
        // blank.
        setHint(this, QStringLiteral("|The report window"));
        setHint(button, QStringLiteral("|Write the valid URL back"));
        // The blank label is given a size so the mouse can rest on it.
        blank->setMinimumSize(200, 80);
        HintPanel->setObjectName(QStringLiteral("HintPanel"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(button);
        layout->addWidget(blank);
        layout->addWidget(HintPanel);
        // From here on, status tips inside this window go to its HintPanel.
        routeHints(this, HintPanel);
        // Placed away from the main window, so the pointer finds this window at its button.
        move(800, 0);
    }
};

} // namespace

class TestHints : public QObject {
    Q_OBJECT

private slots:
    void hintParts_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::newRow("long part only") << "|Save the list" << "" << "Save the list";
        QTest::newRow("no bar") << "Save the list" << "Save the list" << "Save the list";
        QTest::newRow("both parts") << "Save|Save the list" << "Save" << "Save the list";
        // Only the first bar splits; later bars stay in the long part.
        QTest::newRow("bar in the long part") << "|a|b" << "" << "a|b";
    }

    void hintParts()
    {
        QFETCH(QString, hint);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        QPushButton control;
        setHint(&control, hint);
        QCOMPARE(control.toolTip(), toolTip);
        QCOMPARE(control.statusTip(), statusTip);
        QCOMPARE(longHint(hint), statusTip);
    }

    void hoverWritesIntoTheHintLineOfItsOwnWindow()
    {
        FakeServices fake;
        TForm1 main(fake.services);
        main.FormCreate();
        OtherWindow other;
        // Before anything is hovered, the panel shows its initial text.
        QCOMPARE(main.HintPanel->text(), QStringLiteral("HintPanel"));
        main.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        const QString mainBefore = main.HintPanel->text();
        QTest::mouseMove(other.button);
        QTRY_COMPARE(other.HintPanel->text(), QStringLiteral("Write the valid URL back"));
        // Hovering in the other window leaves the main window's line untouched.
        QCOMPARE(main.HintPanel->text(), mainBefore);

        // Over a place without a hint of its own: the window's.
        QTest::mouseMove(other.blank);
        QTRY_COMPARE(other.HintPanel->text(), QStringLiteral("The report window"));

        QTest::mouseMove(main.cySaveList);
        QTRY_COMPARE(main.HintPanel->text(), QStringLiteral("Save the list to the application folder."));
        QCOMPARE(other.HintPanel->text(), QStringLiteral("The report window"));

        // The mouse is over the list's viewport, inside the list.
        QTest::mouseMove(main.CheckListBoxURL->viewport());
        // The list's hint is kept in its "hint" property; the line shows its long part.
        QTRY_COMPARE(main.HintPanel->text(), longHint(main.CheckListBoxURL->property("hint").toString()));

        // The capture history window has a hint line of its own.
        TForm5 history(fake.services, main);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        // Clear of the main window: the pointer finds the window under it.
        history.move(0, 700);
        const QString mainNow = main.HintPanel->text();
        QTest::mouseMove(history.cySaveHistory);
        QTRY_COMPARE(history.HintPanel->text(), history.cySaveHistory->statusTip());
        QVERIFY(!history.HintPanel->text().isEmpty());
        QCOMPARE(main.HintPanel->text(), mainNow);

        // The status tip a control sends when the mouse enters it.
        QStatusTipEvent tip(main.Memo1->statusTip());
        // A status tip sent directly, without moving the mouse, is routed the same way.
        QApplication::sendEvent(main.Memo1, &tip);
        QCOMPARE(main.HintPanel->text(), QStringLiteral("Latest clipboard URL capture."));
        QCOMPARE(other.HintPanel->text(), QStringLiteral("The report window"));
    }
};

QUORVANE_TEST_MAIN(TestHints)

} // namespace test_hints

#include "test_hints.moc"
