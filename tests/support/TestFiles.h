#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorvane::test {

// The bytes of a file, or "<missing>" when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes a fixture file whole: QVERIFY(writeBytes(...)). A failed check inside a helper
// would only leave the helper, and the test would go on with a missing file.
[[nodiscard]] inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    qWarning("Cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

} // namespace quorvane::test
