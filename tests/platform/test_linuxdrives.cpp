/*
 * Checks LinuxDrives three ways: against a made-up mount table and /sys tree written to a
 * temporary folder, against the real machine, and through querySpaceInHelper with callbacks that
 * hang or answer. The made-up table mixes kernel filesystems, the container's overlay root, a
 * bind-mounted file, a snap image, a cgroup mount and a broken line, none of which the expected
 * listing keeps, with real disks, a stick, a disc and network, RAM and FUSE mounts. The expected
 * types depend on each disk's "removable" flag in the fake /sys, reached from a mount's
 * major:minor number.
 */
#include "platform/linux/LinuxDrives.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace test_linuxdrives {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A mount table as a desktop with a stick, a disc, network shares and a container's
// layers shows it.
const QByteArray kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
    "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "27 28 0:25 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "28 1 0:40 / / rw shared:1 - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
    "29 28 8:1 /var/lib/docker/hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
    "30 28 8:1 / /host rw shared:2 master:1 - ext4 /dev/sda1 rw\n"
    "31 28 8:17 / /media/u/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
    "32 28 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n"
    "33 28 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
    "34 28 0:51 / /mnt/ssh rw - fuse.sshfs u@host:/home rw\n"
    "35 28 0:52 / /tmp rw - tmpfs tmpfs rw\n"
    "36 28 7:0 / /snap/app/1 ro - squashfs /dev/loop0 ro\n"
    "37 28 8:33 / /mnt/old\\040(deleted) rw - ext4 /dev/sdc1 rw\n"
    "38 28 0:53 / /mnt/local rw - fuse.encfs encfs rw\n"
    "39 28 0:54 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "broken line\n";

// /sys as the kernel lays it out: /sys/dev/block/<major:minor> links to the device, a
// partition's "removable" is its disk's.
[[nodiscard]] bool makeDisk(const QString &sys, const QString &disk, const QString &partition,
                            const QString &device, const QByteArray &removable)
{
    // The partition folder sits inside the disk folder, so the "removable" file is one level above
    // the folder the link points to.
    const QString diskFolder = sys + QStringLiteral("/devices/") + disk;
    // Steps run in order and stop at the first failure; "removable" is written with a trailing
    // newline as the kernel writes it.
    return QDir().mkpath(diskFolder + u'/' + partition)
        && writeBytes(diskFolder + QStringLiteral("/removable"), removable + '\n')
        && QFile::link(diskFolder + u'/' + partition, sys + QStringLiteral("/dev/block/") + device);
}

} // namespace

