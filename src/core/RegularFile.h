#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace quorvane {

// How reading a file the program loads ended.
struct RegularFileRead {
    enum class Outcome {
        Read,
        SystemError, // osError says why (a missing file, a folder, no permission)
        NotRegular,  // a pipe, a device or a socket, links followed: never opened
        TooLarge,    // holds more than the limit, whatever its size said at the start
    };
    Outcome outcome = Outcome::Read;
    int osError = 0;
    bool ok() const { return outcome == Outcome::Read; }
};

// Reads a file that must be a regular file once links are followed: anything else is
// refused before it is opened (a pipe would wait for a writer, a device never ends), and
// reading stops once more than `limit` bytes came, so a file that grows, or lies about
// its size, cannot fill the memory. `take` gets the bytes piece by piece, in order.
RegularFileRead readRegularFile(const QString &path, qint64 limit,
                                const std::function<void(QByteArrayView)> &take);

// A regular file open for reading into the caller's memory, with the checks and the
// limit of readRegularFile.
class RegularFileReader {
public:
    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;
    // Opens `path`; on failure `result()` says why, as it does after any read.
    bool open(const QString &path, qint64 limit);
    // Up to `size` bytes into `into`: how many came, 0 at the end or on failure.
    qsizetype read(char *into, qsizetype size);
    const RegularFileRead &result() const { return m_result; }
    // What the file said it holds when opened.
    qint64 size() const { return m_size; }

private:
    int m_fd = -1;
    qint64 m_limit = 0;
    qint64 m_size = 0;
    qint64 m_total = 0;
    RegularFileRead m_result;
};

// The same, the whole content into `bytes`.
RegularFileRead readRegularFile(const QString &path, qint64 limit, QByteArray &bytes);

} // namespace quorvane
