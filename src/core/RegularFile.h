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

// The same, the whole content into `bytes`.
RegularFileRead readRegularFile(const QString &path, qint64 limit, QByteArray &bytes);

} // namespace quorvane