class TestLinuxDrives : public QObject {
    Q_OBJECT
private slots:
    void everyDriveOnceWithItsType()
    {
        // The folder and the whole fake /sys go away when the test ends.
        QTemporaryDir folder;
        const QString sys = folder.filePath(QStringLiteral("sys"));
        QVERIFY(QDir().mkpath(sys + QStringLiteral("/dev/block")));
        QVERIFY(makeDisk(sys, QStringLiteral("sda"), QStringLiteral("sda1"), QStringLiteral("8:1"), "0"));
        QVERIFY(makeDisk(sys, QStringLiteral("sdb"), QStringLiteral("sdb1"), QStringLiteral("8:17"), "1"));
        QVERIFY(makeDisk(sys, QStringLiteral("sdc"), QStringLiteral("sdc1"), QStringLiteral("8:33"), "0"));
        // Two optical drives, one with a disc (mounted above), one empty.
        for (const auto &[name, device] : {std::pair{"sr0", "11:0"}, std::pair{"sr1", "11:1"}}) {
            // Optical drives are laid out as /sys/block/<name>/dev holding "major:minor", so sr1
            // can be listed even though no mount line names it.
            QVERIFY(QDir().mkpath(sys + QStringLiteral("/block/") + QLatin1String(name)));
            QVERIFY(writeBytes(sys + QStringLiteral("/block/") + QLatin1String(name) + QStringLiteral("/dev"),
                               QByteArray(device) + '\n'));
        }
        const QString mountInfo = folder.filePath(QStringLiteral("mountinfo"));
        QVERIFY(writeBytes(mountInfo, kMountInfo));
        // Both sources are read from the given paths instead of /proc and /sys.
        const LinuxDrives drives(mountInfo, sys);

        QList<QStringList> listed;
        for (const Volume &volume : drives.volumes())
            listed.append({driveTypeText(volume.type), volume.name, volume.root});
        // Order counts: mounts in table order, then the optical drive with nothing mounted, with
        // its device path as name and an empty root. "\040" in a mount point becomes a space, the
        // " (deleted)" suffix is dropped and that mount is NoRoot, and /host is Fixed while the
        // stick is Removable only through sdb's flag of 1.
        const QList<QStringList> expected = {
            {"Fixed", "/host", "/host"},
            {"Removable", "/media/u/MY STICK", "/media/u/MY STICK"},
            {"Optical", "/media/u/DISC", "/media/u/DISC"},
            {"Remote", "/mnt/nfs", "/mnt/nfs"},
            {"Remote", "/mnt/ssh", "/mnt/ssh"},
            {"RAM disk", "/tmp", "/tmp"},
            {"No Root", "/mnt/old", "/mnt/old"},
            {"Unknown", "/mnt/local", "/mnt/local"},
            {"Optical", "/dev/sr1", ""},
        };
        // QCOMPARE on the lists checks both the types and that no mount is listed twice.
        QCOMPARE(listed, expected);

        QCOMPARE(drives.driveType(QStringLiteral("/media/u/MY STICK")), DriveType::Removable);
        QCOMPARE(drives.driveType(QStringLiteral("/mnt/nfs")), DriveType::Remote);
        // Mounted, but not a drive.
        QCOMPARE(drives.driveType(QStringLiteral("/")), DriveType::Unknown);
        // A path that no mount line names answers NoRoot, unlike the mounted root "/" above.
        QCOMPARE(drives.driveType(QStringLiteral("/nowhere")), DriveType::NoRoot);
    }

    void realVolumesAnswer()
    {
        // Without arguments it reads the running system, so only properties that hold on any
        // machine are checked.
        const LinuxDrives drives;
        const QString temp = QDir::tempPath();
        const QString root = drives.volumeRoot(temp);
        QVERIFY(!root.isEmpty());
        // The root is a prefix of the path it was asked for, so the temp folder lies on it.
        QVERIFY(temp.startsWith(root));
        // A path that is not there lives on the volume of its nearest folder.
        QCOMPARE(drives.volumeRoot(temp + QStringLiteral("/no/such/folder/browser")), root);
        // spaceQuery hands back a callable that is then called with the root.
        const std::optional<DriveSpace> space = drives.spaceQuery()(root);
        QVERIFY(space.has_value());
        QVERIFY(space->total > 0);
        QVERIFY(space->free <= space->total);
        // A mount point that does not exist gives no answer rather than zero space.
        QVERIFY(!drives.spaceQuery()(QStringLiteral("/no/such/mount/point")).has_value());
    }

    // A volume that never answers holds a helper process, never the asking thread.
    void aHungVolumeHoldsOnlyItsHelper()
    {
        // The limit is 200 ms while the callback sleeps 5 s, so the result must come from the
        // timeout; the test thread returns without waiting for the sleep.
        const std::optional<DriveSpace> hung =
            querySpaceInHelper("/", std::chrono::milliseconds(200), [](const char *, DriveSpace &) {
                // Far past the limit; then it ends on its own.
                ::sleep(5);
                return true;
            });
        QVERIFY(!hung.has_value());

        const std::optional<DriveSpace> answered =
            querySpaceInHelper("/", std::chrono::seconds(30), [](const char *, DriveSpace &space) {
                // The callback writes its own process id, which differs from the test's only if it
                // ran in another process.
                space.total = quint64(::getpid());
                return true;
            });
        QVERIFY(answered.has_value());
        // The answer still comes back, which shows that the helper's result reaches the caller and
        // that the callback did not run in the test process.
        QVERIFY(answered->total != quint64(::getpid()));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestLinuxDrives)

} // namespace test_linuxdrives

#include "test_linuxdrives.moc"
