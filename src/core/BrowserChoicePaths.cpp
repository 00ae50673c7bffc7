/*
 * Turns a program file's folder into a path relative to its volume root, and joins such relative
 * parts back onto a root. Both functions clean the root the same way, so a folder computed on one
 * root lines up with the path rebuilt on another.
 */
#include "core/BrowserChoicePaths.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

// "/" stays "/"; any other root loses a trailing "/"; no root at all counts as "/".
QString cleanRoot(const QString &volumeRoot)
{
    return QDir::cleanPath(volumeRoot.isEmpty() ? QStringLiteral("/") : volumeRoot);
}

} // namespace

QString relativeBrowserFolder(const QString &programFile, const QString &volumeRoot)
{
    const QString folder = QDir::cleanPath(QFileInfo(programFile).absolutePath());
    QString root = cleanRoot(volumeRoot);
    // A root that does not hold the folder falls back to "/": root "/media/a" with folder
    // "/home/x" gives "home/x/".
    if (root != u'/' && folder != root && !folder.startsWith(root + u'/'))
        root = QStringLiteral("/");
    if (folder == root)
        return {};
    // Skips the root and its slash: root "/media/a" (8 chars) and folder "/media/a/bin" give
    // mid(9), "bin".
    const QString below = folder.mid(root == u'/' ? 1 : root.size() + 1);
    return below + u'/';
}

QString rerootedBrowserPath(const QString &volumeRoot, const QString &relPath, const QString &relBrowser)
{
    const QString root = cleanRoot(volumeRoot);
    return (root == u'/' ? root : root + u'/') + relPath + relBrowser;
}

} // namespace quorvane
