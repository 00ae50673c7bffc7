#pragma once

#include "core/HistoryTable.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvane {

// A record that is one of the table's rows, known by its identity.
struct CaptureRecord {
    quint64 id = 0;
    HistoryRow cells;
};

// The table and its records' identities as they were at one moment: costs next to
// nothing to make, and may be read and rearranged on another thread.
struct HistorySnapshot {
    HistoryTable table;
    SharedChunks<quint64> ids;
    // Keeps the rows at `rows`, in that order, with their identities.
    void keepRows(const std::vector<int> &rows);
};

// "Date of entry", "Time of entry", "URL", "Origin", "Validate", "Domain", "IP".
const HistoryRow &historyHeaderTexts();

// The capture history table. Row 0 holds the header texts as data (a load may replace
// them), records follow, and the last row is the empty row the next record fills.
// Every row carries an identity so that late answers (name lookups) find their record
// wherever sorting, moving or deleting has put it.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HistoryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    int count() const { return m_table.rowCount(); }
    // Only the header row and the empty row.
    bool isEmpty() const { return count() <= 2; }
    HistoryRow row(int r) const { return m_table.row(r); }
    QString cell(int r, int c) const { return m_table.cell(r, c); }
    void setCell(int r, int c, const QString &text);
    // The row of a record, or -1 when it is gone. `hint` is where to look first.
    int rowOf(quint64 id, int hint = -1) const;
    // The identity the next new row will get; rows made from now on have one at least this.
    quint64 nextId() const { return m_nextId; }
    // The cells; a copy is a snapshot for writing while the table goes on changing.
    const HistoryTable &table() const { return m_table; }
    HistorySnapshot snapshot() const { return {m_table, m_ids}; }
    // The rows that arrangeRecords and removeRecordRows keep, in their order, for a
    // table of `rows` rows; nothing when `order` is no list of records 1..n, each once.
    static std::optional<std::vector<int>> arrangedRows(int rows, const std::vector<int> &order);
    static std::vector<int> keptRows(int rows, const std::vector<int> &removed);
    // Where each row of a table of `rows` rows goes when `kept` rows are kept, -1 for
    // the rows dropped.
    static std::vector<int> positions(int rows, const std::vector<int> &kept);
    // Takes in, with one reset, what was made elsewhere from `snapshot` with the rows of
    // arrangedRows or keptRows, `position` saying where each row went (see
    // HistoryTable::rowsChangedSince). Records added and cells filled since stay. False,
    // changing nothing, when records moved or went since, or a change forbids it.
    bool adopt(HistorySnapshot &arranged, const HistorySnapshot &snapshot, const std::vector<int> &position);

    // Fewer rows drop those beyond; more rows come empty. Never below 1.
    void setRowCount(int rows);
    // The header row and one empty row.
    void resetToHeader();
    // Overwrite load: line k fills row k-1, so the first line becomes the header row;
    // no lines keep the header row alone.
    void loadLines(HistoryTable lines) { loadLines(withIds(std::move(lines), reserveIds())); }
    // The same for lines given their identities elsewhere (withIds, on a worker) from a
    // range reserveIds gave: a million identities take too long for the GUI thread.
    // Returns the former rows, for freeing elsewhere.
    HistorySnapshot loadLines(HistorySnapshot lines);
    quint64 reserveIds();
    static HistorySnapshot withIds(HistoryTable lines, quint64 firstId);
    void loadLines(const std::vector<HistoryRow> &lines) { loadLines(HistoryTable(lines)); }
    // Append load: lines after the first fill the former last row onwards; fewer than
    // two lines change nothing.
    void appendLines(const HistoryTable &lines);
    // Puts records 1..order.size() in the order given: `order` lists those rows, each
    // once; later rows stay where they are. One reset. False (nothing changes) when
    // `order` is no such list.
    bool arrangeRecords(const std::vector<int> &order);
    // Removes the given records in one reset; the header row and the last row stay.
    void removeRecordRows(const std::vector<int> &rows);
    // Adds an empty row unless the last row already is one. Returns whether it added.
    bool EnsureEmptyRow();

    // Fills the empty last row with `cells` as a new record and adds the next empty row.
    quint64 addRecord(const HistoryRow &cells);
    // Adds the records in order as `addRecord` would, with one insertion of rows: a page of
    // links is recorded without a notice to the views for every link. Answers the first
    // record's identity; the others follow it one by one.
    quint64 addRecords(const std::vector<HistoryRow> &records);
    // Puts a record that was taken out back in, as `addRecord` would, keeping its identity.
    void addRecord(const CaptureRecord &record);
    // Takes out the records (never the last row) whose identity is at least `firstId`.
    std::vector<CaptureRecord> takeRecordsFrom(quint64 firstId);

private:
    quint64 newId() { return m_nextId++; }
    // Identities for rows [from, count()).
    void giveIds(int from);
    // Keeps the rows at `rows`, in that order, with their identities; one reset.
    void keepRows(const std::vector<int> &rows);
    HistoryTable m_table;
    SharedChunks<quint64> m_ids;
    quint64 m_nextId = 1;
};

// Shows the history in a table view: row 0 becomes the horizontal header, so it stays
// in view and cannot be selected or edited; the other rows follow, numbered as in the
// table. Display texts are cut short so that a huge cell cannot stall painting. Rows map
// by a fixed offset, so a million rows cost nothing to map.
//
// A view keeps an entry for every row it is told of, and takes a million at once in one
// long stall: after a reset a long table is shown in slices, one per turn of the event
// loop, the rows not yet shown being those at the end.
class HistoryGridProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit HistoryGridProxy(HistoryModel *history, QObject *parent = nullptr);
    // Shows every row now: for a command that goes to a row that may not be shown yet.
    void showAll();
    bool showsAll() const { return m_shown == sourceRows(); }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kDisplayLimit = 2000;
    // Rows a view takes in one turn: a few milliseconds.
    static constexpr int kSlice = 100000;

private:
    void forwardSignals();
    int sourceRows() const { return std::max(m_history->count() - 1, 0); }
    // Shows up to `rows` more rows at the end.
    void showMore(int rows);
    void showNextSlice();
    HistoryModel *m_history;
    // Rows the views know of: the first ones of the table.
    int m_shown = 0;
    // Rows inserted or removed in the shown part, between the two signals.
    int m_changing = 0;
    bool m_moving = false;
    QTimer m_slices;
};

} // namespace quorvane
