/*
 * Prints the history table page by page with QPainter. Everything is laid out in 600 dpi layout
 * units and scaled to the printer's resolution by one factor. rowsPerPage is shared by
 * historyPageCount and printHistory, so the page count given beforehand comes from the same
 * rows-per-page figure that the printing loop uses. printHistory derives each printed column's
 * span from its screen width and draws the title and header row on each page, then the records. It
 * counts each finished page in the shared PrintProgress and checks for cancellation only at page
 * breaks.
 */
#include "ui/history/HistoryPrintout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace quorvane {

namespace {

// The layout is given in the dots of a 600 dpi office printer.
constexpr double kLayoutDpi = 600.0;
constexpr int kTitleTop = 100;
constexpr int kHeaderTop = 300;
constexpr int kRowHeight = 150;
constexpr int kTextInset = 50;
constexpr int kColumnGap = 30;
constexpr int kScreenToDots = 5;

QFont printFont(int points, bool bold, bool underline = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Record rows that fit under the title and the header row of a page.
int rowsPerPage(const QPrinter &printer)
{
    const double scale = printer.resolution() / kLayoutDpi;
    const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height() / scale;
    // Counts the space below the header row's top, less the header row itself. At 600 dpi with a
    // 6000-dot paint rect, (6000 - 300 - 150) / 150 gives 37 rows. The result is at least one even
    // when the page is shorter.
    return std::max(1, int((pageHeight - kHeaderTop - kRowHeight) / kRowHeight));
}

} // namespace

int historyPageCount(const QPrinter &printer, int rows)
{
    // Row 0 is the header, so 75 rows hold 74 records, and 0 or 1 rows give 0 records.
    const int records = std::max(rows - 1, 0);
    const int perPage = rowsPerPage(printer);
    // Rounds up, with at least one page for a lone title and header: 74 records at 37 per page
    // give 2 pages, and 75 give 3.
    return std::max(1, (records + perPage - 1) / perPage);
}

PrintOutcome printHistory(QPrinter &printer, const QString &title, int rows, const std::function<QString(int, int)> &cell,
                          const std::array<int, kHistoryColumns> &widths, PrintProgress &progress)
{
    printer.setDocName(title);
    if (progress.cancel)
        return PrintOutcome::Cancelled;
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintOutcome::Failed;
    painter.setPen(Qt::black);
    // On a 300 dpi printer the factor is 0.5, so a 150-unit row becomes 75 device dots.
    const double scale = printer.resolution() / kLayoutDpi;
    auto dots = [scale](double layout) { return layout * scale; };

    // Column c spans from 5 x the screen widths of columns 1..c-1 to 5 x those of 1..c,
    // less a gap.
    std::array<double, kHistoryColumns> left{};
    std::array<double, kHistoryColumns> right{};
    double sum = 0;
    // Column 0 is skipped and keeps a zero span. With screen widths of 100 and 80 for columns 1
    // and 2, column 1 spans 0 to 470 and column 2 spans 500 to 870.
    for (int c = 1; c < kHistoryColumns; ++c) {
        left[size_t(c)] = sum;
        sum += kScreenToDots * widths[size_t(c)];
        right[size_t(c)] = sum - kColumnGap;
    }

    const QFont titleFont = printFont(12, true, true);
    const QFont headerFont = printFont(7, true);
    const QFont cellFont = printFont(7, false);
    // Text is placed by its top-left corner, as on the grid.
    auto drawCell = [&](const QFont &font, int c, double top, const QString &text) {
        painter.setFont(font);
        const QRectF clip(dots(left[size_t(c)]), dots(top), dots(right[size_t(c)] - left[size_t(c)]), dots(kRowHeight));
        // The clip keeps long text inside its own column and row, and it is switched off again
        // after each cell.
        painter.setClipRect(clip);
        // drawText places text on its baseline, so the font's ascent is added to the inset top.
        painter.drawText(QPointF(dots(left[size_t(c)] + kTextInset), dots(top + kTextInset) + QFontMetricsF(font, &printer).ascent()),
                         text);
        painter.setClipping(false);
    };
    auto startPage = [&] {
        painter.setFont(titleFont);
        painter.drawText(QPointF(0, dots(kTitleTop) + QFontMetricsF(titleFont, &printer).ascent()), title);
        for (int c = 1; c < kHistoryColumns; ++c)
            drawCell(headerFont, c, kHeaderTop, rows > 0 ? cell(0, c) : QString());
    };

    const int perPage = rowsPerPage(printer);
    startPage();
    int slot = 0;
    for (int r = 1; r < rows; ++r) {
        // A page break is only considered when another record is waiting, so a full last page adds
        // no blank page.
        if (slot == perPage) {
            progress.pagesDone = progress.pagesDone + 1;
            // Cancellation is read only here, between pages, after the finished page has been
            // counted.
            if (progress.cancel) {
                // A printer that cannot drop the job gets the pages drawn so far.
                if (!printer.abort())
                    painter.end();
                return PrintOutcome::Cancelled;
            }
            if (!printer.newPage())
                return PrintOutcome::Failed;
            startPage();
            slot = 0;
        }
        ++slot;
        for (int c = 1; c < kHistoryColumns; ++c)
            drawCell(cellFont, c, kHeaderTop + kRowHeight * slot, cell(r, c));
    }
    if (!painter.end())
        return PrintOutcome::Failed;
    // Counts the last page, which the loop itself never finishes.
    progress.pagesDone = progress.pagesDone + 1;
    return PrintOutcome::Printed;
}

} // namespace quorvane
