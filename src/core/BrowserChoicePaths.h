#pragma once

#include <QString>

namespace quorvane {

// The chosen browser is stored relative to the root of the volume that holds it and
// read back on the root of the volume that holds the program, so that a program and a
// browser carried together on a stick keep working wherever the stick is mounted.

// The folder of `programFile` below `volumeRoot`, ending in "/"; empty for a program in
// the root itself. A file outside the root (no volume found) counts from "/".
QString relativeBrowserFolder(const QString &programFile, const QString &volumeRoot);

// `relPath` and `relBrowser` below `volumeRoot`, with one "/" after the root.
QString rerootedBrowserPath(const QString &volumeRoot, const QString &relPath, const QString &relBrowser);

} // namespace quorvane
