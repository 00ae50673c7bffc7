/*
 * Checks the tray side of the main window: the tray menu and its order, and tray items kept equal
 * to the options page. It also covers minimising or starting minimised into the tray, restoring,
 * the desktop launcher file, the show buttons and exiting from the tray. Fixture builds on
 * MainWindows, whose form, history and fake services the tests reach directly. Whether a tray
 * exists and where its icon sits come from the form's trayAvailable and trayIconGeometry
 * functions, which tests replace so results do not depend on the desktop.
 */
#include "platform/DesktopShortcut.h"
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"

#include "MainWindows.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <QToolButton>

namespace test_main_tray {

using namespace quorvane;
using namespace quorvane::test;

namespace {

struct Fixture : MainWindows {
    void showAndWait()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // Runs what is already queued for the window, as the real event loop would.
    void settle()
    {
        bool reached = false;
        // A queued call runs after everything posted before it; once it has run, earlier queued
        // work has too. QTRY_VERIFY spins the loop until then.
        QMetaObject::invokeMethod(&form, [&reached] { reached = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(reached);
    }
};

// One line per menu entry: "name|caption|shortcut|checkable|checked", sub-menus indented.
void describe(const QMenu *menu, const QString &indent, QStringList &out)
{
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            // A separator shows its object name with '-' in place of a caption.
            out << indent + action->objectName() + QStringLiteral("|-");
        } else if (action->menu()) {
            // A sub-menu line holds the menu's name and the action's text, and its items follow
            // two spaces deeper.
            out << indent + action->menu()->objectName() + u'|' + action->text();
            describe(action->menu(), indent + QStringLiteral("  "), out);
        } else {
            // The shortcut is in PortableText, such as Ctrl+Alt+R, and empty when there is none;
            // checkable and checked are written as 0 or 1.
            out << indent + QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(action->objectName(), action->text(),
                                     action->shortcut().toString(QKeySequence::PortableText))
                                .arg(int(action->isCheckable()))
                                .arg(int(action->isChecked()));
        }
    }
}

// The value of a key in a preferences file; empty when it is not there.
QString iniValue(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Same section rule as in the options tests: a key counts only under its own header, and the
    // first match wins.
    bool inSection = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(u'['))
            inSection = line == u'[' + section + u']';
        else if (inSection && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

class TestMainTray : public QObject {
    Q_OBJECT

private slots:
    void trayMenuHasEveryItemInOrder()
    {
        Fixture f;
        // The popup menu is the tray icon's context menu, and the icon stays hidden until the
        // window goes to the tray.
        QCOMPARE(f.form.TrayIcon1->contextMenu(), f.form.PopupMenu1);
        QVERIFY(!f.form.TrayIcon1->isVisible());
        QStringList items;
        describe(f.form.PopupMenu1, QString(), items);
        // A fresh window: the clipboard items and the balloon item are ticked, the two Options
        // items are not, and Exit has no shortcut.
        const QStringList expected{
            "RestoreQuorvane1|Restore Quorvane|Ctrl+Alt+R|0|0",
            "N3|-",
            "Clipboard1|Clipboard",
            "  MonClipboard|Monitor Clipboard URL|Ctrl+Alt+C|1|1",
            "  ValidateClipboardURL|Validate Clipboard URL|Ctrl+Alt+V|1|1",
            "N4|-",
            "Showcapture|Show clipboard captured URL in a balloon|Ctrl+Alt+S|1|1",
            "N1|-",
            "ShowCaptureHistory1|Show",
            "  Capturehistory1|Capture history|Ctrl+Alt+H|0|0",
            "  Alldriveinformation1|All drive information|Ctrl+Alt+I|0|0",
            "N5|-",
            "Options1|Options",
            "  StartMinimised|Start the software minimised||1|0",
            "  ExitToTray|Exit minimise the software to tray||1|0",
            "N2|-",
            "Exit1|Exit||0|0",
        };
        QCOMPARE(items, expected);
    }

    void trayItemsKeepTheOptionsEqual()
    {
        Fixture f;
        // Each pair is linked both ways: the tray item unticks the options box, and ticking the
        // box ticks the item and sets status panel 3.
        f.form.MonClipboard->trigger();
        QVERIFY(!f.form.CBMonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("No"));
        f.form.CBMonClipboard->setChecked(true);
        QVERIFY(f.form.MonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("Yes"));

        f.form.ValidateClipboardURL->trigger();
        QVERIFY(!f.form.CBValidateClipboardURL->isChecked());
        QVERIFY(!f.form.probe().ValidateClipboard);

        f.form.Showcapture->trigger();
        QVERIFY(!f.form.Showcapture->isChecked());
        f.form.StartMinimised->trigger();
        QVERIFY(f.form.StartMinimised->isChecked());

        // ExitToTray also sets ExitToTrayOption, and the option is what the save writes.
        f.form.ExitToTray->trigger();
        QVERIFY(f.form.ExitToTray->isChecked());
        QVERIFY(f.form.ExitToTrayOption);

        // What the tray changed is what the preferences keep.
        f.form.cySaveOptions->click();
        const QString prefs = f.fake.paths.preferencesFile();
        const QList<std::array<QString, 3>> saved{
            {"Clipboard", "Monitor Clipboard for URL", "1"},
            {"On line", "Validate Clipboard URL", "0"},
            {"Context Menu Pop", "Show captured URL in a balloon", "0"},
            {"Context Menu Pop", "Start application minimised", "1"},
            {"Context Menu Pop", "Exit application to tray", "1"},
        };
        // Monitor is 1 again because the box was ticked back above.
        for (const auto &[section, key, value] : saved)
            QCOMPARE(iniValue(prefs, section, key), value);

        // A second trigger clears the option as well as the tick.
        f.form.ExitToTray->trigger();
        QVERIFY(!f.form.ExitToTrayOption);
    }

    void minimise_data()
    {
        QTest::addColumn<bool>("systemTray");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("toTray");
        // The window hides into the tray only when System Tray is ticked and a tray exists.
        QTest::newRow("System Tray ticked") << true << true << true;
        QTest::newRow("System Tray unticked") << false << true << false;
        QTest::newRow("no tray on this desktop") << true << false << false;
    }

    void minimise()
    {
        QFETCH(bool, systemTray);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, toTray);
        Fixture f;
        f.form.CBMinimize->setChecked(systemTray);
        f.form.trayAvailable = [trayAvailable] { return trayAvailable; };
        QSignalSpy balloons(&f.form, &TForm1::balloonShown);
        f.showAndWait();
        f.form.showMinimized();
        // Lets the work queued by the minimise run before the checks.
        f.settle();

        QVERIFY(f.form.isMinimized());
        // The window stays minimised even while hidden; it is visible only in the two rows that do
        // not use the tray.
        QCOMPARE(f.form.isVisible(), !toTray);
        QCOMPARE(f.form.TrayIcon1->isVisible(), toTray);
        if (toTray) {
            // QTRY, since the balloon may follow later; its title and text are the signal's two
            // arguments.
            QTRY_COMPARE(balloons.count(), 1);
            QCOMPARE(balloons.first().at(0).toString(), QStringLiteral("Restoring Quorvane window"));
            QCOMPARE(balloons.first().at(1).toString(),
                     QStringLiteral("Double click the system tray icon to restore the Quorvane window. "
                                    "Right click for context menu"));
        } else {
            QVERIFY(balloons.isEmpty());
        }
    }

    // Shown before the tray has placed the icon, the balloon would appear in a corner of
    // the screen.
    void restoringBalloonWaitsForTheIconsPlace()
    {
        Fixture f;
        f.form.CBMinimize->setChecked(true);
        f.form.trayAvailable = [] { return true; };
        QRect place;
        bool asked = false;
        // Returns an empty rect until the test gives a place; asked shows that the form has
        // looked.
        f.form.trayIconGeometry = [&] {
            asked = true;
            return place;
        };
        QSignalSpy balloons(&f.form, &TForm1::balloonShown);
        f.showAndWait();
        f.form.showMinimized();
        QTRY_VERIFY(asked && f.form.TrayIcon1->isVisible());
        // While the icon has no place, the balloon is held back.
        QVERIFY(balloons.isEmpty());
        // Once a non-empty rect is given, the balloon follows with no further step from the test,
        // so the form asks again by itself.
        place = QRect(1200, 1000, 22, 22);
        QTRY_COMPARE(balloons.count(), 1);
    }

    void startMinimised_data() { minimise_data(); }

    // The same three rows as minimise, but reached through the stored Start application minimised,
    // with System Tray taken from the row; FormCreate alone must minimise.
    void startMinimised()
    {
        QFETCH(bool, systemTray);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, toTray);
        FakeServices fake;
        QFile prefs(fake.paths.preferencesFile());
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(QStringLiteral("[Window Minimize]\r\nSystem Tray=%1\r\n"
                                   "[Context Menu Pop]\r\nStart application minimised=1\r\n")
                        .arg(int(systemTray))
                        .toUtf8());
        prefs.close();
        TForm1 form(fake.services);
        form.trayAvailable = [trayAvailable] { return trayAvailable; };
        QSignalSpy balloons(&form, &TForm1::balloonShown);
        form.FormCreate();

        QVERIFY(form.isMinimized());
        QCOMPARE(form.isVisible(), !toTray);
        QCOMPARE(form.TrayIcon1->isVisible(), toTray);
        QTRY_COMPARE(balloons.count(), toTray ? 1 : 0);
        if (toTray) {
            // A double click on the icon shows the window and ends RestoringOptions.
            form.TrayIcon1DblClick();
            QVERIFY(form.isVisible());
            QVERIFY(!form.isMinimized());
            QVERIFY(!form.RestoringOptions);
        }
    }

