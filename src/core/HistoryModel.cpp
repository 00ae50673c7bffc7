/*
 * Holds the capture history as a table model: row 0 carries the column titles, the last row stays
 * empty for the next record, and the records lie between. Each row has an id in m_ids, kept index
 * by index with m_table through every insert, move, removal and rearrangement, so that a record
 * can be found again after rows shift. Rearrangements are lists of rows to keep, applied to table
 * and ids together under a reset. HistoryGridProxy shows the source without row 0 and, after a
 * reset, reveals rows slice by slice from a timer.
 */
#include "core/HistoryModel.h"

#include "core/Background.h"

#include <algorithm>

namespace quorvane {

const HistoryRow &historyHeaderTexts()
{
    static const HistoryRow texts{QStringLiteral("Date of entry"), QStringLiteral("Time of entry"),
                                  QStringLiteral("URL"),           QStringLiteral("Origin"),
                                  QStringLiteral("Validate"),      QStringLiteral("Domain"),
                                  QStringLiteral("IP")};
    return texts;
}

// Starts as the header row plus one empty row, each given a fresh id.
HistoryModel::HistoryModel(QObject *parent)
    : QAbstractTableModel(parent), m_table({historyHeaderTexts(), HistoryRow{}})
{
    giveIds(0);
}

void HistoryModel::giveIds(int from)
{
    // Rows before `from` keep their ids. The table must already have its new row count, since
    // m_ids is sized to it.
    m_ids.resize(count());
    for (qsizetype r = from; r < m_ids.size(); ++r)
        m_ids.set(r, newId());
}

void HistorySnapshot::keepRows(const std::vector<int> &rows)
{
    // Table and ids are gathered by the same list on two threads, so row i of each stays the same
    // record.
    runSplit([&] { table.keepRows(rows); }, [&] { ids = ids.gathered(rows); });
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kHistoryColumns;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // No index is no cell, and no fault of the caller's (views ask so).
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

bool HistoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags check refuses the header row, the empty last row and invalid indexes.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // The header row and the empty row are never typed into.
    if (index.row() == 0 || index.row() == count() - 1)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section;
    // Column titles are the cells of row 0, so a setCell on row 0 changes the headers.
    return section >= 0 && section < kHistoryColumns ? QVariant(cell(0, section)) : QVariant();
}

void HistoryModel::setCell(int r, int c, const QString &text)
{
    m_table.setCell(r, c, text);
    const QModelIndex at = index(r, c);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

int HistoryModel::rowOf(quint64 id, int hint) const
{
    // The hint is tried first, then the rows from the end; -1 when no row has the id.
    if (hint >= 0 && hint < count() && m_ids.at(hint) == id)
        return hint;
    // Fresh records sit near the end.
    for (int r = count() - 1; r >= 0; --r) {
        if (m_ids.at(r) == id)
            return r;
    }
    return -1;
}

bool HistoryModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int rowCount,
                            const QModelIndex &destinationParent, int destinationChild)
{
    // Only records move, and only among records: the header row and the empty row stay.
    const int last = count() - 1;
    // last is the empty row. destinationChild may equal last, which puts the block after every
    // record. A destination inside the block or just after it would leave the rows where they are,
    // and is refused.
    if (sourceParent.isValid() || destinationParent.isValid() || rowCount < 1 || sourceRow < 1
        || sourceRow + rowCount > last || destinationChild < 1 || destinationChild > last
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + rowCount))
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + rowCount - 1, {}, destinationChild))
        return false;
    // Both branches put the block in front of destinationChild by rotating table and ids alike.
    // With records A, B, C, D in rows 1 to 4, moving rows 3 and 4 to 1 rotates (1, 3, 5) and gives
    // C, D, A, B.
    const int end = sourceRow + rowCount;
    if (destinationChild < sourceRow) {
        m_table.rotateRows(destinationChild, sourceRow, end);
        m_ids.rotate(destinationChild, sourceRow, end);
    } else {
        m_table.rotateRows(sourceRow, end, destinationChild);
        m_ids.rotate(sourceRow, end, destinationChild);
    }
    endMoveRows();
    return true;
}

