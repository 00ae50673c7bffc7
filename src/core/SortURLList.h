#pragma once

#include <QLocale>

namespace quorvane {

class UrlListModel;

// The locale whose collation orders URL lists: the user's, or English where the user's
// is the bare C locale (which has no collation of letters).
QLocale collationLocale();

// Sorts ascending with the locale's collation ignoring letter case, and drops later
// duplicates (the first spelling survives); every item comes out unticked.
void SortURLList(UrlListModel &list, const QLocale &locale = collationLocale());

} // namespace quorvane
