#include "platform/DesktopShortcut.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

// Escapes a string value of a desktop entry.
QString escapeValue(QString value)
{
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\n', QLatin1String("\\n"));
    value.replace(u'\r', QLatin1String("\\r"));
    value.replace(u'\t', QLatin1String("\\t"));
    return value;
}

// One quoted argument of the Exec key, before the string value escaping.
QString quoteArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // A literal percent sign would start a field code.
    quoted.replace(u'%', QLatin1String("%%"));
    return u'"' + quoted + u'"';
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool writeFile(const QString &path, const QByteArray &data) { return !writeFileAtomically(path, data); }

} // namespace

QString desktopShortcutFile(const QString &desktopFolder, const QString &program)
{
    return QDir(desktopFolder).filePath(QFileInfo(program).fileName() + QStringLiteral(".desktop"));
}

QByteArray desktopEntryText(const DesktopEntry &entry)
{
    // Line feeds only: a carriage return would become part of every value.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Version=1.0\n"
                                  "Type=Application\n");
    text += QStringLiteral("Name=") + escapeValue(entry.name) + u'\n';
    text += QStringLiteral("Comment=") + escapeValue(entry.comment) + u'\n';
    text += QStringLiteral("Exec=") + escapeValue(quoteArgument(entry.program)) + u'\n';
    text += QStringLiteral("Path=") + escapeValue(entry.workingFolder) + u'\n';
    if (!entry.iconFile.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(entry.iconFile) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

ShortcutResult createDesktopShortcut(const QString &desktopFolder, const DesktopEntry &entry)
{
    if (desktopFolder.isEmpty())
        return ShortcutResult::Failed;
    const QString link = desktopShortcutFile(desktopFolder, entry.program);
    if (exists(link))
        return ShortcutResult::Exists;
    if (!QFileInfo(desktopFolder).isDir())
        return ShortcutResult::Failed;
    // The picture is a nicety: the launcher still works without it.
    if (!entry.iconFile.isEmpty() && !entry.iconData.isEmpty() && !exists(entry.iconFile))
        writeFile(entry.iconFile, entry.iconData);
    if (!writeFile(link, desktopEntryText(entry)))
        return ShortcutResult::Failed;
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(link, QFile::permissions(link) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return ShortcutResult::Created;
}

} // namespace quorvane
