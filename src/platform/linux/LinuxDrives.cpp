/*
 * Lists and classifies the machine's volumes from a mountinfo-format mount table and reads device
 * flags from a sys folder, both paths given to the constructor. parseMountInfo turns the table
 * into MountEntry records; mounts reads the file through it, typeOf classifies one entry, and
 * driveType and volumes build on those two. Free space is measured in a forked grandchild process
 * and passed back through a pipe. The caller waits for it only up to a time limit, so a hung
 * network file system cannot hold the caller for longer.
 */
#include "platform/linux/LinuxDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Any of these counts as Remote whatever its source; other fuse types count only when their source
// names a server.
const QSet<QString> kNetworkFileSystems = {
    QStringLiteral("nfs"),       QStringLiteral("nfs4"),          QStringLiteral("cifs"),
    QStringLiteral("smb3"),      QStringLiteral("smbfs"),         QStringLiteral("ncpfs"),
    QStringLiteral("afs"),       QStringLiteral("ceph"),          QStringLiteral("glusterfs"),
    QStringLiteral("lustre"),    QStringLiteral("davfs"),         QStringLiteral("fuse.sshfs"),
    QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),   QStringLiteral("fuse.gcsfuse"),
    QStringLiteral("fuse.curlftpfs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.ceph-fuse"),
};

// Whole file systems on a block device that are images of software, not drives.
const QSet<QString> kImageFileSystems = {QStringLiteral("squashfs")};

// A volume that has not answered by then is not waited for any longer.
constexpr std::chrono::seconds kHelperLimit{10};

// tmpfs at or below these folders belongs to the system, for example /run/user/1000, and is not
// listed as a RAM disk.
const QStringList kSystemFolders = {QStringLiteral("/dev"), QStringLiteral("/run"), QStringLiteral("/sys"),
                                    QStringLiteral("/proc")};

// The mount table writes a space as \040, a tab as \011 and so on.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only escapes starting with 0–3 are decoded, since three octal digits up to \377 fit one
        // byte. For example, "My\040Disk" becomes "My Disk"; a backslash whose digits fail to
        // parse is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool isUnder(const QString &path, const QString &folder)
{
    // The added slash keeps "/runner" from counting as under "/run".
    return path == folder || path.startsWith(folder + u'/');
}

// Looks like "host:/path" or "//host/share": a fuse mount of a network file system.
bool namesServer(const QString &source)
{
    // For example, "server:/export" and "//host/share" name a server; "/dev/sda1" and "none" do
    // not.
    return source.startsWith(QStringLiteral("//")) || (source.contains(u':') && !source.startsWith(u'/'));
}

QString readLine(const QString &path)
{
    QFile file(path);
    // First line only, trimmed; empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).trimmed() : QString();
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The "-" ends the optional fields, whose number varies. Six fixed fields must precede it
        // and two must follow, so for "36 35 98:0 /a /b rw shared:1 - ext4 /dev/sda1 rw" the
        // separator is at index 7, the type is ext4 and the source /dev/sda1. Empty and short
        // lines are skipped.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.device = QString::fromLatin1(fields[2]);
        entry.fsRoot = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        // The suffix is taken off so that the mount point compares equal to the path, and the
        // entry is marked instead.
        static const QString kDeleted = QStringLiteral(" (deleted)");
        if (entry.mountPoint.endsWith(kDeleted)) {
            entry.deleted = true;
            entry.mountPoint.chop(kDeleted.size());
        }
        entry.fsType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        entries.append(entry);
    }
    return entries;
}

LinuxDrives::LinuxDrives(QString mountInfoFile, QString sysFolder)
    : m_mountInfoFile(std::move(mountInfoFile)), m_sysFolder(std::move(sysFolder))
{
}

