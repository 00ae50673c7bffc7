/*
 * Implements the checkable URL list model and the reordering that is built off the GUI thread and
 * then adopted by it. Texts and marks sit in two parallel lists of equal length, and
 * m_checkedCount is kept equal to the number of ticked marks by every change. Each new item takes
 * the next identity after m_lastId. Whole-list changes go through replaceStore, which swaps both
 * lists under one model reset. A UrlListReordering copies the lists and m_lastId, is reworked
 * elsewhere, and adopt takes it only if the count and the last identity still match where it
 * started.
 */
#include "core/UrlListModel.h"

#include "core/Background.h"

#include <algorithm>

namespace quorvane {

namespace {

// Below this, freeing the former items is quicker than handing them to another thread.
constexpr qsizetype kFreedElsewhere = 10000;

// At or below kFreedElsewhere items nothing is taken, so the caller's list dies in its own scope;
// above it the list is moved to freeInBackground.
template <typename T>
void freeLater(T &&doomed, qsizetype size)
{
    if (size > kFreedElsewhere)
        freeInBackground(std::forward<T>(doomed));
}

// QList makes a list anew when an item goes in front of the first one (its spare room
// is at the end): a million items moved to fresh memory. Added at the end and rotated
// to the front, the item costs one shift within the room the list has.
template <typename T>
void insertAt(QList<T> &list, qsizetype row, T item)
{
    // A plain insert is used for any row past the first or for an empty list. Only a front insert
    // into a non-empty list appends and rotates: with 3 items, append makes 4 and move(3, 0) puts
    // the new one first.
    if (row > 0 || list.isEmpty()) {
        list.insert(row, std::move(item));
        return;
    }
    list.append(std::move(item));
    list.move(list.size() - 1, 0);
}

} // namespace

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    // The row check also rejects an index that outlived a removal.
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return text(index.row());
    case Qt::CheckStateRole:
        return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool UrlListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= count())
        return false;
    // Any value but Qt::Checked unticks, Qt::PartiallyChecked included.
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
    // A range past the end is refused whole: row 2 with 3 rows on 4 items fails, since 5 > 4.
    if (parent.isValid() || row < 0 || rows <= 0 || row + rows > count())
        return false;
    const auto first = m_marks.cbegin() + row;
    // Ticks are counted before removal so that the running count can drop by exactly that many;
    // m_sortedBy is kept, since removing items cannot unsort the rest.
    const auto ticked = std::count_if(first, first + rows, [](const Mark &mark) { return mark.checked; });
    beginRemoveRows({}, row, row + rows - 1);
    m_texts.remove(row, rows);
    m_marks.remove(row, rows);
    m_checkedCount -= int(ticked);
    endRemoveRows();
    if (ticked > 0)
        emit checksChanged();
    return true;
}

int UrlListModel::rowOf(ItemId id, int hint) const
{
    // The hint costs one comparison; without a match every mark is scanned.
    if (hint >= 0 && hint < count() && m_marks.at(hint).id == id)
        return hint;
    const auto found = std::find_if(m_marks.cbegin(), m_marks.cend(), [id](const Mark &mark) { return mark.id == id; });
    return found == m_marks.cend() ? -1 : int(found - m_marks.cbegin());
}

void UrlListModel::setChecked(int row, bool checked)
{
    // Setting the same state again emits nothing.
    if (m_marks.at(row).checked == checked)
        return;
    m_marks[row].checked = checked;
    m_checkedCount += checked ? 1 : -1;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit checksChanged();
}

void UrlListModel::setAllChecked(bool checked)
{
    if (m_marks.isEmpty())
        return;
    for (Mark &mark : m_marks)
        mark.checked = checked;
    m_checkedCount = checked ? count() : 0;
    // One signal spans all rows rather than one per row.
    emit dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
    emit checksChanged();
}

UrlListModel::Marks UrlListModel::newMarks(qsizetype count, ItemId &lastId, qsizetype spare)
{
    Marks marks;
    marks.reserve(count + spare);
    // Identities rise by one each: with lastId 10 and count 3 the marks get 11, 12 and 13, and
    // lastId ends at 13.
    marks.resize(count);
    for (Mark &mark : marks)
        mark.id = ++lastId;
    return marks;
}

void UrlListModel::append(const QString &text) { append(QStringList{text}); }

void UrlListModel::append(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    m_sortedBy.clear();
    // New rows run from the old count to the old count plus the number of texts, less one.
    beginInsertRows({}, count(), count() + int(texts.size()) - 1);
    m_texts.append(texts);
    m_marks.append(newMarks(texts.size(), m_lastId));
    endInsertRows();
}

void UrlListModel::insert(int row, const QString &text)
{
    m_sortedBy.clear();
    beginInsertRows({}, row, row);
    insertAt(m_texts, row, text);
    insertAt(m_marks, row, Mark{++m_lastId, false});
    endInsertRows();
}

