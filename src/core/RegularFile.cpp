#include "core/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;
// A small file is read with a piece of its own size: no megabyte for a few lines.
constexpr qsizetype kSmallestPiece = 64 * 1024;

using Outcome = RegularFileRead::Outcome;

RegularFileRead systemFailure(int code) { return {Outcome::SystemError, code}; }

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens `path` for reading if it is a regular file, checked before opening and again on
// what was opened, in case the name changed hands in between; `size` is what the opened
// file says it holds.
RegularFileRead openRegular(const QByteArray &name, qint64 limit, Descriptor &descriptor, qint64 &size)
{
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return systemFailure(errno);
    if (S_ISDIR(before.st_mode))
        return systemFailure(EISDIR);
    if (!S_ISREG(before.st_mode))
        return {Outcome::NotRegular, 0};
    if (before.st_size > limit)
        return {Outcome::TooLarge, 0};
    // Non-blocking: should the name now be a pipe, opening it must not wait.
    descriptor.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor.fd < 0)
        return systemFailure(errno);
    struct stat opened {};
    if (::fstat(descriptor.fd, &opened) != 0)
        return systemFailure(errno);
    if (!S_ISREG(opened.st_mode))
        return {Outcome::NotRegular, 0};
    size = opened.st_size;
    // Read once from start to end: a file not in the cache yet comes in larger steps.
    ::posix_fadvise(descriptor.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

} // namespace

RegularFileRead readRegularFile(const QString &path, qint64 limit, const std::function<void(QByteArrayView)> &take)
{
    Descriptor descriptor{-1};
    qint64 size = 0;
    const RegularFileRead opened = openRegular(QFile::encodeName(path), limit, descriptor, size);
    if (!opened.ok())
        return opened;
    // One byte more than the file holds sees its end in the same read.
    QByteArray piece(qsizetype(std::clamp<qint64>(size + 1, kSmallestPiece, kPieceBytes)), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor.fd, piece.data(), size_t(piece.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure(errno);
        }
        if (got == 0)
            return {};
        total += got;
        if (total > limit)
            return {Outcome::TooLarge, 0};
        take(QByteArrayView(piece.constData(), got));
    }
}

RegularFileRead readRegularFile(const QString &path, qint64 limit, QByteArray &bytes)
{
    bytes.clear();
    // The size seen now only saves copies; the limit is what counts.
    struct stat seen {};
    if (::stat(QFile::encodeName(path).constData(), &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_size <= limit)
        bytes.reserve(qsizetype(seen.st_size));
    const RegularFileRead read = readRegularFile(path, limit, [&bytes](QByteArrayView piece) { bytes.append(piece); });
    if (!read.ok())
        bytes.clear();
    return read;
}

} // namespace quorvane
