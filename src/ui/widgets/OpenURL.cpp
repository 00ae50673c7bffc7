/*
 * OpenURL runs the checks in order. refuseUnlessOpenable rejects text that is neither a mail nor a
 * web address, and proceedIfOffline asks before going on without a connection. Mail, or a browser
 * choice whose RelTest is unset, goes to openWithDefaultHandler; otherwise the chosen browser
 * program is started with the URL. When the program file is gone, the user is asked whether to use
 * the default handler instead, and the message names the missing folder or file.
 */
#include "ui/widgets/OpenURL.h"

#include "core/Connectivity.h"
#include "core/WebAddress.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quorvane {

namespace {

bool askDefaultInstead(Services &services, const QString &missing, const QString &what)
{
    // The missing folder or file name stands on its own line ahead of the question.
    const QString text = missing + QStringLiteral("\r\nThis ") + what
        + QStringLiteral(" does not exist anymore. Do you want to launch the URL with your "
                         "default system browser?");
    return services.dialogs.message(MessageKind::Information, text, MessageButtons::YesNo)
        == Answer::Yes;
}

} // namespace

bool proceedIfOffline(Services &services)
{
    // Only when not connected is the question asked; a Yes answer also lets the caller go on.
    return services.connectivity.isInternetConnected()
        || services.dialogs.message(MessageKind::Warning, QStringLiteral("Internet is not connected. Proceed anyway?"),
                                    MessageButtons::YesNo)
        == Answer::Yes;
}

bool refuseUnlessOpenable(Services &services, const QString &url)
{
    // False means the text can be opened and the caller goes on.
    if (isMailAddress(url) || !webAddress(url).isEmpty())
        return false;
    services.dialogs.message(MessageKind::Warning, notAWebAddress(url), MessageButtons::OK);
    return true;
}

void openWithDefaultHandler(Services &services, const QString &url)
{
    if (isMailAddress(url)) {
        // A mail address is trimmed and parsed tolerantly. A web address comes already built by
        // webAddress.
        services.launcher.openWithDefault(QUrl(url.trimmed(), QUrl::TolerantMode));
        return;
    }
    const QUrl address = webAddress(url);
    if (!address.isEmpty())
        services.launcher.openWithDefault(address);
}

void OpenURL(Services &services, const QString &url)
{
    if (refuseUnlessOpenable(services, url) || !proceedIfOffline(services))
        return;
    const BrowserChoice &choice = services.browserChoice;
    // Mail goes to the mail program, whatever browser was chosen.
    if (!choice.RelTest || isMailAddress(url)) {
        openWithDefaultHandler(services, url);
        return;
    }
    const QFileInfo program(choice.browserPath);
    if (program.isFile()) {
        // The browser gets the URL text as given, not the address built by webAddress.
        services.launcher.startProgram(program.absoluteFilePath(), url);
        return;
    }
    // The folder is named with native separators and a trailing separator. When the folder is
    // missing, the message says the path does not exist. When only the file is missing, it names
    // the file and says the browser does not exist.
    const QString folder = QDir::toNativeSeparators(program.absolutePath()) + QDir::separator();
    const bool folderGone = !QFileInfo(program.absolutePath()).isDir();
    if (folderGone ? askDefaultInstead(services, folder, QStringLiteral("path"))
                   : askDefaultInstead(services, program.fileName(), QStringLiteral("browser")))
        openWithDefaultHandler(services, url);
}

} // namespace quorvane