// An unreadable table gives no mounts, so driveType answers NoRoot everywhere and volumes lists
// only empty optical drives.
QList<MountEntry> LinuxDrives::mounts() const
{
    QFile file(m_mountInfoFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

bool LinuxDrives::isRemovable(const QString &device) const
{
    // A partition has no "removable" of its own; its disk, one folder up, has.
    const QString folder = QFileInfo(m_sysFolder + QStringLiteral("/dev/block/") + device).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    QString flag = readLine(folder + QStringLiteral("/removable"));
    if (flag.isEmpty())
        flag = readLine(QFileInfo(folder).absolutePath() + QStringLiteral("/removable"));
    // The kernel writes "1" for a removable disk; a missing or unreadable flag counts as fixed.
    return flag == u'1';
}

// Checks run in order: network file systems, then tmpfs and ramfs, then block devices, then other
// fuse mounts. Anything else, such as proc or sysfs, and squashfs images give no type and are left
// out.
std::optional<DriveType> LinuxDrives::typeOf(const MountEntry &mount) const
{
    std::optional<DriveType> type;
    if (kNetworkFileSystems.contains(mount.fsType) || (mount.fsType.startsWith(QStringLiteral("fuse.")) && namesServer(mount.source)))
        type = DriveType::Remote;
    else if (mount.fsType == u"tmpfs" || mount.fsType == u"ramfs") {
        const bool systemArea = std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                                            [&](const QString &folder) { return isUnder(mount.mountPoint, folder); });
        if (!systemArea)
            type = DriveType::RamDisk;
    } else if (mount.source.startsWith(QStringLiteral("/dev/"))) {
        if (kImageFileSystems.contains(mount.fsType))
            return std::nullopt;
        // A /dev/sr device is an optical drive even when it holds a file system other than iso9660
        // or udf.
        if (mount.fsType == u"iso9660" || mount.fsType == u"udf" || mount.source.startsWith(QStringLiteral("/dev/sr")))
            type = DriveType::Optical;
        else
            type = isRemovable(mount.device) ? DriveType::Removable : DriveType::Fixed;
    } else if (mount.fsType.startsWith(QStringLiteral("fuse"))) {
        // A fuse mount whose source names no server is listed, but its kind is not known.
        type = DriveType::Unknown;
    }
    // A mount whose folder was deleted keeps its place in the list but reports NoRoot.
    if (type && mount.deleted)
        type = DriveType::NoRoot;
    return type;
}

QString LinuxDrives::volumeRoot(const QString &path) const
{
    // A path that is not there (a stick that was pulled out) lives where its nearest
    // existing folder does.
    QFileInfo existing(path);
    // Walks up to the nearest existing folder: /media/stick/photos, then /media/stick, then /media
    // once the stick is gone. The walk stops at "/" and at an empty relative path.
    while (!existing.exists() && !existing.isRoot() && !existing.filePath().isEmpty())
        existing = QFileInfo(existing.absolutePath());
    const QStorageInfo storage(existing.absoluteFilePath());
    return storage.isValid() ? storage.rootPath() : QString();
}

DriveType LinuxDrives::driveType(const QString &root) const
{
    // A mount that typeOf leaves out, such as /proc, answers Unknown here, not NoRoot, because
    // something is mounted there.
    const QList<MountEntry> all = mounts();
    // The last mount at a place hides the ones before it.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->mountPoint == root)
            return typeOf(*it).value_or(DriveType::Unknown);
    }
    return DriveType::NoRoot;
}