    void restore_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("double click") << false;
        QTest::newRow("Restore Quorvane") << true;
    }

    void restore()
    {
        QFETCH(bool, byMenu);
        Fixture f;
        f.form.CBMinimize->setChecked(true);
        f.form.trayAvailable = [] { return true; };
        f.showAndWait();
        f.form.showMinimized();
        QTRY_VERIFY(!f.form.isVisible());

        // Both ways show the window, not minimised, and hide the icon at once.
        if (byMenu)
            f.form.RestoreQuorvane1->trigger();
        else
            emit f.form.TrayIcon1->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(f.form.isVisible());
        QVERIFY(!f.form.isMinimized());
        QVERIFY(!f.form.TrayIcon1->isVisible());
        // After any queued handling has run, the window must still be visible.
        f.settle();
        QVERIFY(f.form.isVisible());
    }

    void singleClickOnTheIconDoesNotRestore()
    {
        Fixture f;
        f.form.CBMinimize->setChecked(true);
        f.form.trayAvailable = [] { return true; };
        f.showAndWait();
        f.form.showMinimized();
        QTRY_VERIFY(!f.form.isVisible());
        // A single click (Trigger) leaves the window hidden and the icon shown.
        emit f.form.TrayIcon1->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!f.form.isVisible());
        QVERIFY(f.form.TrayIcon1->isVisible());
    }

    void showButtonsBringUpTheHistoryWindow()
    {
        Fixture f;
        f.form.cyShowCaptureHistory->click();
        QVERIFY(f.history.isVisible());
        f.history.showMinimized();
        // The tray item brings the history window back from minimised and from hidden alike.
        f.form.Capturehistory1->trigger();
        QVERIFY(f.history.isVisible());
        QVERIFY(!f.history.isMinimized());
        f.history.hide();
        f.form.Capturehistory1->trigger();
        QVERIFY(f.history.isVisible());
        // Windows that do not exist yet: nothing happens.
        for (QToolButton *button : {f.form.cyAdvSpeedButton6, f.form.cyAdvSpeedButton8,
                                    f.form.cyAdvSpeedButton5, f.form.cyDownloadUpdate})
            button->click();
        f.form.Alldriveinformation1->trigger();
        // None of these clicks shows a message.
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void desktopShortcutIsCreatedOnce()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.fake.paths.desktopFolder()));
        const QString program = QCoreApplication::applicationFilePath();
        // The name is appended straight to desktopFolder, so that path ends with a separator.
        const QString link = f.fake.paths.desktopFolder() + QFileInfo(program).fileName() + QStringLiteral(".desktop");

        f.form.cyAdvSpeedButton4->click();
        QCOMPARE(f.fake.dialogs.texts(), QStringList{QStringLiteral("Link has been created ...")});
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Information);
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        QFile file(link);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Quorvane")));
        QVERIFY(lines.contains(QStringLiteral("Comment=Description ...")));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"%1\"").arg(program)));
        QVERIFY(lines.contains(QStringLiteral("Path=") + QFileInfo(program).absolutePath()));
        QVERIFY(lines.contains(QStringLiteral("Icon=") + f.fake.paths.iconFile()));
        QVERIFY(QFileInfo::exists(f.fake.paths.iconFile()));
        // The launcher file is made executable.
        QVERIFY(QFileInfo(link).isExecutable());

        // The second click finds the launcher and stays silent, leaving it alone.
        file.close();
        // The contents are replaced with "mine" so a rewrite by the second click would show.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("mine");
        file.close();
        f.form.cyAdvSpeedButton4->click();
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
    }

    // The Exec value is in double quotes, and % is doubled to %%. In the quote and dollar row, a
    // quote becomes two backslashes and the quote in the file.
    void launcherQuotesTheProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/q/quorvane" << "Exec=\"/opt/q/quorvane\"";
        QTest::newRow("space") << "/opt/my q/quorvane" << "Exec=\"/opt/my q/quorvane\"";
        QTest::newRow("percent") << "/opt/100%/quorvane" << "Exec=\"/opt/100%%/quorvane\"";
        // Quoted for the command line, then escaped again as a string value.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/quorvane" << "Exec=\"/opt/a\\\\\"b\\\\$c/quorvane\"";
        // A backslash goes through both escapes, so one becomes four in the file.
        QTest::newRow("backslash") << "/opt/a\\b/quorvane" << "Exec=\"/opt/a\\\\\\\\b/quorvane\"";
    }

    void launcherQuotesTheProgramPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        DesktopEntry entry;
        entry.program = program;
        const QStringList lines = QString::fromUtf8(desktopEntryText(entry)).split(u'\n');
        QVERIFY(lines.contains(exec));
        // The file name is the program's base name plus .desktop, whatever characters the folders
        // hold.
        QCOMPARE(desktopShortcutFile(QStringLiteral("/home/u/Desktop/"), program),
                 QStringLiteral("/home/u/Desktop/quorvane.desktop"));
    }

    void desktopShortcutFailureIsSilent()
    {
        Fixture f;
        // No desktop folder at all.
        f.form.cyAdvSpeedButton4->click();
        // No message is shown, and no desktop folder is made.
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QVERIFY(!QFileInfo::exists(f.fake.paths.desktopFolder()));
    }

    void exitFromTheTrayMenu_data()
    {
        QTest::addColumn<bool>("exitToTray");
        QTest::newRow("exit to tray ticked") << true;
        QTest::newRow("exit to tray unticked") << false;
    }

    // Ends the program even from the tray, where the window is hidden; the option to
    // exit to the tray is kept for the preferences when it was ticked.
    void exitFromTheTrayMenu()
    {
        QFETCH(bool, exitToTray);
        Fixture f;
        f.form.CBSave->setChecked(true);
        f.form.CBMinimize->setChecked(true);
        f.form.trayAvailable = [] { return true; };
        if (exitToTray)
            f.form.ExitToTray->trigger();
        f.showAndWait();
        f.form.showMinimized();
        QTRY_VERIFY(!f.form.isVisible());

        // Exit is triggered from inside exec, so the program's own quit must end the loop with
        // code 0.
        QTimer::singleShot(0, f.form.Exit1, &QAction::trigger);
        // Guards against a program that would not end.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        // Exit unticks the tray item but ExitToTrayOption keeps the row's value. With CBSave
        // ticked, the exit saves it and shows the saved message.
        QVERIFY(!f.form.ExitToTray->isChecked());
        QCOMPARE(f.form.ExitToTrayOption, exitToTray);
        QVERIFY(!f.form.TrayIcon1->isVisible());
        QCOMPARE(f.fake.dialogs.texts(), QStringList{QStringLiteral("Preferences are saved.")});
        QCOMPARE(iniValue(f.fake.paths.preferencesFile(), QStringLiteral("Context Menu Pop"),
                          QStringLiteral("Exit application to tray")),
                 exitToTray ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

QUORVANE_TEST_MAIN(TestMainTray)

} // namespace test_main_tray

#include "test_main_tray.moc"
