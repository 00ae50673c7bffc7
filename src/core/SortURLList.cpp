#include "core/SortURLList.h"

#include "core/UrlListModel.h"

namespace quorvane {

void SortURLList(UrlListModel &list, const QLocale &locale)
{
    const QStringList texts = list.texts();
    const std::vector<CollatedEntry> order =
        collatedOrder(texts.size(), [&texts](qsizetype i) { return texts[i]; }, locale);
    // The items themselves move, so each keeps its identity through the sort.
    std::vector<qsizetype> sorted;
    sorted.reserve(order.size());
    for (const CollatedEntry &entry : order) {
        if (!entry.equalsPrevious)
            sorted.push_back(entry.index);
    }
    list.keepInOrder(sorted);
}

} // namespace quorvane
