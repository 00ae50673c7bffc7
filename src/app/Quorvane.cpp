// The program's entry: the application, its services and its windows.
#include "platform/AppPaths.h"
#include "platform/Services.h"
#include "platform/linux/LinuxConnectivity.h"
#include "platform/linux/QtClipboardWatcher.h"
#include "platform/linux/QtDialogs.h"
#include "ui/CaptureHistory.h"
#include "ui/Main.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    using namespace quorvane;
    // "Antartica" until the preferences say otherwise.
    applyTheme(0);
    const AppPaths paths = AppPaths::forRunningProgram();
    QtDialogs dialogs;
    LinuxConnectivity connectivity;
    QtClipboardWatcher clipboard;
    Services services{dialogs, connectivity, clipboard, paths};

    TForm1 mainWindow(services);
    mainWindow.FormCreate();
    TForm5 form5(services, mainWindow);
    mainWindow.Form5 = &form5;
    // Unless it started minimised, to the task bar or to the tray.
    if (!mainWindow.isVisible() && !mainWindow.TrayIcon1->isVisible())
        mainWindow.show();
    return app.exec();
}