bool HistoryModel::removeRows(int row, int rowCount, const QModelIndex &parent)
{
    // Row 0 is never removed; ids go with their rows.
    if (parent.isValid() || row < 1 || rowCount < 1 || row + rowCount > count())
        return false;
    beginRemoveRows({}, row, row + rowCount - 1);
    m_table.removeRows(row, rowCount);
    m_ids.remove(row, rowCount);
    endRemoveRows();
    return true;
}

void HistoryModel::setRowCount(int rows)
{
    rows = std::max(rows, 1);
    // At least the header row stays. Shrinking drops ids with their rows; new rows get fresh ids.
    if (rows < count()) {
        beginRemoveRows({}, rows, count() - 1);
        m_table.resize(rows);
        m_ids.resize(rows);
        endRemoveRows();
    } else if (rows > count()) {
        beginInsertRows({}, count(), rows - 1);
        const int from = count();
        m_table.resize(rows);
        giveIds(from);
        endInsertRows();
    }
}

void HistoryModel::resetToHeader()
{
    beginResetModel();
    m_table = HistoryTable({historyHeaderTexts(), HistoryRow{}});
    giveIds(0);
    endResetModel();
}

quint64 HistoryModel::reserveIds()
{
    // More than the rows of the largest file read: each takes two bytes at least.
    constexpr quint64 kIdsPerLoad = quint64(1) << 32;
    // Hands out the start of a block of ids and moves the next id past it. withIds numbers a
    // loaded table from that start, row r getting firstId + r.
    return std::exchange(m_nextId, m_nextId + kIdsPerLoad);
}

HistorySnapshot HistoryModel::withIds(HistoryTable lines, quint64 firstId)
{
    const int rows = lines.rowCount();
    return {std::move(lines), SharedChunks<quint64>::made(rows, [firstId](qsizetype r) { return firstId + quint64(r); })};
}

HistorySnapshot HistoryModel::loadLines(HistorySnapshot lines)
{
    beginResetModel();
    // An empty load leaves only the header row. Otherwise the loaded table and ids take the
    // model's place, and the former ones go back to the caller in the returned snapshot.
    if (lines.table.rowCount() == 0) {
        m_table.resize(1);
        m_ids.resize(1);
    } else {
        std::swap(m_table, lines.table);
        std::swap(m_ids, lines.ids);
    }
    endResetModel();
    return lines;
}

void HistoryModel::appendLines(const HistoryTable &lines)
{
    // Row 0 of `lines` (their header) is not taken, so fewer than two lines add nothing.
    if (lines.rowCount() < 2)
        return;
    const int n = count();
    // The second line takes the former last row, the rest come after it.
    if (lines.rowCount() > 2)
        beginInsertRows({}, n, n + lines.rowCount() - 3);
    m_table.appendRows(lines, 1, n - 1);
    // The former empty row now holds a record, so it gets a fresh id like the rows after it.
    m_ids.set(n - 1, newId());
    giveIds(n);
    if (lines.rowCount() > 2)
        endInsertRows();
    emit dataChanged(index(n - 1, 0), index(n - 1, kHistoryColumns - 1));
}

std::optional<std::vector<int>> HistoryModel::arrangedRows(int rows, const std::vector<int> &order)
{
    const int records = int(order.size());
    // `order` lists the first records in their new order and must use each of rows 1 to
    // order.size() once; later records keep their place. With 5 rows, {3, 1, 2} gives {0, 3, 1, 2,
    // 4}. A repeat, row 0 or a row past the records gives nothing.
    if (records > rows - 2)
        return std::nullopt;
    std::vector<bool> seen(size_t(records) + 1, false);
    for (int row : order) {
        if (row < 1 || row > records || seen[size_t(row)])
            return std::nullopt;
        seen[size_t(row)] = true;
    }
    std::vector<int> kept;
    kept.reserve(size_t(rows));
    kept.push_back(0);
    kept.insert(kept.end(), order.begin(), order.end());
    for (int row = records + 1; row < rows; ++row)
        kept.push_back(row);
    return kept;
}

