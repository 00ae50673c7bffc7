#pragma once

#include "core/HistoryModel.h"

#include <QString>

#include <array>
#include <functional>

class QPrinter;

namespace quorvane {

// Prints the history as its window's print command lays it out: the title, then columns
// 1 to 6 (never the date), header row and every row after it, one row per 150 dots of a
// 600 dpi page, scaled to the printer's resolution. Rows that do not fit go on further
// pages, each starting with the title and the header row again. `widths` are the grid's
// column widths on screen; `cell(row, column)` reads rows 0 (the header) to rows - 1.
// Safe to run off the GUI thread. False when the printer could not be started.
bool printHistory(QPrinter &printer, const QString &title, int rows, const std::function<QString(int, int)> &cell,
                  const std::array<int, kHistoryColumns> &widths);

} // namespace quorvane
