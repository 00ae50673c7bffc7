#pragma once

#include "core/DriveStatistics.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>

namespace quorvane {

// Asks the system for the space of the volume mounted at a root; may block for as long
// as the volume takes to answer (a network mount may never answer). Runs on threads of
// its own, so it must hold everything it needs by value.
using SpaceQuery = std::function<std::optional<DriveSpace>(const QString &root)>;

// Asks every root at once, each on a thread of its own, and answers root by root when
// all have answered or `limit` has passed, whichever comes first. A root that has not
// answered by then, and an empty root, count as unreadable; a thread still waiting on a
// hung mount is left to end on its own and its late answer is dropped.
QCoro::Task<QList<std::optional<DriveSpace>>> querySpaces(SpaceQuery query, QStringList roots,
                                                          std::chrono::milliseconds limit);

} // namespace quorvane
