#pragma once

#include "core/CollatedOrder.h"

namespace quorvane {

class UrlListModel;

// Sorts ascending with the locale's collation ignoring letter case, and drops later
// duplicates (the first spelling survives); every item comes out unticked.
void SortURLList(UrlListModel &list, const QLocale &locale = collationLocale());

} // namespace quorvane