std::vector<int> HistoryModel::keptRows(int rows, const std::vector<int> &removed)
{
    // The header and the last row are never dropped; rows out of range are ignored and repeats do
    // no harm. With 5 rows, {2, 4, 0} keeps {0, 1, 3, 4}.
    std::vector<bool> drop(size_t(rows), false);
    for (int r : removed) {
        if (r >= 1 && r < rows - 1)
            drop[size_t(r)] = true;
    }
    std::vector<int> kept;
    kept.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        if (!drop[size_t(r)])
            kept.push_back(r);
    }
    return kept;
}

bool HistoryModel::arrangeRecords(const std::vector<int> &order)
{
    const std::optional<std::vector<int>> rows = arrangedRows(count(), order);
    if (!rows)
        return false;
    keepRows(*rows);
    return true;
}

void HistoryModel::removeRecordRows(const std::vector<int> &rows)
{
    const std::vector<int> kept = keptRows(count(), rows);
    if (int(kept.size()) != count())
        keepRows(kept);
}

std::vector<int> HistoryModel::positions(int rows, const std::vector<int> &kept)
{
    // The inverse of `kept`: each old row's new index, or -1 for a dropped row. {0, 3, 1, 2, 4}
    // gives {0, 2, 3, 1, 4}.
    std::vector<int> position(size_t(rows), -1);
    for (size_t i = 0; i < kept.size(); ++i)
        position[size_t(kept[i])] = int(i);
    return position;
}

// Takes `arranged`, made from `snapshot` by `position`, as the model's rows. Returns false and
// changes nothing when records were moved or removed since the snapshot, or when rowsChangedSince
// gives no answer.
bool HistoryModel::adopt(HistorySnapshot &arranged, const HistorySnapshot &snapshot, const std::vector<int> &position)
{
    // The records of the snapshot are where they were: rows were only added since.
    const qsizetype last = snapshot.ids.size() - 1;
    // Compares every id but the snapshot's last one, its empty row, which may have become a record
    // since.
    if (m_ids.size() <= last || !m_ids.startsWith(snapshot.ids, last))
        return false;
    const std::optional<std::vector<int>> changed = m_table.rowsChangedSince(snapshot.table, position);
    if (!changed)
        return false;
    SharedChunks<quint64> ids = std::move(arranged.ids);
    // The arranged ids lose the snapshot's empty row, and the model's ids from that row on follow
    // them, rows added since included. The former ids go back in `arranged`.
    ids.removeLast();
    ids.appendFrom(m_ids, last);
    beginResetModel();
    m_table.takeArranged(arranged.table, snapshot.table, position, *changed);
    arranged.ids = std::exchange(m_ids, std::move(ids));
    endResetModel();
    return true;
}

void HistoryModel::keepRows(const std::vector<int> &rows)
{
    beginResetModel();
    m_table.keepRows(rows);
    m_ids = m_ids.gathered(rows);
    endResetModel();
}

bool HistoryModel::EnsureEmptyRow()
{
    // The whole last row must be empty, not just its first cell: the next record fills
    // every cell of it, and a loaded row holding text elsewhere would be overwritten.
    if (count() >= 2 && m_table.isBlankRow(count() - 1))
        return false;
    setRowCount(count() + 1);
    return true;
}

quint64 HistoryModel::addRecord(const HistoryRow &cells)
{
    const quint64 id = newId();
    addRecord(CaptureRecord{id, cells});
    return id;
}

void HistoryModel::addRecord(const CaptureRecord &record)
{
    // The record fills the empty last row and keeps its own id, so a record taken by
    // takeRecordsFrom comes back with the id it had. A new empty row follows.
    EnsureEmptyRow();
    const int r = count() - 1;
    m_table.setRow(r, record.cells);
    m_ids.set(r, record.id);
    emit dataChanged(index(r, 0), index(r, kHistoryColumns - 1));
    setRowCount(count() + 1);
}

