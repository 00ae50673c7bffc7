/*
 * Checks how the main window reads, writes, resets and reloads its preferences file. It covers
 * defaults with no file, the full key order on save, and keeping a user's order and extra
 * sections. It also covers values that are not integers or are out of range, a read-only file and
 * a folder that is gone. The file uses CRLF line ends; iniLines, sectionsOf and valueOf parse it
 * so results are compared with the exact text written. Fixture::start runs FormCreate and then
 * FormShow; tests that need the state between the two call FormCreate alone.
 */
#include "ui/main/Main.h"

#include "ui/widgets/PanelStatusBar.h"

#include "FakeServices.h"
#include "TestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace test_main_options {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Every section and key of a preferences file in file order, as "[Section]" and "Key=value".
QStringList iniLines(const QString &path)
{
    // Splits on CRLF only, so lines ended with a bare LF would stay joined. Empty lines and ';'
    // comments are dropped, so line counts compare sections and keys alone. A file that cannot be
    // opened gives an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty() && !line.startsWith(u';'))
            lines.append(line);
    }
    return lines;
}

// Header lines only, in file order, including sections the program does not know.
QStringList sectionsOf(const QStringList &lines)
{
    QStringList sections;
    for (const QString &line : lines) {
        if (line.startsWith(u'['))
            sections.append(line);
    }
    return sections;
}

