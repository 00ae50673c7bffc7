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

// The integrated browser window's design size, centred on the desktop.
constexpr int kBrowserWidth = 784;
constexpr int kBrowserHeight = 555;

WindowPlacement browserDesignBounds()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {desktop.y() + (desktop.height() - kBrowserHeight) / 2, desktop.x() + (desktop.width() - kBrowserWidth) / 2,
            kBrowserWidth, kBrowserHeight};
}

WindowPlacement placementOf(const QWidget &window)
{
    return {window.y(), window.x(), window.width(), window.height()};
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
    // The browser window reads its own placement.
    const MainPreferences stored = MainPreferences::read(ini, placementOf(*this), {});
    showPreferences(stored);
    applyPlacement(stored.placement);
    cyReloadOptions->setEnabled(QFileInfo::exists(ini.path()));
}

void TForm1::showPreferences(const MainPreferences &options)
{
    const MainPreferences factory;
    // Each box's click handler runs when its state changes, so the status bar, the tray
    // items and the hints follow.
    CBMonClipboard->setChecked(options.monitorClipboard);
    MonClipboard->setChecked(CBMonClipboard->isChecked());
    // A value the controls cannot show reads as the factory one.
    DoubleClickChoice =
        RGURLListButtons->button(options.doubleClickChoice) ? options.doubleClickChoice : factory.doubleClickChoice;

    CBOValidateURL->setChecked(options.validateWhenSaving);
    CBOValidateChecked->setChecked(options.validateCheckedWhenSaving);
    CBDeleteInvalidURL->setChecked(options.deleteInvalid);
    CBValidateClipboardURL->setChecked(options.validateClipboard);
    ValidateClipboardURL->setChecked(CBValidateClipboardURL->isChecked());

    Showcapture->setChecked(options.showBalloon);
    CBSave->setChecked(options.saveOptionsOnExit);
    ThemeChoice = options.themeChoice >= 0 && options.themeChoice < CBBTheme->count() ? options.themeChoice
                                                                                       : factory.themeChoice;
    CBLoadDefaultList->setChecked(options.loadDefaultList);

    Edit1->setText(options.homePage);
    CBSaveHistory->setChecked(options.saveHistoryOnExit);
    CBLoadHistory->setChecked(options.loadHistoryAtStart);
    CBMinimize->setChecked(options.minimiseToTray);

    StartMinimised->setChecked(options.startMinimised);
    ExitToTray->setChecked(options.exitToTray);
    ExitToTrayOption = ExitToTray->isChecked();
}

void TForm1::applyPlacement(const WindowPlacement &placement)
{
    const QPoint previous = pos();
    move(pos().x(), placement.top);
    move(placement.left, pos().y());
    // Below the minimum size the window keeps its minimum; beyond the screen it fits it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(16384, 16384);
    resize(std::max(minimumWidth(), std::min(placement.width, room.width())), placement.height);
    resize(width(), std::max(minimumHeight(), std::min(placement.height, room.height())));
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

    MainPreferences options;
    options.monitorClipboard = CBMonClipboard->isChecked();
    options.doubleClickChoice = std::max(0, RGURLListButtons->checkedId());
    options.validateWhenSaving = CBOValidateURL->isChecked();
    options.validateCheckedWhenSaving = CBOValidateChecked->isChecked();
    options.deleteInvalid = CBDeleteInvalidURL->isChecked();
    options.validateClipboard = CBValidateClipboardURL->isChecked();
    options.saveOptionsOnExit = CBSave->isChecked();
    options.themeChoice = std::max(0, CBBTheme->currentIndex());
    options.loadDefaultList = CBLoadDefaultList->isChecked();
    options.placement = placementOf(*this);
    options.minimiseToTray = CBMinimize->isChecked();
    options.showBalloon = Showcapture->isChecked();
    options.startMinimised = StartMinimised->isChecked();
    options.exitToTray = ExitToTrayOption;
    // The integrated browser holds what it read from this file, the table's defaults where
    // it has nothing; until it exists, that is written. Of the browser windows, the first
    // one's placement is kept.
    options.browserPlacement =
        FormNav ? placementOf(*FormNav) : MainPreferences::readBrowserPlacement(ini, browserDesignBounds());
    options.homePage = Edit1->text();
    options.saveHistoryOnExit = CBSaveHistory->isChecked();
    options.loadHistoryAtStart = CBLoadHistory->isChecked();
    options.write(ini);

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
    // The balloon item, the window placements and the browser choice are not reset.
    MainPreferences factory;
    factory.showBalloon = Showcapture->isChecked();
    showPreferences(factory);
    showStoredChoices();
    Button1Click();
}

} // namespace quorvane
