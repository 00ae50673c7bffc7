#pragma once

#include "core/DriveStatistics.h"

#include <QWidget>

class QTableWidget;
class QToolButton;

namespace quorvane {

// The drive information window: one row per volume with its type, mount point and
// free, used and total space, then the total row. Filled by the browser choice window.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // Replaces the grid's rows with `rows` and the total row.
    void showDrives(const QList<DriveRow> &rows, const DriveRow &total);
    // The text of a cell; row 0 is the header row.
    QString cell(int row, int column) const;
    // Rows below the header.
    int rowCount() const;

    void cyCloseClick();

    QTableWidget *SG;
    QToolButton *cyClose;

protected:

private:
    void FormCreate();
    void setRow(int row, const DriveRow &values);

};

} // namespace quorvane