quint64 HistoryModel::addRecords(const std::vector<HistoryRow> &records)
{
    if (records.empty())
        return m_nextId;
    EnsureEmptyRow();
    const quint64 first = m_nextId;
    // The empty last row takes the first record; the others and the next empty row come
    // in after it.
    const int r = count() - 1;
    // With 3 rows and 3 records, row 2 takes the first record, rows 3 and 4 take the others, and
    // row 5 is the new empty row, its id right after the last record's.
    const int added = int(records.size());
    m_table.setRow(r, records.front());
    m_ids.set(r, newId());
    emit dataChanged(index(r, 0), index(r, kHistoryColumns - 1));
    beginInsertRows({}, r + 1, r + added);
    m_table.resize(r + 1 + added);
    m_ids.resize(r + 1 + added);
    for (int k = 1; k < added; ++k) {
        m_table.setRow(r + k, records[size_t(k)]);
        m_ids.set(r + k, newId());
    }
    m_ids.set(r + added, newId());
    endInsertRows();
    return first;
}

std::vector<CaptureRecord> HistoryModel::takeRecordsFrom(quint64 firstId)
{
    std::vector<CaptureRecord> taken;
    // Goes from the last record down, so removing row r shifts no row still to be checked.
    // Inserting in front keeps the taken records in row order.
    for (int r = count() - 2; r >= 0; --r) {
        if (m_ids.at(r) >= firstId) {
            taken.insert(taken.begin(), CaptureRecord{m_ids.at(r), row(r)});
            removeRows(r, 1);
        }
    }
    return taken;
}

HistoryGridProxy::HistoryGridProxy(HistoryModel *history, QObject *parent)
    : QAbstractProxyModel(parent), m_history(history)
{
    setSourceModel(history);
    m_shown = sourceRows();
    // A single shot with no interval: each slice waits for the event loop, so views paint between
    // slices.
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &HistoryGridProxy::showNextSlice);
    forwardSignals();
}

