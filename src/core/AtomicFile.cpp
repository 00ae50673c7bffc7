#include "core/AtomicFile.h"

#include <QFileInfo>

#include <cerrno>

namespace quorvane {

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_file(path) {}

AtomicFile::~AtomicFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool AtomicFile::fail(int captured)
{
    m_error = systemError(systemErrorOf(m_file, captured));
    m_failed = true;
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

bool AtomicFile::open()
{
    // QSaveFile refuses a folder without a system call; name it as the system would.
    if (QFileInfo(m_path).isDir()) {
        m_error = systemError(EISDIR);
        m_failed = true;
        return false;
    }
    errno = 0;
    // Unbuffered: a buffered write that fails later, inside commit(), is not reported by
    // it, and the cut file would replace the old one.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(errno);
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (bytes.isEmpty())
        return true;
    errno = 0;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        return fail(errno != 0 ? errno : ENOSPC);
    return true;
}

bool AtomicFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    errno = 0;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail(errno);
    errno = 0;
    if (!m_file.commit()) {
        m_error = systemError(systemErrorOf(m_file, errno));
        m_failed = true;
        return false;
    }
    return true;
}

std::optional<FileError> writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    AtomicFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return std::nullopt;
    return file.error();
}

} // namespace quorvane
