#include "core/UrlListModel.h"

#include <QThreadPool>

#include <algorithm>

namespace quorvane {

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Item &item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return item.text;
    case Qt::CheckStateRole:
        return item.checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool UrlListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= count())
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
        | Qt::ItemNeverHasChildren;
}

bool UrlListModel::removeRows(int row, int rows, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || rows <= 0 || row + rows > count())
        return false;
    const auto first = m_items.begin() + row;
    const auto ticked = std::count_if(first, first + rows, [](const Item &item) { return item.checked; });
    beginRemoveRows({}, row, row + rows - 1);
    m_items.erase(first, first + rows);
    m_checkedCount -= int(ticked);
    endRemoveRows();
    if (ticked > 0)
        emit checksChanged();
    return true;
}

QStringList UrlListModel::texts() const
{
    QStringList result;
    result.reserve(count());
    for (const Item &item : m_items)
        result.append(item.text);
    return result;
}

int UrlListModel::rowOf(ItemId id, int hint) const
{
    if (hint >= 0 && hint < count() && m_items[size_t(hint)].id == id)
        return hint;
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [id](const Item &item) { return item.id == id; });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

void UrlListModel::setChecked(int row, bool checked)
{
    Item &item = m_items[size_t(row)];
    if (item.checked == checked)
        return;
    item.checked = checked;
    m_checkedCount += checked ? 1 : -1;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit checksChanged();
}

void UrlListModel::setAllChecked(bool checked)
{
    if (m_items.empty())
        return;
    for (Item &item : m_items)
        item.checked = checked;
    m_checkedCount = checked ? count() : 0;
    emit dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
    emit checksChanged();
}

void UrlListModel::reserveMore(size_t extra)
{
    const size_t needed = m_items.size() + extra;
    if (needed > m_items.capacity())
        m_items.reserve(std::max(needed, m_items.capacity() * 2));
}

void UrlListModel::append(const QString &text) { append(QStringList{text}); }

void UrlListModel::append(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    m_sortedBy.clear();
    beginInsertRows({}, count(), count() + int(texts.size()) - 1);
    reserveMore(size_t(texts.size()));
    for (const QString &text : texts)
        m_items.push_back(newItem(text));
    endInsertRows();
}

void UrlListModel::insert(int row, const QString &text)
{
    m_sortedBy.clear();
    beginInsertRows({}, row, row);
    reserveMore(1);
    m_items.insert(m_items.begin() + row, newItem(text));
    endInsertRows();
}

void UrlListModel::replaceAll(QStringList texts, const QString &sortedBy)
{
    const bool hadChecks = m_checkedCount > 0;
    beginResetModel();
    std::vector<Item> old;
    old.swap(m_items);
    m_items.reserve(size_t(texts.size()));
    for (QString &text : texts)
        m_items.push_back(newItem(std::move(text)));
    // Freeing a million texts takes longer than a window may stall: done elsewhere.
    if (old.size() > 10000)
        QThreadPool::globalInstance()->start([old = std::move(old)] {});
    m_checkedCount = 0;
    m_sortedBy = sortedBy;
    endResetModel();
    if (hadChecks)
        emit checksChanged();
}

int UrlListModel::removeChecked(int *followRow)
{
    if (m_checkedCount == 0)
        return 0;
    const int removed = m_checkedCount;
    if (followRow && *followRow >= 0 && *followRow < count()) {
        const int row = *followRow;
        const auto before = std::count_if(m_items.begin(), m_items.begin() + row,
                                          [](const Item &item) { return item.checked; });
        *followRow = m_items[size_t(row)].checked ? -1 : row - int(before);
    }
    // One reset instead of a removal signal per item keeps this fast on long lists.
    beginResetModel();
    std::erase_if(m_items, [](const Item &item) { return item.checked; });
    m_checkedCount = 0;
    endResetModel();
    emit checksChanged();
    return removed;
}

void UrlListModel::keepInOrder(const std::vector<qsizetype> &rows, Ticks ticks)
{
    const int checkedBefore = m_checkedCount;
    std::vector<Item> kept;
    kept.reserve(rows.size());
    int checked = 0;
    for (const qsizetype row : rows) {
        Item &item = m_items[size_t(row)];
        const bool tick = ticks == Ticks::Keep && item.checked;
        kept.push_back({std::move(item.text), item.id, tick});
        checked += tick;
    }
    beginResetModel();
    std::vector<Item> old;
    old.swap(m_items);
    m_items = std::move(kept);
    m_checkedCount = checked;
    m_sortedBy.clear();
    // Dropped texts of a long list are freed off the GUI thread.
    if (old.size() > 10000)
        QThreadPool::globalInstance()->start([old = std::move(old)] {});
    endResetModel();
    if (checked != checkedBefore)
        emit checksChanged();
}

bool UrlListModel::adopt(UrlListReordering &reordering)
{
    if (reordering.m_startLastId != m_lastId || reordering.m_startCount != m_items.size())
        return false;
    const bool hadChecks = m_checkedCount > 0;
    beginResetModel();
    m_items.swap(reordering.m_items);
    m_lastId = reordering.m_lastId;
    m_checkedCount = 0;
    m_sortedBy.clear();
    endResetModel();
    // The former items of a long list are freed off the GUI thread.
    if (reordering.m_items.size() > 10000 || reordering.m_appended.size() > 10000)
        QThreadPool::globalInstance()->start([old = std::move(reordering)] {});
    else
        reordering = {};
    if (hadChecks)
        emit checksChanged();
    return true;
}

UrlListReordering::UrlListReordering(const UrlListModel &list)
    : m_items(list.m_items), m_startCount(list.m_items.size()), m_startLastId(list.m_lastId),
      m_lastId(list.m_lastId)
{
}

void UrlListReordering::append(const QStringList &texts)
{
    m_items.reserve(m_items.size() + size_t(texts.size()));
    for (const QString &text : texts)
        m_items.push_back({text, ++m_lastId, false});
    m_appended.append(texts);
}

QStringList UrlListReordering::texts() const
{
    QStringList result;
    result.reserve(qsizetype(m_items.size()));
    for (const UrlListModel::Item &item : m_items)
        result.append(item.text);
    return result;
}

void UrlListReordering::keepInOrder(const std::vector<qsizetype> &rows)
{
    std::vector<UrlListModel::Item> kept;
    kept.reserve(rows.size());
    for (const qsizetype row : rows) {
        UrlListModel::Item &item = m_items[size_t(row)];
        kept.push_back({std::move(item.text), item.id, false});
    }
    m_items = std::move(kept);
}

} // namespace quorvane
