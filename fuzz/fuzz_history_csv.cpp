// The capture history file: whatever it holds, the rows read are written, and the file
// written reads back as the same rows and is written again as the same bytes.
#include "core/HistoryCsv.h"

#include "FuzzSupport.h"

using namespace quorvane;
using namespace quorvane::fuzz;

namespace {

QStringList cellsOf(const HistoryTable &table)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r) {
        const HistoryRow row = table.row(r);
        cells.append(QStringList(row.begin(), row.end()).join(u'|'));
    }
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString given = scratchFile("given.csv");
    static const QString written = scratchFile("written.csv");
    writeFile(given, input(data, size));
    const HistoryReadResult read = readHistoryCsv(given);
    // Refused: no text.
    if (!read.ok)
        return 0;
    require(writeHistoryCsv(written, read.lines), "the rows read are written");
    const QByteArray bytes = readFile(written);
    const HistoryReadResult again = readHistoryCsv(written);
    require(again.ok, "a history the program wrote is read back");
    for (int r = 0; r < read.lines.rowCount() && r < again.lines.rowCount(); ++r) {
        if (read.lines.row(r) != again.lines.row(r))
            requireSame(cellsOf(read.lines).mid(r, 1), cellsOf(again.lines).mid(r, 1),
                        "every row reads back as it was written");
    }
    require(read.lines.rowCount() == again.lines.rowCount(), "as many rows read back as were written");
    require(writeHistoryCsv(written, again.lines), "the rows read back are written");
    requireSame(readFile(written), bytes, "the rows read back are written as the same bytes");
    return 0;
}