void UrlListModel::replaceStore(QStringList texts, Marks marks, int checked, const QString &sortedBy)
{
    const int checkedBefore = m_checkedCount;
    beginResetModel();
    // The former lists stay alive until after endResetModel, so views never see them freed
    // mid-reset.
    QStringList oldTexts = std::exchange(m_texts, std::move(texts));
    Marks oldMarks = std::exchange(m_marks, std::move(marks));
    m_checkedCount = checked;
    m_sortedBy = sortedBy;
    endResetModel();
    const qsizetype oldCount = oldTexts.size();
    // Texts and marks are equal in length, so one count decides for both.
    freeLater(std::move(oldTexts), oldCount);
    freeLater(std::move(oldMarks), oldCount);
    // checksChanged fires only when the ticked count differs.
    if (checked != checkedBefore)
        emit checksChanged();
}

void UrlListModel::replaceAll(QStringList texts, const QString &sortedBy)
{
    // Room for the captures that follow a load: growing a million marks then would
    // copy them on the GUI thread. It is address space only until they come.
    Marks marks = newMarks(texts.size(), m_lastId, texts.size() / 8);
    replaceStore(std::move(texts), std::move(marks), 0, sortedBy);
}

int UrlListModel::removeChecked(int *followRow)
{
    if (m_checkedCount == 0)
        return 0;
    const int removed = m_checkedCount;
    // The followed row moves up by the ticked items above it: row 5 with 2 ticked above becomes
    // row 3; a ticked row becomes -1.
    if (followRow && *followRow >= 0 && *followRow < count()) {
        const int row = *followRow;
        const auto before = std::count_if(m_marks.cbegin(), m_marks.cbegin() + row,
                                          [](const Mark &mark) { return mark.checked; });
        *followRow = m_marks.at(row).checked ? -1 : row - int(before);
    }
    QStringList texts;
    Marks marks;
    texts.reserve(count() - removed);
    marks.reserve(count() - removed);
    // Unticked items keep their identities in order, so no reset count of zero is wrong.
    for (qsizetype row = 0; row < count(); ++row) {
        if (!m_marks.at(row).checked) {
            texts.append(m_texts.at(row));
            marks.append(m_marks.at(row));
        }
    }
    // One reset instead of a removal signal per item keeps this fast on long lists.
    replaceStore(std::move(texts), std::move(marks), 0, m_sortedBy);
    return removed;
}

void UrlListModel::keepInOrder(const std::vector<qsizetype> &rows, Ticks ticks)
{
    QStringList texts;
    Marks marks;
    texts.reserve(qsizetype(rows.size()));
    marks.reserve(qsizetype(rows.size()));
    int checked = 0;
    for (const qsizetype row : rows) {
        // Rows must be valid; with Ticks::Clear every item comes unticked and the count is 0.
        const bool tick = ticks == Ticks::Keep && m_marks.at(row).checked;
        texts.append(m_texts.at(row));
        marks.append(Mark{m_marks.at(row).id, tick});
        checked += tick;
    }
    replaceStore(std::move(texts), std::move(marks), checked, QString());
}

bool UrlListModel::adopt(UrlListReordering &reordering)
{
    // A list that grew has a newer last identity; one that shrank has another count.
    if (reordering.m_startLastId != m_lastId || reordering.m_startCount != count())
        return false;
    // The list takes over the identities the reordering issued, so they are never given twice.
    m_lastId = reordering.m_lastId;
    replaceStore(std::exchange(reordering.m_texts, {}), std::exchange(reordering.m_marks, {}), 0, QString());
    const qsizetype appended = reordering.m_appended.size();
    freeLater(std::exchange(reordering.m_appended, {}), appended);
    // The reordering is left empty, and its start values no longer match the list.
    reordering = {};
    return true;
}

UrlListReordering::UrlListReordering(const UrlListModel &list)
    : m_texts(list.m_texts), m_marks(list.m_marks), m_startCount(list.count()), m_startLastId(list.m_lastId),
      m_lastId(list.m_lastId)
{
}

UrlListReordering UrlListReordering::replacing(const UrlListModel &list)
{
    UrlListReordering replacement;
    replacement.m_startCount = list.count();
    // No texts are copied: whatever is appended or put in later replaces every item.
    replacement.m_startLastId = replacement.m_lastId = list.m_lastId;
    return replacement;
}

void UrlListReordering::replaceWith(QStringList texts)
{
    // newMarks advances this reordering's m_lastId, not the list's.
    m_marks = UrlListModel::newMarks(texts.size(), m_lastId, texts.size() / 8);
    m_texts = std::move(texts);
    m_appended.clear();
}

void UrlListReordering::append(const QStringList &texts)
{
    m_texts.append(texts);
    m_marks.append(UrlListModel::newMarks(texts.size(), m_lastId));
    // Kept apart so the caller can still add these texts if adoption fails.
    m_appended.append(texts);
}

void UrlListReordering::keepInOrder(const std::vector<qsizetype> &rows)
{
    // With room for the captures that follow, made here rather than on the GUI thread.
    const auto room = qsizetype(rows.size() + rows.size() / 8);
    QStringList texts;
    UrlListModel::Marks marks;
    texts.reserve(room);
    marks.reserve(room);
    for (const qsizetype row : rows) {
        texts.append(m_texts.at(row));
        marks.append({m_marks.at(row).id, false});
    }
    m_texts = std::move(texts);
    m_marks = std::move(marks);
}

} // namespace quorvane
