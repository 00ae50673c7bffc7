#pragma once

#include <QString>

class QFileDevice;

namespace quorvane {

// Why a file could not be read or written.
struct FileError {
    // The system's error number of the failed operation (errno), or 0 when the file
    // was refused for its content rather than by the system.
    int osError = 0;
    // For the user: the system's error text, or why the content was refused.
    QString text;
};

// The system's error `code` with the system's text for it.
FileError systemError(int code);

// The system's error number of a failed operation on `file`: `captured` (errno taken
// right after the call) when the system gave one; else the number the system would
// have given for what Qt detected without a system call.
int systemErrorOf(const QFileDevice &file, int captured);

} // namespace quorvane
