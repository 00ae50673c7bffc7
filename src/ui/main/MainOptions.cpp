// The preferences file of the main window: reading, writing and factory values.
#include "ui/main/Main.h"
#include "ui/browser/WebMonitor.h"

#include "core/PreferencesFile.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "ui/dialogs/SetBrowser.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace quorvane {

namespace {

const QString kClipboard = QStringLiteral("Clipboard");
const QString kMonitorClipboard = QStringLiteral("Monitor Clipboard for URL");
const QString kDoubleClickChoice = QStringLiteral("Clipboard capture URL and Valid List");
const QString kOnLine = QStringLiteral("On line");
const QString kValidateWhenSaving = QStringLiteral("Validate URL when saving");
const QString kValidateCheckedWhenSaving = QStringLiteral("Validate checked URL list when saving");
const QString kDeleteInvalid = QStringLiteral("Delete invalid URL instead of report");
const QString kValidateClipboard = QStringLiteral("Validate Clipboard URL");
const QString kOptionsSettings = QStringLiteral("Options settings");
const QString kSaveOptionsOnExit = QStringLiteral("Save options on exiting the software");
const QString kSkinTheme = QStringLiteral("Skin theme");
const QString kThemeChoice = QStringLiteral("Skin theme choice");
const QString kStartup = QStringLiteral("Startup");
const QString kLoadDefaultList = QStringLiteral("Load default URL list");
const QString kPlacement = QStringLiteral("Placement");
const QString kBrowserPlacement = QStringLiteral("WB Placement");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kWindowMinimize = QStringLiteral("Window Minimize");
const QString kSystemTray = QStringLiteral("System Tray");
const QString kContextMenuPop = QStringLiteral("Context Menu Pop");
const QString kShowBalloon = QStringLiteral("Show captured URL in a balloon");
const QString kStartMinimised = QStringLiteral("Start application minimised");
const QString kExitToTray = QStringLiteral("Exit application to tray");
const QString kBrowserNavigation = QStringLiteral("WB Navigation");
const QString kHomePage = QStringLiteral("Home page");
const QString kCapturedHistory = QStringLiteral("Captured History");
const QString kSaveHistoryOnExit = QStringLiteral("Save on exiting the software");
const QString kLoadHistoryAtStart = QStringLiteral("Load at startup");

// The integrated browser window's design size, its frame included, centred on the desktop.
constexpr int kBrowserWidth = 800;
constexpr int kBrowserHeight = 594;

QRect browserDesignBounds()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {desktop.x() + (desktop.width() - kBrowserWidth) / 2, desktop.y() + (desktop.height() - kBrowserHeight) / 2,
            kBrowserWidth, kBrowserHeight};
}

} // namespace

