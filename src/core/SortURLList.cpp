#include "core/SortURLList.h"

#include "core/UrlListModel.h"

#include <QSet>

namespace quorvane {

namespace {

// Texts that collate equal are the same only when they differ in letter case alone.
bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString collationName(const QLocale &locale)
{
    return QStringLiteral("icu-secondary/") + locale.name();
}

void SortURLList(UrlListModel &list, const QLocale &locale)
{
    // The items themselves move, so each keeps its identity through the sort.
    list.keepInOrder(sortedURLOrder(list.texts(), locale));
    list.setSortedBy(collationName(locale));
}

std::vector<qsizetype> sortedURLOrder(const QStringList &texts, const QLocale &locale)
{
    const std::vector<CollatedEntry> order =
        collatedOrder(texts.size(), [&texts](qsizetype i) { return texts[i]; }, locale);
    // Entries that collate equal form a run in their list order; of a run, the first
    // text of each spelling that differs in more than letter case survives. A long run
    // (many spellings that collate equal) is looked up by folded text, so a hostile list
    // cannot make this quadratic.
    constexpr size_t kScannedRun = 16;
    std::vector<qsizetype> sorted;
    sorted.reserve(order.size());
    size_t runStart = 0;
    QSet<QString> runFolded;
    for (const CollatedEntry &entry : order) {
        if (!entry.equalsPrevious) {
            runStart = sorted.size();
            runFolded.clear();
        }
        const QString &text = texts[entry.index];
        const size_t kept = sorted.size() - runStart;
        bool duplicate = false;
        if (kept > kScannedRun) {
            duplicate = runFolded.contains(text.toCaseFolded());
        } else {
            for (size_t k = runStart; k < sorted.size() && !duplicate; ++k)
                duplicate = sameText(texts[sorted[k]], text);
        }
        if (duplicate)
            continue;
        if (kept == kScannedRun) {
            for (size_t k = runStart; k < sorted.size(); ++k)
                runFolded.insert(texts[sorted[k]].toCaseFolded());
        }
        if (kept >= kScannedRun)
            runFolded.insert(text.toCaseFolded());
        sorted.push_back(entry.index);
    }
    return sorted;
}

QStringList sortedURLTexts(const QStringList &texts, const QLocale &locale)
{
    const std::vector<qsizetype> order = sortedURLOrder(texts, locale);
    QStringList sorted;
    sorted.reserve(qsizetype(order.size()));
    for (const qsizetype row : order)
        sorted.append(texts[row]);
    return sorted;
}

void AddToSortedURLList(UrlListModel &list, const QString &text, const QLocale &locale)
{
    // One text is a sorted list: no collator to set up for the first capture.
    if (list.isEmpty()) {
        list.append(text);
        list.setSortedBy(collationName(locale));
        return;
    }
    if (list.sortedBy() != collationName(locale)) {
        list.append(text);
        SortURLList(list, locale);
        return;
    }
    if (list.checkedCount() > 0)
        list.setAllChecked(false);
    const TextCollator collator(locale);
    // The run of texts that collate equal to the new one: it goes after them, as a
    // stable sort puts it, unless one of them is the same text.
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (collator.compare(list.text(middle), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    int end = low;
    while (end < list.count() && collator.compare(list.text(end), text) == 0) {
        if (sameText(list.text(end), text))
            return;
        ++end;
    }
    list.insert(end, text);
    list.setSortedBy(collationName(locale));
}

bool isSortedURLList(const QStringList &texts, const QLocale &locale)
{
    const TextCollator collator(locale);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        // Texts that collate equal are left to a sort, which decides whether they are
        // one text and in which order they stand.
        if (collator.compare(texts[i - 1], texts[i]) >= 0)
            return false;
    }
    return true;
}

} // namespace quorvane
