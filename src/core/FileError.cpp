/*
 * Builds FileError values from errno codes, and picks an errno for a failed QFileDevice from Qt's
 * error kind when none was captured.
 */
#include "core/FileError.h"

#include <QFileDevice>

#include <cerrno>

namespace quorvane {

FileError systemError(int code) { return {code, qt_error_string(code)}; }

int systemErrorOf(const QFileDevice &file, int captured)
{
    if (captured != 0)
        return captured;
    switch (file.error()) {
    case QFileDevice::PermissionsError: return EACCES;
    case QFileDevice::ResourceError: return ENOSPC;
    case QFileDevice::OpenError: return ENOENT;
    default: return EIO;
    }
}

} // namespace quorvane
