// The main window's tray icon and menu, minimising and restoring, themes, the desktop
// shortcut and the buttons that show other windows.
#include "ui/main/Main.h"
#include "ui/browser/WebMonitor.h"

#include "platform/AppPaths.h"
#include "platform/DesktopShortcut.h"
#include "platform/Dialogs.h"
#include "ui/dialogs/About.h"
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/ShowWindow.h"
#include "ui/widgets/Themes.h"
#include "ui/dialogs/WebUpdate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

namespace {

const QString kRestoreTitle = QStringLiteral("Restoring Quorvane window");
const QString kRestoreText =
    QStringLiteral("Double click the system tray icon to restore the Quorvane window. Right click for context menu");

} // namespace

void TForm1::connectTray()
{
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayIcon1DblClick();
    });
    connect(RestoreQuorvane1, &QAction::triggered, this, &TForm1::RestoreQuorvane1Click);
    connect(Capturehistory1, &QAction::triggered, this, &TForm1::Capturehistory1Click);
    connect(ExitToTray, &QAction::triggered, this, &TForm1::ExitToTrayClick);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    // The menu's shortcuts also work while the main window has the focus.
    addActions({RestoreQuorvane1, MonClipboard, ValidateClipboardURL, Showcapture, Capturehistory1,
                Alldriveinformation1});

    connect(CBBTheme, &QComboBox::currentIndexChanged, this, &TForm1::CBBThemeChange);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(cyAdvSpeedButton4, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton4Click);
    connect(cyShowCaptureHistory, &QToolButton::clicked, this, &TForm1::cyShowCaptureHistoryClick);
    connect(cyAdvSpeedButton6, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton6Click);
    connect(cyAdvSpeedButton8, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton8Click);
    connect(cyDownloadUpdate, &QToolButton::clicked, this, &TForm1::cyDownloadUpdateClick);
    // Showcapture and StartMinimised only invert their check marks, which capture and
    // start-up read.
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isVisible() || !isMinimized())
        return;
    // Hiding from inside the state change confuses some window managers.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isMinimized())
                ApplicationEvents1Minimize();
        },
        Qt::QueuedConnection);
}

void TForm1::ApplicationEvents1Minimize()
{
    if (CBMinimize->isChecked() && trayAvailable()) {
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
        TrayIcon1->show();
        showBalloonAtIcon();
        return;
    }
    // The task bar button stays; the window is already minimised there.
    TrayIcon1->hide();
}

void TForm1::showBalloonAtIcon()
{
    // A balloon asked for before the tray has placed a new icon appears in a corner of
    // the screen: it waits for the icon's place, a short while at most.
    constexpr int kChecks = 40;
    if (!m_balloonWait) {
        m_balloonWait = new QTimer(this);
        m_balloonWait->setInterval(50);
        connect(m_balloonWait, &QTimer::timeout, this, [this] {
            if (!TrayIcon1->isVisible()) {
                m_balloonWait->stop();
            } else if (!trayIconGeometry().isEmpty() || ++m_balloonChecks >= kChecks) {
                m_balloonWait->stop();
                showBalloon(kRestoreTitle, kRestoreText);
            }
        });
    }
    m_balloonChecks = 0;
    if (!trayIconGeometry().isEmpty()) {
        m_balloonWait->stop();
        showBalloon(kRestoreTitle, kRestoreText);
    } else {
        m_balloonWait->start();
    }
}

void TForm1::minimiseApplication()
{
    if (isVisible()) {
        showMinimized(); // changeEvent takes it on
        return;
    }
    if (CBMinimize->isChecked() && trayAvailable())
        ApplicationEvents1Minimize();
    else
        showMinimized();
}

void TForm1::TrayIcon1DblClick()
{
    TrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
}

void TForm1::RestoreQuorvane1Click() { TrayIcon1DblClick(); }

void TForm1::Capturehistory1Click()
{
    if (Form5)
        showWindow(Form5);
}

void TForm1::ExitToTrayClick() { ExitToTrayOption = ExitToTray->isChecked(); }

void TForm1::Exit1Click()
{
    // Unticking lets the close go through; the preference keeps what the user chose.
    if (ExitToTray->isChecked()) {
        ExitToTray->setChecked(false);
        ExitToTrayOption = true;
    } else {
        ExitToTrayOption = false;
    }
    // A window hidden in the tray is not the last visible window, so closing it alone
    // would leave the program running with no way back.
    m_closingFromTray = true;
    const bool closed = close();
    m_closingFromTray = false;
    if (closed) {
        TrayIcon1->hide();
        QCoreApplication::quit();
    }
}

void TForm1::CBBThemeChange()
{
    if (RestoringOptions)
        return;
    applyTheme(CBBTheme->currentIndex());
    update();
}

void TForm1::Button1Click() { applyTheme(ThemeChoice); }

void TForm1::cyAdvSpeedButton4Click()
{
    const QString program = m_services.paths.programFile();
    DesktopEntry entry;
    entry.name = QStringLiteral("Quorvane");
    entry.comment = QStringLiteral("Description ...");
    entry.program = program;
    entry.workingFolder = QFileInfo(program).absolutePath();
    entry.iconFile = m_services.paths.iconFile();
    QFile icon(QStringLiteral(":/icons/app.svg"));
    if (icon.open(QIODevice::ReadOnly))
        entry.iconData = icon.readAll();
    if (createDesktopShortcut(m_services.paths.desktopFolder(), entry) == ShortcutResult::Created)
        m_services.dialogs.message(MessageKind::Information, QStringLiteral("Link has been created ..."),
                                   MessageButtons::OK);
}

void TForm1::cyShowCaptureHistoryClick() { Capturehistory1Click(); }

void TForm1::cyAdvSpeedButton6Click()
{
    if (!FormNav)
        return;
    FormNav->show();
    FormNav->raise();
    FormNav->activateWindow();
}

void TForm1::cyAdvSpeedButton8Click()
{
    if (AboutBox)
        showWindow(AboutBox);
}

void TForm1::cyDownloadUpdateClick()
{
    if (Form6)
        showWindow(Form6);
}

} // namespace quorvane
