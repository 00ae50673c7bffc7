/*
 * Builds the drive information window: a read-only five-column grid above a full-width close
 * button. The constructor lays out the widgets, and FormCreate then writes the header labels.
 * showDrives rebuilds the grid from a list of drive rows plus a total row. setRow turns each row
 * into cells with the space figures right-aligned, and the total row is set in bold. cell and
 * rowCount read the grid back; cell counts the header as row 0, but rowCount does not.
 */
#include "ui/dialogs/FixedDriveInfo.h"

#include "ui/widgets/Centring.h"
#include "ui/widgets/CloseOnEscape.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Matches the five header labels in FormCreate and the five texts setRow builds; changing it alone
// leaves cells or headers empty.
constexpr int kColumns = 5;

} // namespace

TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm4"));
    centreOnFirstShow(*this);
    setWindowTitle(QStringLiteral("All drive information"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/drives.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    resize(643, 221);
    setMinimumWidth(643);

    // Starts with one empty row; showDrives sets the real count before filling.
    SG = new QTableWidget(1, kColumns, this);
    SG->setObjectName(QStringLiteral("SG"));
    SG->setAccessibleName(QStringLiteral("All drive information"));
    SG->verticalHeader()->hide();
    // These 120 px are also the least width showDrives leaves the mount point column.
    SG->horizontalHeader()->setDefaultSectionSize(120);
    SG->horizontalHeader()->setStretchLastSection(true);
    SG->horizontalHeader()->setSectionsClickable(false);
    SG->horizontalHeader()->setHighlightSections(false);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    // Arrows move between cells; Tab goes on to the close button.
    SG->setTabKeyNavigation(false);
    // The header row is shaded top to bottom.
    SG->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { padding: 3px; border: 0px; border-right: 1px solid #8fa3b8;"
        " border-bottom: 1px solid #8fa3b8; color: #10233a;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fc, stop:1 #b9cde2); }"));

    cyClose = new QToolButton(this);
    cyClose->setObjectName(QStringLiteral("cyClose"));
    cyClose->setText(QStringLiteral("Close this information window"));
    cyClose->setAccessibleName(cyClose->text());
    cyClose->setIcon(QIcon(QStringLiteral(":/icons/close.svg")));
    cyClose->setIconSize(QSize(20, 20));
    cyClose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cyClose->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cyClose->setMinimumHeight(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SG, 1);
    layout->addWidget(cyClose);

    connect(cyClose, &QToolButton::clicked, this, &TForm4::cyCloseClick);
    closeOnEscape(this);
    // Runs last because it writes the header labels into SG, which must exist by then.
    FormCreate();
}

void TForm4::FormCreate()
{
    SG->setHorizontalHeaderLabels({QStringLiteral("Drive type"), QStringLiteral("Drive letter"),
                                   QStringLiteral("Free space in MB"), QStringLiteral("Used space in MB"),
                                   QStringLiteral("Total space in MB")});
}

void TForm4::setRow(int row, const DriveRow &values)
{
    // Sizes are written as plain integers, without locale group separators.
    const QString texts[kColumns] = {values.type, values.drive, QString::number(values.freeMB),
                                     QString::number(values.usedMB), QString::number(values.totalMB)};
    for (int column = 0; column < kColumns; ++column) {
        auto *item = new QTableWidgetItem(texts[column]);
        // Columns 2 to 4 hold the space figures and are right-aligned so their digits line up.
        if (column >= 2)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem gives the table ownership of the new item and replaces any item already in that
        // cell.
        SG->setItem(row, column, item);
    }
}

void TForm4::showDrives(const QList<DriveRow> &rows, const DriveRow &total)
{
    // clearContents drops the old items but keeps the header labels; the row count is one more
    // than the volumes to hold the total, e.g. 3 volumes give 4 rows with the total in row 3.
    SG->clearContents();
    SG->setRowCount(int(rows.size()) + 1);
    for (int row = 0; row < rows.size(); ++row)
        setRow(row, rows[row]);
    setRow(int(rows.size()), total);
    QFont bold = SG->font();
    bold.setBold(true);
    // Every cell of the total row exists here because setRow has just filled all five columns, so
    // item() is not null.
    for (int column = 0; column < kColumns; ++column)
        SG->item(int(rows.size()), column)->setFont(bold);
    // Mount points can be long; the other columns keep their width.
    SG->resizeColumnToContents(1);
    // If the contents fit in 90 px, the column keeps 120; a mount point needing 200 px widens it
    // to 200.
    SG->setColumnWidth(1, std::max(SG->columnWidth(1), SG->horizontalHeader()->defaultSectionSize()));
    // The window keeps its size: a column wider than it scrolls.
}

QString TForm4::cell(int row, int column) const
{
    // Row 0 maps to the header, so grid row r is read as cell row r + 1; with two volumes and the
    // total, cell(3, c) reads the total row.
    if (row == 0)
        return SG->horizontalHeaderItem(column)->text();
    const QTableWidgetItem *item = SG->item(row - 1, column);
    // An empty cell, or a row past the grid, yields an empty string.
    return item ? item->text() : QString();
}

// Counts the total row but not the header, so cell accepts rows 0 to rowCount().
int TForm4::rowCount() const { return SG->rowCount(); }

void TForm4::cyCloseClick() { close(); }

} // namespace quorvane