void TForm1::connectOptions()
{
    connect(cySaveOptions, &QToolButton::clicked, this, &TForm1::cySaveOptionsClick);
    connect(cyReloadOptions, &QToolButton::clicked, this, &TForm1::cyReloadOptionsClick);
    connect(cyResetOptions, &QToolButton::clicked, this, &TForm1::cyResetOptionsClick);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

void TForm1::LoadINIFile()
{
    PreferencesFile ini(m_services.paths.preferencesFile());
    ini.load();

    // Each box's click handler runs when its state changes, so the status bar, the tray
    // items and the hints follow.
    CBMonClipboard->setChecked(ini.readBool(kClipboard, kMonitorClipboard, true));
    MonClipboard->setChecked(CBMonClipboard->isChecked());
    // A value the controls cannot show reads as the default.
    DoubleClickChoice = ini.readInt(kClipboard, kDoubleClickChoice, 0);
    if (!RGURLListButtons->button(DoubleClickChoice))
        DoubleClickChoice = 0;

    CBOValidateURL->setChecked(ini.readBool(kOnLine, kValidateWhenSaving, false));
    CBOValidateChecked->setChecked(ini.readBool(kOnLine, kValidateCheckedWhenSaving, false));
    CBDeleteInvalidURL->setChecked(ini.readBool(kOnLine, kDeleteInvalid, false));
    CBValidateClipboardURL->setChecked(ini.readBool(kOnLine, kValidateClipboard, true));
    ValidateClipboardURL->setChecked(CBValidateClipboardURL->isChecked());

    Showcapture->setChecked(ini.readBool(kContextMenuPop, kShowBalloon, true));
    CBSave->setChecked(ini.readBool(kOptionsSettings, kSaveOptionsOnExit, false));
    ThemeChoice = ini.readInt(kSkinTheme, kThemeChoice, 0);
    if (ThemeChoice < 0 || ThemeChoice >= CBBTheme->count())
        ThemeChoice = 0;
    CBLoadDefaultList->setChecked(ini.readBool(kStartup, kLoadDefaultList, true));

    applyPlacement(ini.readInt(kPlacement, kTop, pos().y()), ini.readInt(kPlacement, kLeft, pos().x()),
                   ini.readInt(kPlacement, kWidth, width()), ini.readInt(kPlacement, kHeight, height()));

    Edit1->setText(ini.readString(kBrowserNavigation, kHomePage, BuiltInHomePage));
    CBSaveHistory->setChecked(ini.readBool(kCapturedHistory, kSaveHistoryOnExit, false));
    CBLoadHistory->setChecked(ini.readBool(kCapturedHistory, kLoadHistoryAtStart, false));
    CBMinimize->setChecked(ini.readBool(kWindowMinimize, kSystemTray, false));

    StartMinimised->setChecked(ini.readBool(kContextMenuPop, kStartMinimised, false));
    ExitToTray->setChecked(ini.readBool(kContextMenuPop, kExitToTray, false));
    ExitToTrayOption = ExitToTray->isChecked();

    cyReloadOptions->setEnabled(QFileInfo::exists(ini.path()));
}

void TForm1::applyPlacement(int top, int left, int width, int height)
{
    const QPoint previous = pos();
    move(pos().x(), top);
    move(left, pos().y());
    // Below the minimum size the window keeps its minimum; beyond the screen it fits it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(16384, 16384);
    resize(std::max(minimumWidth(), std::min(width, room.width())), height);
    resize(this->width(), std::max(minimumHeight(), std::min(height, room.height())));
    // A window stored on a screen that is gone would be out of reach.
    const auto screens = QGuiApplication::screens();
    const bool reachable = screens.isEmpty()
        || std::any_of(screens.begin(), screens.end(),
                       [this](const QScreen *screen) { return screen->availableGeometry().intersects(frameGeometry()); });
    if (!reachable)
        move(previous);
}

bool TForm1::writePreferences()
{
    PreferencesFile ini(m_services.paths.preferencesFile());
    // What else the file holds (other windows' sections, a user's own) is kept.
    ini.load();

    ini.writeBool(kClipboard, kMonitorClipboard, CBMonClipboard->isChecked());
    ini.writeInt(kClipboard, kDoubleClickChoice, std::max(0, RGURLListButtons->checkedId()));
    ini.writeBool(kOnLine, kValidateWhenSaving, CBOValidateURL->isChecked());
    ini.writeBool(kOnLine, kValidateCheckedWhenSaving, CBOValidateChecked->isChecked());
    ini.writeBool(kOnLine, kDeleteInvalid, CBDeleteInvalidURL->isChecked());
    ini.writeBool(kOnLine, kValidateClipboard, CBValidateClipboardURL->isChecked());
    ini.writeBool(kOptionsSettings, kSaveOptionsOnExit, CBSave->isChecked());
    ini.writeInt(kSkinTheme, kThemeChoice, std::max(0, CBBTheme->currentIndex()));
    ini.writeBool(kStartup, kLoadDefaultList, CBLoadDefaultList->isChecked());
    ini.writeInt(kPlacement, kTop, pos().y());
    ini.writeInt(kPlacement, kLeft, pos().x());
    ini.writeInt(kPlacement, kWidth, width());
    ini.writeInt(kPlacement, kHeight, height());
    ini.writeBool(kWindowMinimize, kSystemTray, CBMinimize->isChecked());
    ini.writeBool(kContextMenuPop, kShowBalloon, Showcapture->isChecked());
    ini.writeBool(kContextMenuPop, kStartMinimised, StartMinimised->isChecked());
    ini.writeBool(kContextMenuPop, kExitToTray, ExitToTrayOption);

    // The integrated browser holds what it read from this file, the table's defaults where
    // it has nothing; until it exists, that is written. Of the browser windows, the first
    // one's placement is kept.
    const QRect browser = FormNav ? QRect(FormNav->pos(), FormNav->outerSize()) : browserDesignBounds();
    auto browserValue = [&](const QString &key, int value) {
        return FormNav ? value : ini.readInt(kBrowserPlacement, key, value);
    };
    ini.writeInt(kBrowserPlacement, kTop, browserValue(kTop, browser.y()));
    ini.writeInt(kBrowserPlacement, kLeft, browserValue(kLeft, browser.x()));
    ini.writeInt(kBrowserPlacement, kWidth, browserValue(kWidth, browser.width()));
    ini.writeInt(kBrowserPlacement, kHeight, browserValue(kHeight, browser.height()));

    ini.writeString(kBrowserNavigation, kHomePage, Edit1->text());
    ini.writeBool(kCapturedHistory, kSaveHistoryOnExit, CBSaveHistory->isChecked());
    ini.writeBool(kCapturedHistory, kLoadHistoryAtStart, CBLoadHistory->isChecked());

    // The browser choice window holds the choice; without it the file keeps what it has.
    (Form3 ? Form3->navigationPreferences() : NavigationPreferences::read(ini)).write(ini);

    return ini.save();
}

void TForm1::cySaveOptionsClick()
{
    const bool written = writePreferences();
    const bool exists = QFileInfo::exists(m_services.paths.preferencesFile());
    if (!exists)
        m_services.dialogs.message(MessageKind::Error, QStringLiteral("Unable to save the preference file."),
                                   MessageButtons::OK);
    else if (!written)
        m_services.dialogs.message(MessageKind::Error, QStringLiteral("Unable to modify the preference file."),
                                   MessageButtons::OK);
    else
        m_services.dialogs.message(MessageKind::Information, QStringLiteral("Preferences are saved."),
                                   MessageButtons::OK);
    const bool saved = QFileInfo::exists(m_services.paths.preferencesFile());
    cyReloadOptions->setEnabled(saved);
    if (Form3)
        Form3->cyReloadOptions->setEnabled(saved);
}

void TForm1::cyReloadOptionsClick()
{
    // A file deleted since the button was enabled leaves the options as they are.
    if (!QFileInfo::exists(m_services.paths.preferencesFile())) {
        cyReloadOptions->setEnabled(false);
        return;
    }
    LoadINIFile();
    showStoredChoices();
    Button1Click();
}

void TForm1::cyResetOptionsClick()
{
    CBMonClipboard->setChecked(true);
    RGURLListButtons->button(0)->setChecked(true);
    CBOValidateURL->setChecked(false);
    CBOValidateChecked->setChecked(false);
    CBDeleteInvalidURL->setChecked(false);
    CBValidateClipboardURL->setChecked(true);
    CBSave->setChecked(false);
    CBBTheme->setCurrentIndex(0);
    ThemeChoice = 0;
    Button1Click();
    CBLoadDefaultList->setChecked(true);
    Edit1->setText(BuiltInHomePage);
    CBSaveHistory->setChecked(false);
    CBLoadHistory->setChecked(false);
    CBMinimize->setChecked(false);
    StartMinimised->setChecked(false);
    ExitToTray->setChecked(false);
    ExitToTrayOption = false;
}

} // namespace quorvane
