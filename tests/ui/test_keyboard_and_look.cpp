// What a user meets with the keyboard, a screen reader and the themes.
#include "ui/dialogs/About.h"
#include "ui/dialogs/FixedDriveInfo.h"
#include "ui/dialogs/SetBrowser.h"
#include "ui/dialogs/WebUpdate.h"
#include "ui/widgets/ElidedTextField.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/Themes.h"

#include "FakeDrives.h"
#include "FakeSystemInfo.h"
#include "MainWindows.h"
#include "TestMain.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace test_keyboard_and_look {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The weakest contrast along the left edge of `box` against `background`: for each row
// of the middle half, the strongest pixel of its left half, so that the outline must run
// unbroken.
double leftEdgeContrast(const QImage &image, const QRect &box, const QColor &background)
{
    // Contrast ratios run from 1 to 21, so 21 is the starting point for the weakest row and 1 the
    // starting point for each row's strongest pixel.
    double weakest = 21;
    // Only the rows of the middle half are measured: for a box 16 pixels high, the rows from top+4
    // to bottom-4.
    for (int y = box.top() + box.height() / 4; y <= box.bottom() - box.height() / 4; ++y) {
        double strongest = 1;
        // Only the left half of each row is scanned, which is where the box's left outline lies.
        for (int x = box.left(); x < box.left() + box.width() / 2; ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
        weakest = std::min(weakest, strongest);
    }
    return weakest;
}

// The bounding box of what differs from `background` in `area`.
QRect drawnIn(const QImage &image, const QRect &area, const QColor &background)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Pixels within a ratio of 1.05 of the background count as background.
            if (contrastRatio(image.pixelColor(x, y), background) > 1.05)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

QString accessibleName(QWidget *widget)
{
    // The name a screen reader reads for the widget.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

} // namespace

class TestKeyboardAndLook : public QObject {
    Q_OBJECT
private slots:
    // WCAG 2.1 asks 3:1 for the parts of a control that show its state.
    void statePartsStandOutInEveryTheme_data()
    {
        // One data row per theme, named after it.
        QTest::addColumn<int>("theme");
        for (int i = 0; i < themeCount(); ++i)
            QTest::newRow(qPrintable(themeNames()[i])) << i;
    }
    void statePartsStandOutInEveryTheme()
    {
        QFETCH(int, theme);
        QVERIFY(applyTheme(theme));
        const QPalette palette = themePalette(theme);
        QWidget window;
        auto *check = new QCheckBox(QStringLiteral("Check"), &window);
        auto *radio = new QRadioButton(QStringLiteral("Radio"), &window);
        auto *focused = new QCheckBox(QStringLiteral("Focused"), &window);
        auto *list = new QListView(&window);
        QStandardItemModel items;
        auto *item = new QStandardItem(QStringLiteral("http://example.org/"));
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        items.appendRow(item);
        list->setModel(&items);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *control : {static_cast<QWidget *>(check), static_cast<QWidget *>(radio),
                                 static_cast<QWidget *>(focused), static_cast<QWidget *>(list)})
            layout->addWidget(control);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The third check box gets focus as if by Tab, so its indicator is measured while it shows
        // focus.
        focused->setFocus(Qt::TabFocusReason);
        // Waits until the theme's palette has reached the window before grabbing it.
        QTRY_VERIFY(window.palette().color(QPalette::Window) == palette.color(QPalette::Window));
        const QImage image = window.grab().toImage();
        const QColor windowColour = palette.color(QPalette::Window);

        auto indicator = [&](QAbstractButton *button, QStyle::SubElement element) {
            QStyleOptionButton option;
            option.initFrom(button);
            // subElementRect gives the indicator in the button's coordinates; shifting it by the
            // button's position places it in the grabbed window image.
            return window.style()->subElementRect(element, &option, button).translated(button->pos());
        };
        const struct {
            const char *what;
            QRect box;
        } buttons[] = {
            {"check box", indicator(check, QStyle::SE_CheckBoxIndicator)},
            {"radio button", indicator(radio, QStyle::SE_RadioButtonIndicator)},
            {"focused check box", indicator(focused, QStyle::SE_CheckBoxIndicator)},
        };
        for (const auto &button : buttons) {
            const double ratio = leftEdgeContrast(image, button.box, windowColour);
            QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(button.what).arg(ratio)));
        }

        // The list's check mark, on the list's own background.
        const QColor base = palette.color(QPalette::Base);
        // visualRect is in viewport coordinates; mapping the viewport's origin into the window
        // places the row in the image.
        const QRect row = list->visualRect(items.index(0, 0)).translated(list->viewport()->mapTo(&window, QPoint()));
        // The check mark is searched for in the first 24 pixels of the row, against the list's
        // Base colour.
        const QRect mark = drawnIn(image, QRect(row.left(), row.top(), 24, row.height()), base);
        QVERIFY(!mark.isEmpty());
        const double markRatio = leftEdgeContrast(image, mark, base);
        QVERIFY2(markRatio >= 3.0, qPrintable(QStringLiteral("list check mark: %1").arg(markRatio)));

        // The keyboard focus frame of a list item or a tool button.
        QImage frame(60, 30, QImage::Format_ARGB32);
        frame.fill(windowColour);
        {
            QPainter painter(&frame);
            QStyleOptionFocusRect option;
            option.palette = palette;
            option.rect = QRect(5, 5, 50, 20);
            option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
            window.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        }
        const double focusRatio = leftEdgeContrast(frame, QRect(5, 5, 50, 20), windowColour);
        QVERIFY2(focusRatio >= 3.0, qPrintable(QStringLiteral("focus frame: %1").arg(focusRatio)));
    }

    // The last-capture field keeps no key: Tab goes on to the list, and the field shows
    // a long URL whole, cut with an ellipsis.
    void tabGoesFromTheToolbarToTheList()
    {
        MainWindows w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        // The field's text before any key is pressed; neither the Tabs nor the typing below may
        // change it.
        const QString shown = w.form.Memo1->toPlainText();
        w.form.cyNewList->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached;
        // At most 40 Tabs from the toolbar's first button, stopping once the list has focus.
        for (int i = 0; i < 40 && !reached.contains(w.form.CheckListBoxURL); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(w.form.CheckListBoxURL));
        QVERIFY(reached.contains(w.form.Memo1));
        QCOMPARE(w.form.Memo1->toPlainText(), shown);
        QVERIFY(w.form.Memo1->isReadOnly());
        QTest::keyClicks(w.form.Memo1, QStringLiteral("typed"));
        QCOMPARE(w.form.Memo1->toPlainText(), shown);

        auto *field = static_cast<ElidedTextField *>(w.form.Memo1);
        const QString url = QStringLiteral("http://example.org/") + QString(400, u'a');
        field->setPlainText(url);
        // The shown text is the start of the URL plus one ellipsis character, it fits the
        // viewport's width, and no scroll bar appears.
        QVERIFY(field->shownText().endsWith(QChar(0x2026)));
        QVERIFY(url.startsWith(field->shownText().chopped(1)));
        QVERIFY(field->fontMetrics().horizontalAdvance(field->shownText()) <= field->viewport()->width());
        QCOMPARE(field->horizontalScrollBar()->isVisible(), false);
    }

    void escapeClosesTheToolWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("history") << "history";
        QTest::newRow("update") << "update";
        QTest::newRow("browser choice") << "browser choice";
        QTest::newRow("drives") << "drives";
    }
    void escapeClosesTheToolWindows()
    {
        QFETCH(QString, window);
        MainWindows w;
        FakeSystemInfo system;
        FakeDrives drives;
        w.fake.connectivity.online = false; // the update window checks nothing
        TForm6 update(w.fake.services, system);
        TForm3 choice(w.fake.services, drives);
        TForm4 driveWindow;
        // Picks the window for this data row.
        QWidget *shown = window == u"history" ? static_cast<QWidget *>(&w.history)
                         : window == u"update" ? static_cast<QWidget *>(&update)
                         : window == u"browser choice" ? static_cast<QWidget *>(&choice)
                                                       : static_cast<QWidget *>(&driveWindow);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // When offline, only the update window may show a message.
        QTRY_VERIFY(w.fake.dialogs.messages.isEmpty() || window == u"update");
        QTest::keyClick(shown, Qt::Key_Escape);
        // Escape alone must hide the window.
        QVERIFY(!shown->isVisible());
    }

    // The status fields show their whole text at the window's default size.
    void statusFieldsFitWhatTheyShow()
    {
        MainWindows w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        for (const QString &address : {QStringLiteral("203.0.113.7"), QStringLiteral("255.255.255.255"),
                                       QStringLiteral("Disconnected")}) {
            // Panel 6 gets a short address, the longest dotted address and the disconnected text.
            w.form.SBMain->setPanelText(6, address);
            auto *field = w.form.SBMain->findChild<QLabel *>(QStringLiteral("Panel6"));
            // The text must fit inside the label, and the label's right edge must stay inside the
            // window.
            QTRY_VERIFY2(field->contentsRect().width() >= field->fontMetrics().horizontalAdvance(address)
                             && field->mapTo(&w.form, QPoint(field->width(), 0)).x() <= w.form.width(),
                         qPrintable(address));
        }
    }

    // A label reads as what it shows; a value with its caption.
    void labelsReadWhatTheyShow()
    {
        MainWindows w;
        FakeSystemInfo system;
        TAboutBox about(w.fake.services, system);
        FakeDrives drives;
        TForm3 choice(w.fake.services, drives);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(accessibleName(about.Version), QStringLiteral("Version 1.0.0.0"));
        QCOMPARE(accessibleName(about.Label1), QStringLiteral("64bits Edition"));
        // The memory line is filled in after the window is shown, hence QTRY.
        QTRY_VERIFY(accessibleName(about.Label2).startsWith(QStringLiteral("Total software memory used: ")));
        QCOMPARE(accessibleName(about.Label2), about.Label2->text());

        w.form.LabelURLInValidation->setText(QStringLiteral("http://example.org/"));
        w.form.LabelURLCount->setText(QStringLiteral("12"));
        QCOMPARE(accessibleName(w.form.LabelURLInValidation), QStringLiteral("http://example.org/"));
        QCOMPARE(accessibleName(w.form.LabelURLCount), QStringLiteral("12"));
        QCOMPARE(accessibleName(choice.LabelEXE), choice.LabelEXE->text());

        // Every label of these windows that shows a text reads it.
        for (QWidget *window : {static_cast<QWidget *>(&about), static_cast<QWidget *>(&w.form),
                                static_cast<QWidget *>(&w.report), static_cast<QWidget *>(&w.history),
                                static_cast<QWidget *>(&choice)}) {
            // A label's name must contain its text, so a caption may be added but the value must
            // remain.
            for (QLabel *label : window->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    QVERIFY2(accessibleName(label).contains(label->text()),
                             qPrintable(label->objectName() + u'|' + accessibleName(label)));
            }
        }
    }

    // Running the drive listing again does not widen the window.
    void theDriveWindowKeepsItsWidth()
    {
        TForm4 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = window.size();
        // One drive row and a total row, shown three times; no run may change the window's size.
        const QList<DriveRow> rows{{QStringLiteral("Fixed"), QStringLiteral("/"), 1000, 2000, 3000}};
        for (int run = 0; run < 3; ++run) {
            window.showDrives(rows, {QStringLiteral("TOTAL"), QString(), 1000, 2000, 3000});
            QCoreApplication::processEvents();
            QCOMPARE(window.size(), size);
        }
        // The window's default size.
        QCOMPARE(size, QSize(643, 221));
    }
};

QUORVANE_TEST_MAIN(TestKeyboardAndLook)

} // namespace test_keyboard_and_look

#include "test_keyboard_and_look.moc"
