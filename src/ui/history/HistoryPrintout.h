#pragma once

#include "core/HistoryModel.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>

class QPrinter;

namespace quorvane {

// How far a print run is, and the user's wish to stop it; shared between the GUI thread
// and the thread that prints.
struct PrintProgress {
    std::atomic<int> pagesDone{0};
    std::atomic<bool> cancel{false};
};

enum class PrintOutcome { Printed, Failed, Cancelled };

// The pages a history of `rows` rows (the header row included) takes on `printer`.
int historyPageCount(const QPrinter &printer, int rows);

// Prints the history as its window's print command lays it out: the title, then columns
// 1 to 6 (never the date), header row and every row after it, one row per 150 dots of a
// 600 dpi page, scaled to the printer's resolution. Rows that do not fit go on further
// pages, each starting with the title and the header row again. `widths` are the grid's
// column widths on screen; `cell(row, column)` reads rows 0 (the header) to rows - 1.
// Safe to run off the GUI thread. Stops between pages once `progress.cancel` is set.
PrintOutcome printHistory(QPrinter &printer, const QString &title, int rows, const std::function<QString(int, int)> &cell,
                          const std::array<int, kHistoryColumns> &widths, PrintProgress &progress);

} // namespace quorvane
