#include "core/HistoryModel.h"

namespace quorvane {

const HistoryRow &historyHeaderTexts()
{
    static const HistoryRow texts{QStringLiteral("Date of entry"), QStringLiteral("Time of entry"),
                                  QStringLiteral("URL"),           QStringLiteral("Origin"),
                                  QStringLiteral("Validate"),      QStringLiteral("Domain"),
                                  QStringLiteral("IP")};
    return texts;
}

namespace {

bool isBlank(const HistoryRow &row)
{
    for (const QString &cell : row) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

} // namespace

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_rows = {historyHeaderTexts(), HistoryRow{}};
    m_ids = {newId(), newId()};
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

bool HistoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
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
    return section >= 0 && section < kHistoryColumns ? QVariant(cell(0, section)) : QVariant();
}

void HistoryModel::setCell(int r, int c, const QString &text)
{
    m_rows[size_t(r)][size_t(c)] = text;
    const QModelIndex at = index(r, c);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

int HistoryModel::rowOf(quint64 id, int hint) const
{
    if (hint >= 0 && hint < count() && m_ids[size_t(hint)] == id)
        return hint;
    // Fresh records sit near the end.
    for (int r = count() - 1; r >= 0; --r) {
        if (m_ids[size_t(r)] == id)
            return r;
    }
    return -1;
}

bool HistoryModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int rowCount,
                            const QModelIndex &destinationParent, int destinationChild)
{
    // Only records move, and only among records: the header row and the empty row stay.
    const int last = count() - 1;
    if (sourceParent.isValid() || destinationParent.isValid() || rowCount < 1 || sourceRow < 1
        || sourceRow + rowCount > last || destinationChild < 1 || destinationChild > last
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + rowCount))
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + rowCount - 1, {}, destinationChild))
        return false;
    auto move = [&](auto &v) {
        auto first = v.begin() + sourceRow;
        auto end = first + rowCount;
        if (destinationChild < sourceRow)
            std::rotate(v.begin() + destinationChild, first, end);
        else
            std::rotate(first, end, v.begin() + destinationChild);
    };
    move(m_rows);
    move(m_ids);
    endMoveRows();
    return true;
}

bool HistoryModel::removeRows(int row, int rowCount, const QModelIndex &parent)
{
    if (parent.isValid() || row < 1 || rowCount < 1 || row + rowCount > count())
        return false;
    beginRemoveRows({}, row, row + rowCount - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + rowCount);
    m_ids.erase(m_ids.begin() + row, m_ids.begin() + row + rowCount);
    endRemoveRows();
    return true;
}

void HistoryModel::setRowCount(int rows)
{
    rows = std::max(rows, 1);
    if (rows < count()) {
        beginRemoveRows({}, rows, count() - 1);
        m_rows.resize(size_t(rows));
        m_ids.resize(size_t(rows));
        endRemoveRows();
    } else if (rows > count()) {
        beginInsertRows({}, count(), rows - 1);
        while (count() < rows) {
            m_rows.emplace_back();
            m_ids.push_back(newId());
        }
        endInsertRows();
    }
}

void HistoryModel::resetToHeader()
{
    beginResetModel();
    m_rows = {historyHeaderTexts(), HistoryRow{}};
    m_ids = {newId(), newId()};
    endResetModel();
}

void HistoryModel::loadLines(std::vector<HistoryRow> lines)
{
    beginResetModel();
    if (lines.empty()) {
        m_rows.resize(1);
        m_ids.resize(1);
    } else {
        m_rows = std::move(lines);
        m_ids.resize(m_rows.size());
        for (quint64 &id : m_ids)
            id = newId();
    }
    endResetModel();
}

