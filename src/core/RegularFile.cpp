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

// Opens `path` for reading if it is a regular file, checked before opening and again on
// what was opened, in case the name changed hands in between; `size` is what the opened
// file says it holds.
RegularFileRead openRegular(const QByteArray &name, qint64 limit, int &fd, qint64 &size)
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
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return systemFailure(errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return systemFailure(errno);
    if (!S_ISREG(opened.st_mode))
        return {Outcome::NotRegular, 0};
    size = opened.st_size;
    // Read once from start to end: a file not in the cache yet comes in larger steps,
    // and all of it is asked of the disk at once, while the first pieces are worked on.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fd, 0, std::min(size, limit), POSIX_FADV_WILLNEED);
    return {};
}

} // namespace

RegularFileReader::~RegularFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFileReader::open(const QString &path, qint64 limit)
{
    m_limit = limit;
    m_result = openRegular(QFile::encodeName(path), limit, m_fd, m_size);
    return m_result.ok();
}

qsizetype RegularFileReader::read(char *into, qsizetype size)
{
    if (!m_result.ok() || m_fd < 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, into, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_result = systemFailure(errno);
            return 0;
        }
        m_total += got;
        if (m_total > m_limit) {
            m_result = {Outcome::TooLarge, 0};
            return 0;
        }
        return qsizetype(got);
    }
}

RegularFileRead readRegularFile(const QString &path, qint64 limit, const std::function<void(QByteArrayView)> &take)
{
    RegularFileReader file;
    if (!file.open(path, limit))
        return file.result();
    // One byte more than the file holds sees its end in the same read.
    QByteArray piece(qsizetype(std::clamp<qint64>(file.size() + 1, kSmallestPiece, kPieceBytes)), Qt::Uninitialized);
    while (const qsizetype got = file.read(piece.data(), piece.size()))
        take(QByteArrayView(piece.constData(), got));
    return file.result();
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
