#pragma once
// What the fuzz targets share: a rule whose breach stops the run as a crash does (libFuzzer
// then keeps the input), files for the readers that take a path, and the piece lengths a
// reader of pieces is fed in.

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quorvane::fuzz {

inline void require(bool holds, const char *rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken rule: %s\n", rule);
    std::abort();
}

// Shows both sides of a difference before stopping.
template <typename T>
void requireSame(const T &first, const T &second, const char *rule)
{
    if (first == second)
        return;
    qWarning().noquote() << "first: " << first << "\nsecond:" << second;
    require(false, rule);
}

inline QByteArrayView input(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), qsizetype(size)};
}

// A file of this process's own folder, in memory where the system offers /dev/shm: the
// readers and writers take paths, and a disk would only slow the run.
inline QString scratchFile(const char *name)
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/quorvane-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/quorvane-fuzz-XXXXXX"));
    require(folder.isValid(), "a scratch folder can be made");
    return folder.filePath(QString::fromLatin1(name));
}

inline void writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes.data(), bytes.size()) == bytes.size(),
            "the scratch file is written");
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the scratch file is read");
    return file.readAll();
}

// Every byte alone, a few short pieces that cut characters in every way, and one longer
// length that the input itself gives.
inline std::vector<qsizetype> pieceLengths(QByteArrayView bytes)
{
    std::vector<qsizetype> lengths{1, 2, 3, 5};
    if (!bytes.isEmpty())
        lengths.push_back(1 + (uchar(bytes.back()) * 7 + bytes.size()) % 64);
    return lengths;
}

// Calls `take` with the pieces of `bytes` of `length` each, the last one shorter.
template <typename Take>
void inPieces(QByteArrayView bytes, qsizetype length, Take take)
{
    for (qsizetype at = 0; at < bytes.size(); at += length)
        take(bytes.sliced(at, std::min(length, bytes.size() - at)));
}

} // namespace quorvane::fuzz