void HistoryModel::appendLines(std::vector<HistoryRow> lines)
{
    if (lines.size() < 2)
        return;
    const int n = count();
    // The second line takes the former last row, the rest come after it.
    m_rows[size_t(n - 1)] = std::move(lines[1]);
    m_ids[size_t(n - 1)] = newId();
    emit dataChanged(index(n - 1, 0), index(n - 1, kHistoryColumns - 1));
    if (lines.size() > 2) {
        beginInsertRows({}, n, n + int(lines.size()) - 3);
        m_rows.reserve(m_rows.size() + lines.size() - 2);
        for (size_t k = 2; k < lines.size(); ++k) {
            m_rows.push_back(std::move(lines[k]));
            m_ids.push_back(newId());
        }
        endInsertRows();
    }
}

bool HistoryModel::arrangeRecords(const std::vector<int> &order)
{
    const int records = int(order.size());
    if (records > count() - 2)
        return false;
    std::vector<bool> seen(size_t(records) + 1, false);
    for (int row : order) {
        if (row < 1 || row > records || seen[size_t(row)])
            return false;
        seen[size_t(row)] = true;
    }
    beginResetModel();
    std::vector<HistoryRow> rows;
    std::vector<quint64> ids;
    rows.reserve(m_rows.size());
    ids.reserve(m_ids.size());
    auto take = [&](size_t row) {
        rows.push_back(std::move(m_rows[row]));
        ids.push_back(m_ids[row]);
    };
    take(0);
    for (int row : order)
        take(size_t(row));
    for (size_t row = size_t(records) + 1; row < m_rows.size(); ++row)
        take(row);
    m_rows.swap(rows);
    m_ids.swap(ids);
    endResetModel();
    return true;
}

void HistoryModel::removeRecordRows(const std::vector<int> &rows)
{
    std::vector<bool> drop(m_rows.size(), false);
    bool any = false;
    for (int r : rows) {
        if (r >= 1 && r < count() - 1)
            any = drop[size_t(r)] = true;
    }
    if (!any)
        return;
    beginResetModel();
    size_t kept = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (drop[r])
            continue;
        if (kept != r) {
            m_rows[kept] = std::move(m_rows[r]);
            m_ids[kept] = m_ids[r];
        }
        ++kept;
    }
    m_rows.resize(kept);
    m_ids.resize(kept);
    endResetModel();
}

bool HistoryModel::EnsureEmptyRow()
{
    // The whole last row must be empty, not just its first cell: the next record fills
    // every cell of it, and a loaded row holding text elsewhere would be overwritten.
    if (count() >= 2 && isBlank(m_rows.back()))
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
    EnsureEmptyRow();
    const int r = count() - 1;
    m_rows[size_t(r)] = record.cells;
    m_ids[size_t(r)] = record.id;
    emit dataChanged(index(r, 0), index(r, kHistoryColumns - 1));
    setRowCount(count() + 1);
}

std::vector<CaptureRecord> HistoryModel::takeRecordsFrom(quint64 firstId)
{
    std::vector<CaptureRecord> taken;
    for (int r = count() - 2; r >= 0; --r) {
        if (m_ids[size_t(r)] >= firstId) {
            taken.insert(taken.begin(), CaptureRecord{m_ids[size_t(r)], m_rows[size_t(r)]});
            beginRemoveRows({}, r, r);
            m_rows.erase(m_rows.begin() + r);
            m_ids.erase(m_ids.begin() + r);
            endRemoveRows();
        }
    }
    return taken;
}

HistoryGridProxy::HistoryGridProxy(HistoryModel *history, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
    setSourceModel(history);
    connect(history, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &) {
                if (topLeft.row() == 0)
                    emit headerDataChanged(Qt::Horizontal, 0, kHistoryColumns - 1);
            });
}

QVariant HistoryGridProxy::data(const QModelIndex &index, int role) const
{
    QVariant value = QSortFilterProxyModel::data(index, role);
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
        return sourceModel()->headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return {};
    return mapToSource(index(section, 0)).row();
}

bool HistoryGridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow != 0;
}

} // namespace quorvane
