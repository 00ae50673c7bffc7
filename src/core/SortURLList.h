#pragma once

#include "core/CollatedOrder.h"

#include <QStringList>

#include <vector>

namespace quorvane {

class UrlListModel;

// Sorts ascending with the locale's collation ignoring letter case, and drops later
// duplicates (the first spelling survives); every item comes out unticked. Only letter
// case makes two texts the same: width, superscripts and ligatures keep them apart.
void SortURLList(UrlListModel &list, const QLocale &locale = collationLocale());
// The rows of `texts` that SortURLList keeps, in its order; safe on any thread.
std::vector<qsizetype> sortedURLOrder(const QStringList &texts, const QLocale &locale = collationLocale());
// The texts SortURLList leaves in a list that holds `texts`.
QStringList sortedURLTexts(const QStringList &texts, const QLocale &locale = collationLocale());

// Adds one text with the result of an append followed by SortURLList: when the list is
// known to be sorted by this collation the text finds its place by binary search (or is
// dropped as a duplicate), otherwise the whole list is sorted. Every item comes out
// unticked.
void AddToSortedURLList(UrlListModel &list, const QString &text,
                        const QLocale &locale = collationLocale());

// Whether texts are in the order SortURLList gives, with no duplicates: a list read
// from a file the program wrote needs no sort before the next capture.
bool isSortedURLList(const QStringList &texts, const QLocale &locale = collationLocale());

// The name under which a list sorted by the locale's collation is known as sorted.
QString collationName(const QLocale &locale);

} // namespace quorvane