void HistoryGridProxy::showMore(int rows)
{
    const int more = std::min(rows, sourceRows() - m_shown);
    if (more <= 0)
        return;
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

void HistoryGridProxy::showNextSlice()
{
    showMore(kSlice);
    if (!showsAll())
        m_slices.start();
}

void HistoryGridProxy::showAll()
{
    m_slices.stop();
    showMore(sourceRows());
}

// Source row r is grid row r - 1; the source's row 0 is the grid's header. Changes among
// the rows not shown yet reach the views when their slice does.
void HistoryGridProxy::forwardSignals()
{
    // Turns a source row range into grid rows with row 0 cut off: source 0 to 3 gives grid 0 to 2.
    HistoryModel *h = m_history;
    // A change that reaches row 0 only changes the header.
    auto rows = [](int first, int last) { return std::pair{std::max(first, 1) - 1, last - 1}; };
    connect(h, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                if (topLeft.row() == 0)
                    emit headerDataChanged(Qt::Horizontal, 0, kHistoryColumns - 1);
                // Only the part within the shown rows is passed on. With 100 shown, a change to
                // source rows 90 to 150 reaches grid rows 89 to 99.
                const int first = std::max(topLeft.row(), 1) - 1;
                if (bottomRight.row() >= 1 && first < m_shown)
                    emit dataChanged(index(first, topLeft.column()),
                                     index(std::min(bottomRight.row() - 1, m_shown - 1), bottomRight.column()), roles);
            });
    connect(h, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(h, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset only the first slice is shown, and the timer brings the rest.
        m_shown = std::min(sourceRows(), kSlice);
        endResetModel();
        if (!showsAll())
            m_slices.start();
    });
    connect(h, &QAbstractItemModel::rowsAboutToBeInserted, this, [this, rows](const QModelIndex &, int first, int last) {
        const auto [f, l] = rows(first, last);
        // Rows inserted at or before the end of the shown rows become shown; rows further down
        // wait for their slice. With 100 shown, source row 101 is shown and source row 150 is not.
        m_changing = f <= m_shown ? l - f + 1 : 0;
        if (m_changing > 0)
            beginInsertRows({}, f, l);
    });
    connect(h, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_changing > 0) {
            m_shown += std::exchange(m_changing, 0);
            endInsertRows();
        }
    });
    connect(h, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, rows](const QModelIndex &, int first, int last) {
        const auto [f, l] = rows(first, last);
        // Only the shown part of the removed rows is announced, and m_shown shrinks by it.
        const int to = std::min(l, m_shown - 1);
        m_changing = f <= to ? to - f + 1 : 0;
        if (m_changing > 0)
            beginRemoveRows({}, f, to);
    });
    connect(h, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_changing > 0) {
            m_shown -= std::exchange(m_changing, 0);
            endRemoveRows();
        }
    });
    // A move that reaches rows not shown yet is shown as a reset.
    connect(h, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                // Shown as a move only when both the moved rows and the destination lie within the
                // shown rows, in grid numbering.
                m_moving = std::max(last, destination - 1) - 1 < m_shown;
                if (m_moving)
                    beginMoveRows({}, first - 1, last - 1, {}, destination - 1);
                else
                    beginResetModel();
            });
    connect(h, &QAbstractItemModel::rowsMoved, this, [this] {
        if (m_moving) {
            endMoveRows();
            return;
        }
        m_shown = std::min(sourceRows(), kSlice);
        endResetModel();
        if (!showsAll())
            m_slices.start();
    });
    // A reordering of the rows (a sort) moves the view's current cell and selection
    // along with their records.
    auto held = std::make_shared<std::pair<QModelIndexList, QList<QPersistentModelIndex>>>();
    connect(h, &QAbstractItemModel::layoutAboutToBeChanged, this, [this, held] {
        emit layoutAboutToBeChanged();
        // Views' persistent indexes are held as source persistent indexes, which follow their
        // records through the reordering, and are mapped back afterwards. One whose record lands
        // beyond the shown rows becomes invalid.
        held->first = persistentIndexList();
        held->second.clear();
        for (const QModelIndex &index : std::as_const(held->first))
            held->second.append(mapToSource(index));
    });
    connect(h, &QAbstractItemModel::layoutChanged, this, [this, held] {
        QModelIndexList now;
        for (const QPersistentModelIndex &source : std::as_const(held->second))
            now.append(mapFromSource(source));
        changePersistentIndexList(held->first, now);
        held->first.clear();
        held->second.clear();
        emit layoutChanged();
    });
    connect(h, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

QModelIndex HistoryGridProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= kHistoryColumns)
        return {};
    return createIndex(row, column);
}

QModelIndex HistoryGridProxy::parent(const QModelIndex &) const { return {}; }

int HistoryGridProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int HistoryGridProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kHistoryColumns;
}

QModelIndex HistoryGridProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    return m_history->index(proxyIndex.row() + 1, proxyIndex.column());
}

QModelIndex HistoryGridProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.row() < 1)
        return {};
    return index(sourceIndex.row() - 1, sourceIndex.column());
}

QVariant HistoryGridProxy::data(const QModelIndex &index, int role) const
{
    // Only the display is cut, to kDisplayLimit characters plus an ellipsis; editing gets the
    // whole text.
    QVariant value = QAbstractProxyModel::data(index, role);
    if (role == Qt::DisplayRole) {
        const QString text = value.toString();
        if (text.size() > kDisplayLimit)
            return QString(text.left(kDisplayLimit) + QChar(0x2026));
    }
    return value;
}

QVariant HistoryGridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return m_history->headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1: grid row 0, the first record, is labelled 1.
    return section + 1;
}

} // namespace quorvane
