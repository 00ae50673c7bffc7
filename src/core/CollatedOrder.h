#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

namespace quorvane {

// The locale whose collation orders URL lists and the history: the user's, or English
// where the user's is the bare C locale (which has no collation of letters).
QLocale collationLocale();

struct CollatedEntry {
    qsizetype index;
    // The text collates equal to the one before it in the order.
    bool equalsPrevious;
};

// The ascending order of n texts by the locale's collation ignoring letter case (accents
// still count), stable for texts that collate equal. `textOf(i)` gives text i; for long
// inputs it is called from two threads at once, so it must only read.
std::vector<CollatedEntry> collatedOrder(qsizetype n, const std::function<QString(qsizetype)> &textOf,
                                         const QLocale &locale = collationLocale());

} // namespace quorvane