QList<Volume> LinuxDrives::volumes() const
{
    // One entry per device: byDevice holds its index in the result, wholeMounted the devices
    // already seen mounted at their file system root, and mountedDevices every device seen, listed
    // or not.
    QList<Volume> result;
    QHash<QString, qsizetype> byDevice;
    QSet<QString> wholeMounted;
    QSet<QString> mountedDevices;
    for (const MountEntry &mount : mounts()) {
        mountedDevices.insert(mount.device);
        const std::optional<DriveType> type = typeOf(mount);
        if (!type)
            continue;
        const Volume volume{mount.mountPoint, mount.mountPoint, *type};
        const bool whole = mount.fsRoot == u'/';
        const auto seen = byDevice.constFind(mount.device);
        // For example, a device first bind-mounted from its folder /x at /home/x, then mounted
        // whole at /mnt, is listed once at /mnt. A second whole mount leaves the first one in
        // place.
        if (seen == byDevice.cend()) {
            byDevice.insert(mount.device, result.size());
            result.append(volume);
        } else if (whole && !wholeMounted.contains(mount.device)) {
            // A folder or a file of the device was bind-mounted first.
            result[*seen] = volume;
        }
        if (whole)
            wholeMounted.insert(mount.device);
    }
    // Optical drives without a disc are drives too, with nothing to measure.
    const QDir block(m_sysFolder + QStringLiteral("/block"));
    // The dev file of each sr* device holds its "major:minor", the same form as the mount table's
    // device field. Those not mounted are added with no mount point and their /dev name.
    for (const QString &name : block.entryList({QStringLiteral("sr*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = readLine(block.filePath(name) + QStringLiteral("/dev"));
        if (!device.isEmpty() && !mountedDevices.contains(device))
            result.append({QString(), QStringLiteral("/dev/") + name, DriveType::Optical});
    }
    return result;
}

// The helper is forked and ends at once, so waitpid here returns quickly; its own child makes the
// call that may hang. The parent then polls the pipe for at most `limit`. It gives nothing back
// when the pipe or the fork fails, on timeout, on a short read, or when `ask` returns false.
std::optional<DriveSpace> querySpaceInHelper(const QByteArray &root, std::chrono::milliseconds limit, SpaceAsker ask)
{
    struct Answer {
        bool ok;
        DriveSpace space;
    };
    // O_CLOEXEC keeps both ends of the pipe out of any program the process later runs.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    const char *path = root.constData();
    const pid_t helper = ::fork();
    if (helper == 0) {
        // Only async-signal-safe calls from here on. The helper's own child asks, so that
        // the helper ends at once and the asker, once orphaned, is reaped by the system.
        if (::fork() == 0) {
            // Holding nothing of the program's: a pipe a caller waits on to close among
            // them.
            if (channel[1] > 0)
                ::close_range(0, unsigned(channel[1] - 1), 0);
            ::close_range(unsigned(channel[1]) + 1, ~0U, 0);
            Answer answer{};
            answer.ok = ask(path, answer.space);
            // The write's result is ignored; a short write shows up in the parent as no answer.
            [[maybe_unused]] const auto written = ::write(channel[1], &answer, sizeof answer);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (helper < 0) {
        ::close(channel[0]);
        return std::nullopt;
    }
    // Retried only when a signal interrupts the wait.
    while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
    Answer answer{};
    pollfd readable{channel[0], POLLIN, 0};
    // If the asker never came to be, its write end is already closed, and poll reports hang-up at
    // once. The read then returns 0 and counts as no answer.
    const bool answered = ::poll(&readable, 1, int(limit.count())) == 1
        && ::read(channel[0], &answer, sizeof answer) == ssize_t(sizeof answer);
    ::close(channel[0]);
    if (!answered || !answer.ok)
        return std::nullopt;
    return answer.space;
}

SpaceQuery LinuxDrives::spaceQuery() const
{
    // The returned function captures nothing, so it stays usable after this LinuxDrives is gone.
    return [](const QString &root) {
        return querySpaceInHelper(QFile::encodeName(root), kHelperLimit, [](const char *path, DriveSpace &space) {
            struct statvfs info {};
            if (::statvfs(path, &info) != 0)
                return false;
            // f_frsize is the unit of the block counts, with f_bsize used when it is 0. For
            // example, 4096-byte units and f_bavail of 1000 give 4,096,000 bytes. The values are
            // passed in this order: the space free to unprivileged users, the total, then all free
            // space including the reserve.
            const quint64 unit = info.f_frsize ? info.f_frsize : info.f_bsize;
            space = DriveSpace{quint64(info.f_bavail) * unit, quint64(info.f_blocks) * unit, quint64(info.f_bfree) * unit};
            return true;
        });
    };
}

} // namespace quorvane
