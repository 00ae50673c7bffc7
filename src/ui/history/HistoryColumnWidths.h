#pragma once

#include "core/HistoryTable.h"

#include <QFont>

#include <array>

namespace quorvane {

using ColumnWidths = std::array<int, kHistoryColumns>;

// The widest text of each column over every row, header included, in pixels of `font`.
// Texts are measured by the advances of their characters, without shaping, so that a
// million rows take a moment and a cell of any length is measured whole. Safe to run off
// the GUI thread on a copy of the table.
ColumnWidths widestTexts(const HistoryTable &rows, const QFont &font);

} // namespace quorvane
