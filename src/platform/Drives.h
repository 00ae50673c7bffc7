#pragma once

#include "core/DriveSpaceQuery.h"
#include "core/DriveStatistics.h"

namespace quorvane {

// The machine's volumes: where a path lives, what kind of drive that is, and how much
// space each one has.
class Drives {
public:
    virtual ~Drives() = default;
    // The mount point of the volume that holds `path` (or would hold it, for a path that
    // is not there); empty when there is none.
    virtual QString volumeRoot(const QString &path) const = 0;
    // The kind of drive mounted at `root`; NoRoot when nothing is mounted there.
    virtual DriveType driveType(const QString &root) const = 0;
    // Every volume once, without asking any of them for its space.
    virtual QList<Volume> volumes() const = 0;
    // The space question, to be asked off the GUI thread.
    virtual SpaceQuery spaceQuery() const = 0;
};

} // namespace quorvane
