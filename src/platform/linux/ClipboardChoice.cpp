/*
 * Decides, before Qt starts, how the program will see clipboard copies. findDesktop reads the
 * environment and the arguments, and qtPlatformFor may turn that into a forced xcb platform. Once
 * Qt runs, clipboardAccessFor and makeClipboardWatcher pick the watcher for the platform it
 * actually got.
 */
#include "platform/linux/ClipboardChoice.h"

#include "platform/linux/QtClipboardWatcher.h"
#include "platform/linux/WaylandClipboardWatcher.h"

#include <cstring>

namespace quorvane {

Desktop findDesktop(int argc, char **argv)
{
    Desktop desktop;
    const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (waylandSession) {
        desktop.wayland = true;
        desktop.dataControl = WaylandClipboardWatcher::available();
    }
    desktop.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    desktop.platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            desktop.platformChosen = true;
    }
    return desktop;
}

QByteArray qtPlatformFor(const Desktop &desktop)
{
    // Forces xcb only when Wayland lacks data-control, an X display exists and the user made no
    // choice of their own. For example, WAYLAND_DISPLAY and DISPLAY set without data-control gives
    // "xcb".
    if (desktop.wayland && !desktop.dataControl && desktop.x11 && !desktop.platformChosen)
        return QByteArrayLiteral("xcb");
    return {};
}

ClipboardAccess clipboardAccessFor(const Desktop &desktop, const QString &qtPlatform)
{
    if (desktop.wayland && desktop.dataControl)
        return ClipboardAccess::DataControl;
    if (qtPlatform == u"xcb")
        return ClipboardAccess::X11;
    return ClipboardAccess::WhileActive;
}

std::unique_ptr<ClipboardWatcher> makeClipboardWatcher(ClipboardAccess access)
{
    if (access == ClipboardAccess::DataControl)
        return std::make_unique<WaylandClipboardWatcher>();
    // X11 and WhileActive both use the Qt watcher; they differ only in the platform Qt was started
    // on.
    return std::make_unique<QtClipboardWatcher>();
}

} // namespace quorvane
