#pragma once

#include "core/CollatedOrder.h"
#include "core/HistoryModel.h"

#include <optional>
#include <vector>

namespace quorvane {

// The tools work on the records of a table nothing changes meanwhile (a snapshot, on a
// worker thread): rows [first, first + count), record i being row first + i.

// --- Sorting ---

// What a row is sorted by for a column: that column's cell, "@", then all seven cells
// each followed by CR LF.
QString historySortText(const HistoryTable &table, int row, int column);
// The ascending order of the records by their sort texts for `column`, compared by the
// locale's collation ignoring letter case; records whose texts compare equal keep their
// order, so sorting twice gives the same table.
std::vector<int> historySortOrder(const HistoryTable &table, int first, int count, int column,
                                  const QLocale &locale = collationLocale());

// --- Duplicates ---

struct DuplicateRecord {
    int duplicate;
    // The first record with the same cells: the one that stays.
    int original;
};
// Every record whose seven cells equal those of an earlier record cell by cell (letter
// case counts), with that earlier record, in the order of the duplicates. Linear time.
std::vector<DuplicateRecord> findDuplicateRecords(const HistoryTable &table, int first, int count);

// --- Search ---

enum class CellMatch { None, Exact, Partial };
// Exact: the cell is the text, letter case included. Partial: the cell contains the text
// when the letters a to z of both are taken as capitals (other characters as they are).
CellMatch matchHistoryCell(QStringView cell, QStringView text);

// Walks the cells of rows 1 to rowCount-1, row by row and column by column, a bounded
// number of cells at a time, so that a caller can let the window breathe in between.
class HistorySearch {
public:
    struct Hit {
        int row;
        int column;
        CellMatch match;
    };
    // `rowCount` is the table's row count when the search starts; later rows are not
    // searched. An empty text finds nothing.
    HistorySearch(QString text, int rowCount);
    // Looks at up to `cells` cells from where the last call stopped and answers the first
    // match among them. Rows the table no longer has are skipped.
    std::optional<Hit> next(const HistoryModel &history, int cells);
    bool finished() const { return m_row >= m_end; }

private:
    QString m_text;
    bool m_fold;
    int m_end;
    int m_row = 1;
    int m_column = 0;
};

} // namespace quorvane
