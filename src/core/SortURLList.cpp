#include "core/SortURLList.h"

#include "core/UrlListModel.h"

namespace quorvane {

void SortURLList(UrlListModel &list, const QLocale &locale)
{
    const QStringList texts = list.texts();
    const std::vector<CollatedEntry> order =
        collatedOrder(texts.size(), [&texts](qsizetype i) { return texts[i]; }, locale);
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const CollatedEntry &entry : order) {
        if (!entry.equalsPrevious)
            sorted.append(texts[entry.index]);
    }
    list.replaceAll(sorted);
}

} // namespace quorvane
