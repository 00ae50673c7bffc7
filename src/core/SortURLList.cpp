#include "core/SortURLList.h"

#include "core/UrlListModel.h"

#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvane {

QCollator urlCollator()
{
    QLocale locale = QLocale::system();
    // The C locale compares code units and ignores the case setting; use a real one.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void SortURLList(UrlListModel &list, const QCollator &collator)
{
    const QStringList texts = list.texts();
    const qsizetype n = texts.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(n));
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));

    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so of equal texts the one that stood first leads its run.
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });

    QStringList sorted;
    sorted.reserve(n);
    const QCollatorSortKey *previous = nullptr;
    for (qsizetype i : order) {
        const QCollatorSortKey &key = keys[size_t(i)];
        if (previous && previous->compare(key) == 0)
            continue;
        sorted.append(texts[i]);
        previous = &key;
    }
    list.replaceAll(sorted);
}

} // namespace quorvane
