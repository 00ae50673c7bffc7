/*
 * Turns volumes and their byte counts into the rows of the drive grid. driveRows ranks the volumes
 * by a fixed order of their type, then by name, and makes each row with driveRow, which converts
 * bytes to whole megabytes. totalRow sums whatever rows it is given.
 */
#include "core/DriveStatistics.h"

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

constexpr quint64 kMegabyte = 1048576;

// Position of each type in the grid, indexed by the type's number.
constexpr std::array<int, 7> kTypeOrder = {/*Unknown*/ 4, /*NoRoot*/ 5, /*Removable*/ 1, /*Fixed*/ 0,
                                           /*Remote*/ 3, /*Optical*/ 2, /*RamDisk*/ 6};

// Ranks a type for sorting: Fixed (3) gives 0 and comes first, RAM disk (6) gives 6 and comes
// last. The type's number must be 0 to 6.
int orderOf(DriveType type) { return kTypeOrder[static_cast<int>(type)]; }

// Truncates: 1572864 bytes (one and a half megabytes) gives 1.
qint64 megabytes(quint64 bytes) { return qint64(bytes / kMegabyte); }

} // namespace

QString driveTypeText(DriveType type)
{
    switch (type) {
    case DriveType::Unknown: return QStringLiteral("Unknown");
    case DriveType::NoRoot: return QStringLiteral("No Root");
    case DriveType::Removable: return QStringLiteral("Removable");
    case DriveType::Fixed: return QStringLiteral("Fixed");
    case DriveType::Remote: return QStringLiteral("Remote");
    case DriveType::Optical: return QStringLiteral("Optical");
    case DriveType::RamDisk: return QStringLiteral("RAM disk");
    }
    return {};
}

DriveRow driveRow(const Volume &volume, const DriveSpace &space)
{
    // Byte counts are subtracted before the division, so free plus used may be one
    // megabyte short of the total.
    const quint64 used = space.available > 0 && space.total > space.free ? space.total - space.free : 0;
    return {driveTypeText(volume.type), volume.name, megabytes(space.free), megabytes(used), megabytes(space.total)};
}

QList<DriveRow> driveRows(const QList<Volume> &volumes, const QList<std::optional<DriveSpace>> &spaces)
{
    QList<int> order;
    for (int i = 0; i < volumes.size(); ++i)
        order.append(i);
    // Sorts indexes rather than volumes, so that index i still finds its answer in spaces[i].
    // Volumes of equal type and name keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int typeA = orderOf(volumes[a].type), typeB = orderOf(volumes[b].type);
        return typeA != typeB ? typeA < typeB : volumes[a].name < volumes[b].name;
    });
    QList<DriveRow> rows;
    for (int i : order) {
        // A spaces list shorter than volumes leaves the rest without an answer.
        const std::optional<DriveSpace> space = i < spaces.size() ? spaces[i] : std::nullopt;
        if (space)
            rows.append(driveRow(volumes[i], *space));
        else if (volumes[i].type == DriveType::Optical)
            rows.append(driveRow(volumes[i], DriveSpace{}));
    }
    return rows;
}

DriveRow totalRow(const QList<DriveRow> &rows)
{
    DriveRow total{QStringLiteral("TOTAL"), QString()};
    for (const DriveRow &row : rows) {
        total.freeMB += row.freeMB;
        total.usedMB += row.usedMB;
        total.totalMB += row.totalMB;
    }
    return total;
}

} // namespace quorvane
