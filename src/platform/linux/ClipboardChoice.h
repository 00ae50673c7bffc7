#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace quorvane {

class ClipboardWatcher;

// How the program learns of copies on this desktop.
enum class ClipboardAccess {
    // The Wayland compositor tells of every copy (data-control).
    DataControl,
    // The X server tells of every copy that reaches the X clipboard (XFixes).
    X11,
    // Qt's clipboard alone, which on Wayland sees copies only while a window of the
    // program is active.
    WhileActive,
};

// What the program finds on the desktop before Qt starts.
struct Desktop {
    // A Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE).
    bool wayland = false;
    // Its compositor offers data-control.
    bool dataControl = false;
    // An X display is named (DISPLAY).
    bool x11 = false;
    // The user chose Qt's platform (QT_QPA_PLATFORM or -platform).
    bool platformChosen = false;
};

Desktop findDesktop(int argc, char **argv);

// The platform Qt is to start on; empty for Qt's own choice. On a Wayland desktop
// without data-control, X11 sees every copy that reaches the X clipboard, Wayland only
// those made while the program is active.
QByteArray qtPlatformFor(const Desktop &desktop);

// The watcher for the desktop, once Qt runs on `qtPlatform`.
ClipboardAccess clipboardAccessFor(const Desktop &desktop, const QString &qtPlatform);

std::unique_ptr<ClipboardWatcher> makeClipboardWatcher(ClipboardAccess access);

} // namespace quorvane
