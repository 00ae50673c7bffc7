#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

namespace quorvane {

// An ordered list of texts, each with a tick mark; the model behind every checkable
// URL list of the program. Texts are kept exactly as given, never normalised.
class UrlListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const QString &text(int row) const { return m_items[size_t(row)].text; }
    bool isChecked(int row) const { return m_items[size_t(row)].checked; }
    int checkedCount() const { return m_checkedCount; }
    QStringList texts() const;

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

signals:
    // A tick mark changed, by the user or by a command.
    void checksChanged();

private:
    struct Item {
        QString text;
        bool checked = false;
    };
    // Room for `extra` more items, growing by doubling so that one-at-a-time additions
    // do not copy the whole list each time.
    void reserveMore(size_t extra);

    std::vector<Item> m_items;
    int m_checkedCount = 0;
    QString m_sortedBy;
};

} // namespace quorvane
