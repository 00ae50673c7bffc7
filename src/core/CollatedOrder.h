#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <string>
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
// Compares two texts at a time by the same collation, for searches in a sorted list.
class TextCollator {
public:
    explicit TextCollator(const QLocale &locale = collationLocale());
    ~TextCollator();
    TextCollator(const TextCollator &) = delete;
    TextCollator &operator=(const TextCollator &) = delete;
    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(const QString &a, const QString &b) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

std::vector<CollatedEntry> collatedOrder(qsizetype n, const std::function<QString(qsizetype)> &textOf,
                                         const QLocale &locale = collationLocale());
// The same for texts written into a buffer: `write(i, text, atLeast)` puts text i in
// `text`, so that texts made of parts need no string of their own; of a text longer than
// `atLeast` characters, any beginning longer than that will do. `same(a, b)`, when
// given, answers true only for texts a and b that are certainly the same, cheaply: runs
// of repeated records then need no texts written.
using TextWriter = std::function<void(qsizetype, std::u16string &, qsizetype)>;
using SameText = std::function<bool(qsizetype, qsizetype)>;
std::vector<CollatedEntry> collatedOrderOfWritten(qsizetype n, const TextWriter &write,
                                                  const QLocale &locale = collationLocale(),
                                                  const SameText &same = {});

} // namespace quorvane
