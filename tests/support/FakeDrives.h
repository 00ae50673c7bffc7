#pragma once

#include "platform/Drives.h"

#include <QHash>
#include <QSet>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorvane::test {

// Volumes that tests lay out: temporary folders stand for mount points.
class FakeDrives : public Drives {
public:
    // The volume of every path that lies under none of `volumeList`, the program's own
    // among them.
    QString programRoot = QStringLiteral("/");
    DriveType programRootType = DriveType::Fixed;
    QList<Volume> volumeList;
    // The answer for each root; a root without one is unreadable.
    QHash<QString, DriveSpace> spaces;
    // Roots whose space question does not answer until the test ends.
    QSet<QString> hung;

    ~FakeDrives() override { m_gate->open(); }

    QString volumeRoot(const QString &path) const override
    {
        QString best;
        for (const Volume &volume : volumeList) {
            const QString &root = volume.root;
            if (!root.isEmpty() && (path == root || path.startsWith(root + u'/')) && root.size() > best.size())
                best = root;
        }
        return best.isEmpty() ? programRoot : best;
    }

    DriveType driveType(const QString &root) const override
    {
        for (const Volume &volume : volumeList) {
            if (!root.isEmpty() && volume.root == root)
                return volume.type;
        }
        return root == programRoot ? programRootType : DriveType::NoRoot;
    }

    QList<Volume> volumes() const override { return volumeList; }

    SpaceQuery spaceQuery() const override
    {
        return [spaces = spaces, hung = hung, gate = m_gate](const QString &root) -> std::optional<DriveSpace> {
            if (hung.contains(root))
                gate->waitUntilOpen();
            const auto found = spaces.constFind(root);
            return found == spaces.cend() ? std::nullopt : std::optional(*found);
        };
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool isOpen = false;
        void open()
        {
            const std::lock_guard lock(mutex);
            isOpen = true;
            opened.notify_all();
        }
        void waitUntilOpen()
        {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return isOpen; });
        }
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

} // namespace quorvane::test
