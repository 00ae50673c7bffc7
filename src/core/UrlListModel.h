#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <vector>

namespace quorvane {

class UrlListReordering;

// An ordered list of texts, each with a tick mark; the model behind every checkable
// URL list of the program. Texts are kept exactly as given, never normalised.
class UrlListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // An item's identity: stays with the item across sorts and other changes of the list,
    // so work that awaits can find its items again. 32 bits keep an item as small as it
    // was; an identity comes round again only after four billion more items were made.
    using ItemId = quint32;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    int count() const { return int(m_texts.size()); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    const QString &text(int row) const { return m_texts.at(row); }
    bool isChecked(int row) const { return m_marks.at(row).checked; }
    int checkedCount() const { return m_checkedCount; }
    // Shares the list's texts: no copy is made until one of the two changes.
    QStringList texts() const { return m_texts; }
    ItemId idAt(int row) const { return m_marks.at(row).id; }
    // Row of the item, or -1 once it has gone; `hint` is where it is expected to be.
    int rowOf(ItemId id, int hint = -1) const;

    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    void append(const QString &text);
    void append(const QStringList &texts);
    // Puts one unticked item at `row`.
    void insert(int row, const QString &text);
    // Replaces every item; all come unticked. `sortedBy` names the collation the texts
    // are known to be sorted and duplicate-free by, if any.
    void replaceAll(QStringList texts, const QString &sortedBy = {});
    void clear() { replaceAll({}); }
    // The collation the list is known to be sorted and duplicate-free by, or empty when
    // it may be unsorted. Appending or replacing forgets it; removing items keeps it.
    const QString &sortedBy() const { return m_sortedBy; }
    void setSortedBy(const QString &collation) { m_sortedBy = collation; }
    // Removes every ticked item; returns how many went. When `followRow` names an item,
    // it is updated to that item's new row, or -1 when the item went.
    int removeChecked(int *followRow = nullptr);
    enum class Ticks { Clear, Keep };
    // Keeps only the items at `rows` (each row once), in that order, each with its
    // identity and, when asked, its tick mark. The list is then not known to be sorted.
    void keepInOrder(const std::vector<qsizetype> &rows, Ticks ticks = Ticks::Clear);
    // Puts in place, with one reset, the items a reordering started from this list
    // built elsewhere; the list is then not known to be sorted. False, leaving both
    // unchanged, when the list changed since the reordering started.
    bool adopt(UrlListReordering &reordering);

signals:
    // A tick mark changed, by the user or by a command.
    void checksChanged();

private:
    friend class UrlListReordering;
    // What an item carries beside its text. Texts and marks are kept in two implicitly
    // shared lists: a copy for work on another thread costs nothing, and a list read
    // from a file goes in without its million texts being moved one by one.
    struct Mark {
        ItemId id = 0;
        bool checked = false;
    };
    using Marks = QList<Mark>;
    // Marks of `count` new unticked items, with identities after `lastId`, and room
    // for `spare` more.
    static Marks newMarks(qsizetype count, ItemId &lastId, qsizetype spare = 0);
    // Puts in new texts and marks with one reset; the former ones are freed elsewhere.
    void replaceStore(QStringList texts, Marks marks, int checked, const QString &sortedBy);

    QStringList m_texts;
    Marks m_marks;
    int m_checkedCount = 0;
    ItemId m_lastId = 0;
    QString m_sortedBy;
};

// The items of a list put in a new order off the GUI thread: moving a million items one
// by one there stalls every window. Made from the list on the GUI thread; appended to
// and reordered on any one thread; then adopted by the list.
class UrlListReordering {
public:
    UrlListReordering() = default;
    // The list's items as they are now, each with its identity and tick mark.
    explicit UrlListReordering(const UrlListModel &list);
    // None of the list's items: what is appended or put in replaces them all.
    static UrlListReordering replacing(const UrlListModel &list);

    // Puts `texts` in place of the items, unticked, with identities the list has not
    // given yet and room for the captures that follow.
    void replaceWith(QStringList texts);

    // Adds unticked items after the others, with identities the list has not given yet.
    void append(const QStringList &texts);
    QStringList texts() const { return m_texts; }
    // What append added, for when the list changed and this cannot be adopted.
    const QStringList &appended() const { return m_appended; }
    // Keeps only the items at `rows` (each row once), in that order, each with its
    // identity, all unticked.
    void keepInOrder(const std::vector<qsizetype> &rows);

private:
    friend class UrlListModel;
    QStringList m_texts;
    UrlListModel::Marks m_marks;
    QStringList m_appended;
    // What the list was when this started; it is adopted only if it still is.
    qsizetype m_startCount = 0;
    UrlListModel::ItemId m_startLastId = 0;
    UrlListModel::ItemId m_lastId = 0;
};

} // namespace quorvane