// Each header turns the in-section flag on or off, so a key is found only under its own section,
// and the first match wins. Example: for [A], x=1, [B], x=2, asking for B and x gives "2". The
// required '=' keeps "Top" from matching a longer key.
QString valueOf(const QStringList &lines, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &line : lines) {
        if (line.startsWith(u'['))
            inSection = line == u'[' + section + u']';
        else if (inSection && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    // A distinct marker lets a failed compare show that the key was absent rather than empty.
    return QStringLiteral("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only; the test carries on with the failure recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The twelve sections in the order a save writes them into a new file.
const QStringList kSectionsInOrder{
    QStringLiteral("[Clipboard]"), QStringLiteral("[On line]"), QStringLiteral("[Options settings]"),
    QStringLiteral("[Skin theme]"), QStringLiteral("[Startup]"), QStringLiteral("[Placement]"),
    QStringLiteral("[Window Minimize]"), QStringLiteral("[Context Menu Pop]"), QStringLiteral("[WB Placement]"),
    QStringLiteral("[WB Navigation]"), QStringLiteral("[Captured History]"), QStringLiteral("[Navigation]")};

} // namespace

class TestMainOptions : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before form, so it is built first and form can take fake.services in its
        // initializer.
        FakeServices fake;
        TForm1 form{fake.services};
        QString ini() const { return fake.paths.preferencesFile(); }
        void start()
        {
            form.FormCreate();
            form.FormShow();
        }
        // Clicks save and reads the file back; any message the save shows stays in fake.dialogs
        // for the test to check.
        QStringList saved()
        {
            form.cySaveOptions->click();
            return iniLines(ini());
        }
    };

private slots:
    // With no file: clipboard monitoring and validation are on in both the options page and the
    // tray items, status panel 3 reads Yes, and option and theme are 0. No message is shown, and
    // reload stays grey because there is nothing to reload.
    void firstStartWithoutAFileGivesTheDefaults()
    {
        Fixture f;
        f.start();
        QVERIFY(f.form.CBMonClipboard->isChecked());
        QVERIFY(f.form.MonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("Yes"));
        QVERIFY(f.form.CBValidateClipboardURL->isChecked());
        QVERIFY(f.form.ValidateClipboardURL->isChecked());
        QVERIFY(f.form.probe().ValidateClipboard);
        QVERIFY(f.form.Showcapture->isChecked());
        QVERIFY(f.form.CBLoadDefaultList->isChecked());
        // QVERIFY2 names the failing box by its objectName.
        for (const QCheckBox *box : {f.form.CBOValidateURL, f.form.CBOValidateChecked, f.form.CBDeleteInvalidURL,
                                     f.form.CBSave, f.form.CBSaveHistory, f.form.CBLoadHistory, f.form.CBMinimize})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(!f.form.StartMinimised->isChecked());
        QVERIFY(!f.form.ExitToTray->isChecked());
        QVERIFY(!f.form.ExitToTrayOption);
        QCOMPARE(f.form.ThemeChoice, 0);
        QCOMPARE(f.form.CBBTheme->currentIndex(), 0);
        QCOMPARE(f.form.DoubleClickChoice, 0);
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 0);
        QCOMPARE(f.form.Edit1->text(), TForm1::BuiltInHomePage);
        QVERIFY(!f.form.cyReloadOptions->isEnabled());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void aSaveWritesEveryKeyInOrder()
    {
        Fixture f;
        f.start();
        // move takes x then y, so the file gets Top=30 and Left=40.
        f.form.move(40, 30);
        f.form.resize(800, 500);
        f.form.RGURLListButtons->button(1)->setChecked(true);
        f.form.CBBTheme->setCurrentIndex(4);
        // The home page is written with its space as typed.
        f.form.Edit1->setText(QStringLiteral("https://example.org/home page"));
        // The tray menu's Exit unticks the item but the stored option stays.
        f.form.ExitToTrayOption = true;
        f.form.ExitToTray->setChecked(false);

        const QStringList lines = f.saved();
        // A save that succeeds shows exactly one information message with OK and enables reload,
        // since the file now exists.
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Information);
        QCOMPARE(f.fake.dialogs.messages.first().text, QStringLiteral("Preferences are saved."));
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        QVERIFY(f.form.cyReloadOptions->isEnabled());

        // WB Placement's Top and Left are read back from the file instead of being fixed, so only
        // their presence and place are checked; the width 800 and height 594 are fixed.
        const QStringList expected{
            QStringLiteral("[Clipboard]"),
            QStringLiteral("Monitor Clipboard for URL=1"),
            QStringLiteral("Clipboard capture URL and Valid List=1"),
            QStringLiteral("[On line]"),
            QStringLiteral("Validate URL when saving=0"),
            QStringLiteral("Validate checked URL list when saving=0"),
            QStringLiteral("Delete invalid URL instead of report=0"),
            QStringLiteral("Validate Clipboard URL=1"),
            QStringLiteral("[Options settings]"),
            QStringLiteral("Save options on exiting the software=0"),
            QStringLiteral("[Skin theme]"),
            QStringLiteral("Skin theme choice=4"),
            QStringLiteral("[Startup]"),
            QStringLiteral("Load default URL list=1"),
            QStringLiteral("[Placement]"),
            QStringLiteral("Top=30"),
            QStringLiteral("Left=40"),
            QStringLiteral("Width=800"),
            QStringLiteral("Height=500"),
            QStringLiteral("[Window Minimize]"),
            QStringLiteral("System Tray=0"),
            QStringLiteral("[Context Menu Pop]"),
            QStringLiteral("Show captured URL in a balloon=1"),
            QStringLiteral("Start application minimised=0"),
            QStringLiteral("Exit application to tray=1"),
            QStringLiteral("[WB Placement]"),
            QStringLiteral("Top=%1").arg(valueOf(lines, QStringLiteral("WB Placement"), QStringLiteral("Top"))),
            QStringLiteral("Left=%1").arg(valueOf(lines, QStringLiteral("WB Placement"), QStringLiteral("Left"))),
            QStringLiteral("Width=800"),
            QStringLiteral("Height=594"),
            QStringLiteral("[WB Navigation]"),
            QStringLiteral("Home page=https://example.org/home page"),
            QStringLiteral("[Captured History]"),
            QStringLiteral("Save on exiting the software=0"),
            QStringLiteral("Load at startup=0"),
            QStringLiteral("[Navigation]"),
            QStringLiteral("Remember browser choice=0"),
            QStringLiteral("Browser in use EXE name=System default"),
            QStringLiteral("Relative Test=0"),
            QStringLiteral("Relative Browser Path=System default"),
            QStringLiteral("Relative Browser EXE name=System default"),
            QStringLiteral("Test URL=") + TForm1::BuiltInTestURL,
        };
        // The whole list is compared, so any extra, missing or moved key fails.
        QCOMPARE(lines, expected);
    }

    void aSecondSaveKeepsTheFileOrderAndAUsersSection()
    {
        Fixture f;
        // Sections out of the usual order, a section the program does not know with a comment, and
        // keys out of order.
        writeFile(f.ini(), "[Navigation]\r\n"
                           "Test URL=https://example.net/\r\n"
                           "Browser in use EXE name=firefox\r\n"
                           "[Notes]\r\n"
                           "; written by hand\r\n"
                           "colour=blue\r\n"
                           "[Clipboard]\r\n"
                           "Clipboard capture URL and Valid List=0\r\n"
                           "Monitor Clipboard for URL=1\r\n");
        f.start();
        // A file exists at start, so reload is enabled before any save.
        QVERIFY(f.form.cyReloadOptions->isEnabled());
        const QStringList first = f.saved();
        QCOMPARE(sectionsOf(first).mid(0, 3),
                 (QStringList{QStringLiteral("[Navigation]"), QStringLiteral("[Notes]"), QStringLiteral("[Clipboard]")}));
        // rest is the other ten sections, which the save adds after the three found, in the usual
        // order.
        QStringList rest = kSectionsInOrder;
        rest.removeAll(QStringLiteral("[Navigation]"));
        rest.removeAll(QStringLiteral("[Clipboard]"));
        QCOMPARE(sectionsOf(first).mid(3), rest);
        // Keys keep their places; the ones added come after them.
        QCOMPARE(first.mid(0, 3), (QStringList{QStringLiteral("[Navigation]"), QStringLiteral("Test URL=https://example.net/"),
                                               QStringLiteral("Browser in use EXE name=firefox")}));
        QCOMPARE(valueOf(first, QStringLiteral("Notes"), QStringLiteral("colour")), QStringLiteral("blue"));
        QFile file(f.ini());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // iniLines drops comments, so the raw bytes show the comment kept right above its key.
        QVERIFY(file.readAll().contains("; written by hand\r\ncolour=blue"));

        // A second save rewrites the one changed value in place: the same sections, the same line
        // count, and only Monitor now 0.
        f.form.CBMonClipboard->setChecked(false);
        const QStringList second = f.saved();
        QCOMPARE(sectionsOf(second), sectionsOf(first));
        QCOMPARE(valueOf(second, QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL")), QStringLiteral("0"));
        QCOMPARE(second.size(), first.size());
    }

    void storedValuesReachTheControlsAndTheirHandlers()
    {
        Fixture f;
        // Nearly every key is the opposite of its default; Validate checked URL list is 2, not 1.
        writeFile(f.ini(), "[Clipboard]\r\nMonitor Clipboard for URL=0\r\nClipboard capture URL and Valid List=1\r\n"
                           "[On line]\r\nValidate URL when saving=1\r\nValidate checked URL list when saving=2\r\n"
                           "Delete invalid URL instead of report=1\r\nValidate Clipboard URL=0\r\n"
                           "[Options settings]\r\nSave options on exiting the software=1\r\n"
                           "[Skin theme]\r\nSkin theme choice=3\r\n"
                           "[Startup]\r\nLoad default URL list=0\r\n"
                           "[Placement]\r\nTop=60\r\nLeft=70\r\nWidth=750\r\nHeight=480\r\n"
                           "[Window Minimize]\r\nSystem Tray=1\r\n"
                           "[Context Menu Pop]\r\nShow captured URL in a balloon=0\r\nExit application to tray=1\r\n"
                           "[WB Navigation]\r\nHome page=https://example.org/\r\n"
                           "[Captured History]\r\nSave on exiting the software=1\r\nLoad at startup=1\r\n");
        // Only FormCreate runs: the values must reach the controls and their handlers before any
        // FormShow.
        f.form.FormCreate();
        QVERIFY(!f.form.CBMonClipboard->isChecked());
        QVERIFY(!f.form.MonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("No"));
        // Both stored as ticked: the second one read unticks the first, as a click would.
        QVERIFY(!f.form.CBOValidateURL->isChecked());
        QVERIFY(f.form.CBOValidateChecked->isChecked());
        QVERIFY(f.form.CBDeleteInvalidURL->isChecked());
        // The checked-list button's status tip follows the delete option.
        QCOMPARE(f.form.cyValidateCheckedURL->statusTip(),
                 QStringLiteral("Delete all invalid checked URL (no report, see options). Needs Internet connected"));
        QVERIFY(!f.form.CBValidateClipboardURL->isChecked());
        QVERIFY(!f.form.ValidateClipboardURL->isChecked());
        QVERIFY(!f.form.probe().ValidateClipboard);
        QVERIFY(f.form.CBSave->isChecked());
        QVERIFY(!f.form.CBLoadDefaultList->isChecked());
        // Left=70 and Top=60 give the position (70, 60).
        QCOMPARE(f.form.pos(), QPoint(70, 60));
        QCOMPARE(f.form.size(), QSize(750, 480));
        QVERIFY(f.form.CBMinimize->isChecked());
        QVERIFY(!f.form.Showcapture->isChecked());
        QVERIFY(!f.form.StartMinimised->isChecked());
        QVERIFY(f.form.ExitToTray->isChecked());
        QVERIFY(f.form.ExitToTrayOption);
        QCOMPARE(f.form.Edit1->text(), QStringLiteral("https://example.org/"));
        QVERIFY(f.form.CBSaveHistory->isChecked());
        QVERIFY(f.form.CBLoadHistory->isChecked());
        QVERIFY(f.form.LoadHistoryAtStartup);

        // The two choices reach their controls at start-up, shown or not.
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 1);
        QCOMPARE(f.form.CBBTheme->currentIndex(), 3);
        // RestoringOptions is true from FormCreate until FormShow clears it.
        QVERIFY(f.form.RestoringOptions);
        f.form.FormShow();
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 1);
        QCOMPARE(f.form.CBBTheme->currentIndex(), 3);
        QVERIFY(!f.form.RestoringOptions);
        // Once RestoringOptions is false, another FormShow does not put the stored theme back over
        // the user's choice.
        f.form.CBBTheme->setCurrentIndex(1);
        f.form.FormShow();
        QCOMPARE(f.form.CBBTheme->currentIndex(), 1);
    }

    void valuesThatAreNotIntegersGiveTheDefaults()
    {
        Fixture f;
        // Words, empty values, 1e3 and 0x200: the test expects each one to count as absent.
        writeFile(f.ini(), "[Clipboard]\r\nMonitor Clipboard for URL=no\r\nClipboard capture URL and Valid List=one\r\n"
                           "[On line]\r\nValidate URL when saving=yes\r\nValidate Clipboard URL=\r\n"
                           "[Skin theme]\r\nSkin theme choice=dark\r\n"
                           "[Placement]\r\nTop=high\r\nLeft=1e3\r\nWidth=\r\nHeight=0x200\r\n");
        // Position and size are taken first, so the check shows that LoadINIFile left them as they
        // were.
        const QPoint position = f.form.pos();
        const QSize size = f.form.size();
        f.form.LoadINIFile();
        QVERIFY(f.form.CBMonClipboard->isChecked());
        QCOMPARE(f.form.DoubleClickChoice, 0);
        QVERIFY(!f.form.CBOValidateURL->isChecked());
        QVERIFY(f.form.CBValidateClipboardURL->isChecked());
        QCOMPARE(f.form.ThemeChoice, 0);
        QCOMPARE(f.form.pos(), position);
        QCOMPARE(f.form.size(), size);
    }

    void aStoredSizeBelowTheMinimumGivesTheMinimum()
    {
        Fixture f;
        writeFile(f.ini(), "[Placement]\r\nWidth=100\r\nHeight=-5\r\n");
        f.start();
        // Width 100 and height -5 both end at the minimum of 717 by 436.
        QCOMPARE(f.form.size(), QSize(717, 436));
        f.form.resize(300, 200);
        // A later resize to 300 by 200 is held at the same minimum.
        QCOMPARE(f.form.size(), QSize(717, 436));
    }

    // Nothing the controls cannot show is taken, and nothing the program would not
    // accept is written back.
    void valuesOutOfRangeReadAsDefaultsOrFitTheScreen()
    {
        Fixture f;
        writeFile(f.ini(), "[Clipboard]\r\nClipboard capture URL and Valid List=7\r\n"
                           "[Skin theme]\r\nSkin theme choice=9\r\n"
                           "[Placement]\r\nTop=0\r\nLeft=0\r\nWidth=16384\r\nHeight=16384\r\n");
        f.start();
        // Theme 9 has no entry and choice 7 has no button, so both read as 0. 16384 by 16384 is
        // expected to be larger than the screen's available area, so the window is fitted inside
        // it.
        QCOMPARE(f.form.ThemeChoice, 0);
        QCOMPARE(f.form.CBBTheme->currentIndex(), 0);
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 0);
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY(f.form.width() <= screen.width());
        QVERIFY(f.form.height() <= screen.height());
        // The save writes the fitted width and the two 0 choices, not the values that were read.
        const QStringList saved = f.saved();
        QVERIFY(saved.contains(QStringLiteral("Skin theme choice=0")));
        QVERIFY(saved.contains(QStringLiteral("Clipboard capture URL and Valid List=0")));
        QVERIFY(saved.contains(QStringLiteral("Width=%1").arg(f.form.width())));
    }

    // Started minimised and left through the tray without the window ever shown.
    void storedChoicesSurviveAStartThatNeverShowsTheWindow()
    {
        Fixture f;
        writeFile(f.ini(), "[Clipboard]\r\nClipboard capture URL and Valid List=1\r\n"
                           "[Options settings]\r\nSave options on exiting the software=1\r\n"
                           "[Skin theme]\r\nSkin theme choice=3\r\n"
                           "[Window Minimize]\r\nSystem Tray=1\r\n"
                           "[Context Menu Pop]\r\nStart application minimised=1\r\n");
        // The tray counts as present whatever the machine offers; with System Tray and Start
        // minimised set, FormCreate leaves the window hidden.
        f.form.trayAvailable = [] { return true; };
        f.form.FormCreate();
        QVERIFY(!f.form.isVisible());
        // Exit saves because Save options on exiting is 1. The file must still hold theme 3 and
        // choice 1, though FormShow never ran.
        f.form.Exit1Click();
        const QStringList saved = iniLines(f.ini());
        QVERIFY(saved.contains(QStringLiteral("Skin theme choice=3")));
        QVERIFY(saved.contains(QStringLiteral("Clipboard capture URL and Valid List=1")));
    }

    void aReadOnlyFileIsReportedAndKept()
    {
        Fixture f;
        const QByteArray before = "[Clipboard]\r\nMonitor Clipboard for URL=0\r\n";
        writeFile(f.ini(), before);
        // Read permission only, for owner, group and others.
        QVERIFY(QFile::setPermissions(f.ini(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        f.start();
        f.saved();
        // One error message; the bytes stay as they were, and reload stays enabled because the
        // file is still there.
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Error);
        QCOMPARE(f.fake.dialogs.messages.first().text, QStringLiteral("Unable to modify the preference file."));
        QFile file(f.ini());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(f.form.cyReloadOptions->isEnabled());
    }

    void aFolderThatIsGoneIsReported()
    {
        Fixture f;
        f.start();
        // Removing the services' folder removes the preferences file's folder with it.
        QVERIFY(f.fake.folder.remove());
        f.saved();
        // This is the save error, a different text from the read-only one; reload goes grey
        // because no file is left.
        QCOMPARE(f.fake.dialogs.texts(), QStringList{QStringLiteral("Unable to save the preference file.")});
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Error);
        QVERIFY(!f.form.cyReloadOptions->isEnabled());
    }

    void resetRestoresTheFactoryValuesThenSaveWritesThem()
    {
        Fixture f;
        writeFile(f.ini(), "[Clipboard]\r\nMonitor Clipboard for URL=0\r\nClipboard capture URL and Valid List=1\r\n"
                           "[On line]\r\nValidate URL when saving=1\r\nValidate checked URL list when saving=1\r\n"
                           "Delete invalid URL instead of report=1\r\nValidate Clipboard URL=0\r\n"
                           "[Options settings]\r\nSave options on exiting the software=1\r\n"
                           "[Skin theme]\r\nSkin theme choice=5\r\n[Startup]\r\nLoad default URL list=0\r\n"
                           "[Window Minimize]\r\nSystem Tray=1\r\n"
                           "[Context Menu Pop]\r\nShow captured URL in a balloon=0\r\nStart application minimised=1\r\n"
                           "Exit application to tray=1\r\n"
                           "[WB Navigation]\r\nHome page=https://example.org/\r\n"
                           "[Captured History]\r\nSave on exiting the software=1\r\nLoad at startup=1\r\n"
                           "[Navigation]\r\nBrowser in use EXE name=firefox\r\n");
        f.start();
        // Reset changes the controls only: it shows no message, and the file changes only at the
        // next save.
        f.form.cyResetOptions->click();
        QVERIFY(f.form.CBMonClipboard->isChecked());
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("Yes"));
        QVERIFY(f.form.MonClipboard->isChecked());
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 0);
        QVERIFY(!f.form.CBOValidateURL->isChecked());
        QVERIFY(!f.form.CBOValidateChecked->isChecked());
        QVERIFY(!f.form.CBDeleteInvalidURL->isChecked());
        QVERIFY(f.form.CBValidateClipboardURL->isChecked());
        QVERIFY(f.form.ValidateClipboardURL->isChecked());
        QVERIFY(!f.form.CBSave->isChecked());
        QCOMPARE(f.form.CBBTheme->currentIndex(), 0);
        QVERIFY(f.form.CBLoadDefaultList->isChecked());
        QCOMPARE(f.form.Edit1->text(), TForm1::BuiltInHomePage);
        QVERIFY(!f.form.CBSaveHistory->isChecked());
        QVERIFY(!f.form.CBLoadHistory->isChecked());
        QVERIFY(!f.form.CBMinimize->isChecked());
        QVERIFY(!f.form.StartMinimised->isChecked());
        QVERIFY(!f.form.ExitToTray->isChecked());
        QVERIFY(!f.form.ExitToTrayOption);
        // Not reset: the balloon item, the window placement, the browser choice.
        QVERIFY(!f.form.Showcapture->isChecked());
        QVERIFY(f.fake.dialogs.messages.isEmpty());

        // The saved file keeps the unreset values: the balloon still 0 as loaded and the browser
        // name firefox, while Exit to tray and theme are back to 0.
        const QStringList lines = f.saved();
        QCOMPARE(valueOf(lines, QStringLiteral("Context Menu Pop"), QStringLiteral("Exit application to tray")),
                 QStringLiteral("0"));
        QCOMPARE(valueOf(lines, QStringLiteral("Context Menu Pop"), QStringLiteral("Show captured URL in a balloon")),
                 QStringLiteral("0"));
        QCOMPARE(valueOf(lines, QStringLiteral("Skin theme"), QStringLiteral("Skin theme choice")), QStringLiteral("0"));
        QCOMPARE(valueOf(lines, QStringLiteral("Navigation"), QStringLiteral("Browser in use EXE name")),
                 QStringLiteral("firefox"));
    }

    void reloadTakesTheOptionsBackFromTheFile()
    {
        Fixture f;
        writeFile(f.ini(), "[Clipboard]\r\nMonitor Clipboard for URL=0\r\nClipboard capture URL and Valid List=1\r\n"
                           "[Skin theme]\r\nSkin theme choice=2\r\n[Captured History]\r\nLoad at startup=1\r\n");
        f.start();
        // Changes made in the window that reload must undo.
        f.form.CBMonClipboard->setChecked(true);
        f.form.RGURLListButtons->button(0)->setChecked(true);
        f.form.CBBTheme->setCurrentIndex(5);
        f.form.CBLoadHistory->setChecked(false);
        f.form.cyReloadOptions->click();
        QVERIFY(!f.form.CBMonClipboard->isChecked());
        // The status panel follows the monitor box when reload unticks it.
        QCOMPARE(f.form.SBMain->panelText(3), QStringLiteral("No"));
        QCOMPARE(f.form.RGURLListButtons->checkedId(), 1);
        QCOMPARE(f.form.CBBTheme->currentIndex(), 2);
        QVERIFY(f.form.CBLoadHistory->isChecked());

        // Deleted meanwhile: the options stay and the button goes grey.
        QVERIFY(QFile::remove(f.ini()));
        f.form.CBMonClipboard->setChecked(true);
        f.form.cyReloadOptions->click();
        QVERIFY(f.form.CBMonClipboard->isChecked());
        // A click with no file keeps the options and greys the button.
        QVERIFY(!f.form.cyReloadOptions->isEnabled());
    }
};

QUORVANE_TEST_MAIN(TestMainOptions)

} // namespace test_main_options

#include "test_main_options.moc"
