#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The kinds of drive the program tells apart, numbered as the drive pictures are.
enum class DriveType { Unknown = 0, NoRoot = 1, Removable = 2, Fixed = 3, Remote = 4, Optical = 5, RamDisk = 6 };

// A mounted file system, or a drive with nothing mounted.
struct Volume {
    // Mount point; empty for a drive without a mounted medium, whose space cannot be read.
    QString root;
    // What the "Drive letter" column shows: the mount point, or the device of an empty drive.
    QString name;
    DriveType type = DriveType::Unknown;
};

// Byte counts of a volume, as the system reports them.
struct DriveSpace {
    quint64 available = 0; // free bytes the user may write
    quint64 total = 0;
    quint64 free = 0; // all free bytes, the reserved ones too
};

// One line of the drive information grid; figures in whole megabytes (1048576 bytes).
struct DriveRow {
    QString type;
    QString drive;
    qint64 freeMB = 0;
    qint64 usedMB = 0;
    qint64 totalMB = 0;
    friend bool operator==(const DriveRow &, const DriveRow &) = default;
};

QString driveTypeText(DriveType type);

// A drive row from its byte counts: used is total minus free only when some bytes are
// available to the user (a full or read-only medium shows 0 used).
DriveRow driveRow(const Volume &volume, const DriveSpace &space);

// The rows of the drive information grid: by type (Fixed, Removable, Optical, Remote,
// Unknown, No Root, RAM disk), then by name. `spaces` answers `volumes` index by index;
// a volume without an answer is left out, except an optical drive, listed with zeros.
QList<DriveRow> driveRows(const QList<Volume> &volumes, const QList<std::optional<DriveSpace>> &spaces);

// "TOTAL" and the sums of the three figures.
DriveRow totalRow(const QList<DriveRow> &rows);

} // namespace quorvane
