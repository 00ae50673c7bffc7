#pragma once

#include <QCollator>

namespace quorvane {

class UrlListModel;

// The user's locale collation, ignoring letter case.
QCollator urlCollator();

// Sorts ascending and drops later duplicates (the first spelling survives); every item
// comes out unticked.
void SortURLList(UrlListModel &list, const QCollator &collator = urlCollator());

} // namespace quorvane
