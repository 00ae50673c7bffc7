/*
 * Checks the skin themes on the main window, the history window and the main popup menu. It covers
 * choosing from the theme box, the hidden Apply button with a stored choice, out-of-range choices,
 * a theme read from preferences before the first show, and text contrast in every palette.
 * showsTheme compares each window's widgets with themePalette and checks the Fusion base style.
 * The theme box ignores changes while RestoringOptions is set, and the first show clears it.
 */
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"
#include "ui/widgets/Themes.h"

#include "MainWindows.h"
#include "TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace test_themes {

using namespace quorvane;
using namespace quorvane::test;

namespace {

struct Fixture : MainWindows {
    // The windows whose widgets must follow a theme change.
    QList<QWidget *> windows() { return {&form, &history, form.PopupMenu1}; }
};

// Widgets take a new application palette through posted events, hence the QTRY below.
bool showsTheme(QWidget *window, int index)
{
    const QPalette expected = themePalette(index);
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets << window;
    // Every widget, the window included, must match the theme in six active roles; one mismatch
    // fails the check.
    for (QWidget *w : widgets) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                                         QPalette::Text, QPalette::Button, QPalette::Highlight}) {
            if (w->palette().color(QPalette::Active, role) != expected.color(QPalette::Active, role))
                return false;
        }
    }
    // The style must also be a proxy over Fusion; the name comparison ignores case.
    const auto *style = qobject_cast<const QProxyStyle *>(window->style());
    return style && style->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    void themeBoxListsTheSixThemes()
    {
        Fixture f;
        QStringList items;
        for (int i = 0; i < f.form.CBBTheme->count(); ++i)
            items << f.form.CBBTheme->itemText(i);
        QCOMPARE(items, themeNames());
        QCOMPARE(items, (QStringList{"Antartica", "Classic Interface", "Dark Knight", "Dark Water",
                                     "Night Erruption", "Under the stars"}));
    }

    void eachIndexSkinsEveryWindow_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < themeCount(); ++i)
            QTest::newRow(qPrintable(themeNames()[i])) << i;
    }

    void eachIndexSkinsEveryWindow()
    {
        QFETCH(int, index);
        Fixture f;
        f.form.show();
        f.history.show();
        // A different index is selected first, because setting the current index to its existing
        // value would not fire a change and nothing would be applied.
        const int other = (index + 1) % themeCount();

        // The theme box, once the first showing has restored the options.
        QVERIFY(!f.form.RestoringOptions);
        f.form.CBBTheme->setCurrentIndex(other);
        QCOMPARE(currentTheme(), other);
        f.form.CBBTheme->setCurrentIndex(index);
        QCOMPARE(currentTheme(), index);
        for (QWidget *window : f.windows())
            QTRY_VERIFY2(showsTheme(window, index), qPrintable(window->objectName()));

        // The hidden Apply button, with the stored choice.
        QVERIFY(applyTheme(other));
        f.form.ThemeChoice = index;
        f.form.Button1->click();
        QCOMPARE(currentTheme(), index);
        for (QWidget *window : f.windows())
            QTRY_VERIFY2(showsTheme(window, index), qPrintable(window->objectName()));
        // The application palette itself must match, not only the windows.
        QVERIFY(QApplication::palette() == themePalette(index));
    }

    void themeBoxWaitsWhileOptionsAreRestored()
    {
        Fixture f;
        QVERIFY(applyTheme(0));
        // Before the first show the options are still being restored, so selecting index 4 leaves
        // theme 0.
        QVERIFY(f.form.RestoringOptions);
        f.form.CBBTheme->setCurrentIndex(4);
        QCOMPARE(currentTheme(), 0);
    }

    void choiceOutsideTheTableAppliesNothing_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("9") << 9;
        // With six themes, 6 is one past the last index.
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }

    void choiceOutsideTheTableAppliesNothing()
    {
        QFETCH(int, choice);
        Fixture f;
        QVERIFY(applyTheme(2));
        f.form.ThemeChoice = choice;
        f.form.Button1->click();
        // Out-of-range choices keep the previous theme; 9 is not clamped to the last one.
        QCOMPARE(currentTheme(), 2);
        QTRY_VERIFY(showsTheme(&f.form, 2));
    }

    void storedChoiceIsAppliedBeforeTheFirstShow()
    {
        // Starts from theme 0 so that applying 3 can be told apart.
        QVERIFY(applyTheme(0));
        FakeServices fake;
        QFile prefs(fake.paths.preferencesFile());
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write("[Skin theme]\r\nSkin theme choice=3\r\n");
        prefs.close();
        TForm1 form(fake.services);
        form.FormCreate();
        QVERIFY(!form.isVisible());
        // Theme 3 is Dark Water in list order, applied by FormCreate while the window is still
        // hidden.
        QCOMPARE(currentTheme(), 3);
        QTRY_VERIFY(showsTheme(&form, 3));

        form.show();
        QCOMPARE(form.CBBTheme->currentText(), QStringLiteral("Dark Water"));
        // Showing clears RestoringOptions without changing the applied theme.
        QVERIFY(!form.RestoringOptions);
        QCOMPARE(currentTheme(), 3);
    }

    void everyThemeIsReadable_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < themeCount(); ++i)
            QTest::newRow(qPrintable(themeNames()[i])) << i;
    }

    // WCAG AA: at least 4.5:1 between text and the background it is drawn on.
    void everyThemeIsReadable()
    {
        QFETCH(int, index);
        const QPalette p = themePalette(index);
        const QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> pairs{
            {QPalette::Window, QPalette::WindowText},     {QPalette::Base, QPalette::Text},
            {QPalette::AlternateBase, QPalette::Text},    {QPalette::Button, QPalette::ButtonText},
            {QPalette::Highlight, QPalette::HighlightedText}, {QPalette::ToolTipBase, QPalette::ToolTipText},
            {QPalette::Base, QPalette::Link},             {QPalette::Window, QPalette::Link},
        };
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const auto &[background, text] : pairs) {
                // Both the active and inactive groups, each text role over the background it is
                // drawn on.
                const double ratio = contrastRatio(p.color(group, background), p.color(group, text));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("group %1 roles %2/%3: %4")
                                                      .arg(group).arg(background).arg(text).arg(ratio)));
            }
        }
        // Disabled text stays visible but reads as disabled.
        const QColor disabled = p.color(QPalette::Disabled, QPalette::WindowText);
        QVERIFY(contrastRatio(p.color(QPalette::Window), disabled) >= 2.0);
        QVERIFY(disabled != p.color(QPalette::Active, QPalette::WindowText));
    }

    void contrastRatioFollowsTheFormula()
    {
        // The ratio is (L1 + 0.05) / (L2 + 0.05) with the lighter luminance on top: black given
        // first against white still gives 1.05 / 0.05 = 21, and equal colours give 1.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::white), 1.0);
        // A reference value: #777777 on white is just under 4.5.
        QVERIFY(qAbs(contrastRatio(QColor("#777777"), Qt::white) - 4.48) < 0.01);
    }
};

QUORVANE_TEST_MAIN(TestThemes)

} // namespace test_themes

#include "test_themes.moc"
