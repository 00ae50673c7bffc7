// The program's entry: the application, its services and its windows.
#include "CommandLine.h"

#include "platform/AppPaths.h"
#include "platform/ClipboardWatcher.h"
#include "platform/Launcher.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"
#include "platform/SuddenExit.h"
#include "platform/linux/LinuxConnectivity.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/ClipboardChoice.h"
#include "platform/linux/QtDialogs.h"
#include "platform/linux/QtLauncher.h"
#include "platform/linux/TerminationSignal.h"
#include "ui/dialogs/About.h"
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/ErrorReport.h"
#include "ui/dialogs/FixedDriveInfo.h"
#include "ui/main/Main.h"
#include "ui/dialogs/SetBrowser.h"
#include "ui/widgets/Themes.h"
#include "ui/report/ValidateURLResult.h"
#include "ui/browser/WebMonitor.h"
#include "ui/dialogs/WebUpdate.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>
#include <QTimer>

#include <vector>

namespace {

const QString kClipboardWhileActive = QStringLiteral(
    "This desktop lets programs see the clipboard only while they are active: Quorvane captures "
    "the addresses you copy only while one of its windows is active.");

} // namespace

int main(int argc, char *argv[])
{
    if (const auto answered = quorvane::answerCommandLine(argc, argv))
        return *answered;
    // Chosen before Qt starts: the desktop may have Qt start on X11 to see copies.
    const quorvane::Desktop desktop = quorvane::findDesktop(argc, argv);
    std::vector<char *> arguments(argv, argv + argc);
    QByteArray platformOption = "-platform";
    QByteArray platform = quorvane::qtPlatformFor(desktop);
    if (!platform.isEmpty()) {
        // An argument rather than the environment, which the programs started to open
        // URLs would inherit.
        arguments.push_back(platformOption.data());
        arguments.push_back(platform.data());
    }
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    quorvane::ReportingApplication app(argumentCount, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    // The program ends when its main window closes, not when the last window does: the
    // main window may be hidden in the tray while another window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    using namespace quorvane;
    // "Antartica" until the preferences say otherwise.
    applyTheme(0);
    // Installed first, so that a request to end during start-up is not lost.
    TerminationSignal termination;
    const AppPaths paths = AppPaths::forRunningProgram();
    QtDialogs dialogs;
    app.setDialogs(&dialogs);
    // One copy per program folder: a later start shows the running copy and ends.
    SingleInstance instance(paths.lockFile());
    switch (instance.claim()) {
    case SingleInstance::Outcome::Run:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        dialogs.message(MessageKind::Error,
                        QStringLiteral("Quorvane already runs from this folder but does not answer:\r\n")
                            + QDir::toNativeSeparators(paths.programFolder()),
                        MessageButtons::OK);
        return 1;
    }
    LinuxConnectivity connectivity;
    const ClipboardAccess clipboardAccess = clipboardAccessFor(desktop, QGuiApplication::platformName());
    const std::unique_ptr<ClipboardWatcher> clipboard = makeClipboardWatcher(clipboardAccess);
    QtLauncher launcher;
    BrowserChoice browserChoice;
    Services services{dialogs, connectivity, *clipboard, paths, launcher, browserChoice};
    LinuxSystemInfo systemInfo;

    // The windows in their order; each one's creation handler runs as it is created.
    TForm1 mainWindow(services);
    QObject::connect(&mainWindow, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainWindow, &TForm1::RestoreQuorvane1Click);

    // The session or the terminal is ending: whatever box is open closes, and the main
    // window closes, saving what the options ask for; once the windows exist, should
    // the request come while they are being created.
    bool windowsCreated = false;
    bool endRequested = false;
    const auto endSession = [&] {
        dialogs.endSession();
        if (windowsCreated)
            mainWindow.endSession();
        else
            endRequested = true;
    };
    QObject::connect(&termination, &TerminationSignal::received, &mainWindow, endSession);
    // The desktop's session manager ending the session is the same.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, endSession);

    mainWindow.FormCreate();
    TForm2 form2(services, mainWindow);
    mainWindow.Form2 = &form2;
    TAboutBox aboutBox(services, systemInfo);
    mainWindow.AboutBox = &aboutBox;
    LinuxDrives drives;
    TForm3 form3(services, drives, &mainWindow);
    mainWindow.Form3 = &form3;
    TForm4 form4;
    form3.Form4 = &form4;
    TFormNav formNav(services, mainWindow);
    mainWindow.FormNav = &formNav;
    TForm5 form5(services, mainWindow);
    mainWindow.Form5 = &form5;
    TForm6 form6(services, systemInfo);
    mainWindow.Form6 = &form6;
    aboutBox.Form6 = &form6;
    windowsCreated = true;
    // Should the display go away, the window system's library ends the program at once.
    const SaveOnSuddenExit suddenEnd([&mainWindow] { mainWindow.saveOnSuddenEnd(); });
    if (endRequested)
        mainWindow.endSession();
    // Started minimised, the window is already shown, or hidden in the tray.
    else if (!mainWindow.isVisible() && !mainWindow.TrayIcon1->isVisible())
        mainWindow.show();
    if (clipboardAccess == ClipboardAccess::WhileActive && !endRequested) {
        QTimer::singleShot(0, &mainWindow, [&dialogs] {
            dialogs.message(MessageKind::Information, kClipboardWhileActive, MessageButtons::OK);
        });
    }
    return app.exec();
}
