#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// What a desktop launcher starts and how it looks.
struct DesktopEntry {
    QString name;
    QString comment;
    QString program;       // full path of the program file
    QString workingFolder; // folder the program starts in
    QString iconFile;      // written from iconData when it does not exist yet
    QByteArray iconData;
};

enum class ShortcutResult { Created, Exists, Failed };

// The launcher file of a program in a desktop folder: the program file's name followed
// by ".desktop" ("quorvane" gets "quorvane.desktop").
QString desktopShortcutFile(const QString &desktopFolder, const QString &program);

// The freedesktop desktop entry text for `entry` (UTF-8, LF line ends).
QByteArray desktopEntryText(const DesktopEntry &entry);

// Writes the launcher into `desktopFolder` unless one is already there. Missing folders
// are not created: a desktop that does not exist is a failure.
ShortcutResult createDesktopShortcut(const QString &desktopFolder, const DesktopEntry &entry);

} // namespace quorvane
