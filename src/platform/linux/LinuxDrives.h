#pragma once

#include "platform/Drives.h"

#include <chrono>

namespace quorvane {

// One line of /proc/self/mountinfo.
struct MountEntry {
    QString device;     // "major:minor"
    QString fsRoot;     // the folder of the file system that is mounted ("/" for all of it)
    QString mountPoint;
    QString fsType;
    QString source;
    bool deleted = false; // the mount point has been removed since
};

QList<MountEntry> parseMountInfo(const QByteArray &text);

// Asks for the space of the volume at `root`; runs in a helper process, so it may only
// make async-signal-safe calls (statvfs and the like).
using SpaceAsker = bool (*)(const char *root, DriveSpace &space);

// The space of a volume, asked in a short-lived helper process of its own: a hung network
// mount then holds that process in the kernel, never a thread of the program, whose exit
// could not finish while one of its threads waited there. Nothing when the helper gives
// no answer within `limit`; it is left to end on its own.
std::optional<DriveSpace> querySpaceInHelper(const QByteArray &root, std::chrono::milliseconds limit,
                                             SpaceAsker ask);

// The volumes of a Linux system, read from the mount table and /sys.
//
// A drive is a mounted file system that stores data: a block device (a disk, a stick, a
// disc, a card), a network file system, or a RAM file system that a user mounted. The
// rest of the mount table (proc, sysfs, cgroup, devpts, the overlay layers of
// containers, snap images, the system's own tmpfs under /dev, /run, /sys and /proc) is
// not listed. Each device is listed once, at a mount of the whole file system where
// there is one. Types: network file systems "Remote"; tmpfs and ramfs "RAM disk";
// iso9660, udf or an sr device "Optical"; a block device that /sys marks removable
// "Removable", other block devices "Fixed"; other file systems "Unknown"; a mount point
// that has been removed "No Root". An optical drive with no disc is listed by its device.
class LinuxDrives : public Drives {
public:
    explicit LinuxDrives(QString mountInfoFile = QStringLiteral("/proc/self/mountinfo"),
                         QString sysFolder = QStringLiteral("/sys"));

    QString volumeRoot(const QString &path) const override;
    DriveType driveType(const QString &root) const override;
    QList<Volume> volumes() const override;
    SpaceQuery spaceQuery() const override;

private:
    QList<MountEntry> mounts() const;
    // Empty when the mount is not a drive.
    std::optional<DriveType> typeOf(const MountEntry &mount) const;
    bool isRemovable(const QString &device) const;

    QString m_mountInfoFile;
    QString m_sysFolder;
};

} // namespace quorvane
