#include "core/SortURLList.h"

#include "core/UrlListModel.h"

#include <unicode/ucol.h>

#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace quorvane {

namespace {

struct CollatorCloser {
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Orders case-insensitively: accents still count, letter case does not. This strength
// also ignores width, superscripts and ligatures, so it orders but does not decide
// equality (see sameText).
Collator openCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(locale.name().toLatin1().constData(), &status));
    if (U_FAILURE(status))
        collator.reset(ucol_open("", &(status = U_ZERO_ERROR)));
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    return collator;
}

// Sort keys of texts[begin, end) packed into one buffer; each key ends with a NUL byte,
// so keys compare with strcmp.
struct KeyBlock {
    std::vector<char> bytes;
    std::vector<size_t> offsets;
};

void buildKeys(const QLocale &locale, const QStringList &texts, qsizetype begin, qsizetype end,
               KeyBlock &block)
{
    Collator collator = openCollator(locale);
    block.offsets.reserve(size_t(end - begin));
    block.bytes.reserve(size_t(end - begin) * 64);
    for (qsizetype i = begin; i < end; ++i) {
        const QString &text = texts[i];
        const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
        const size_t offset = block.bytes.size();
        size_t room = size_t(text.size()) * 3 + 16;
        for (;;) {
            block.bytes.resize(offset + room);
            const auto *out = reinterpret_cast<uint8_t *>(block.bytes.data() + offset);
            const int32_t length = ucol_getSortKey(collator.get(), chars, int32_t(text.size()),
                                                   const_cast<uint8_t *>(out), int32_t(room));
            if (size_t(length) <= room) {
                block.bytes.resize(offset + size_t(length));
                break;
            }
            room = size_t(length);
        }
        block.offsets.push_back(offset);
    }
}

struct Entry {
    const char *key;
    qsizetype index;
};

bool keyLess(const Entry &a, const Entry &b) { return std::strcmp(a.key, b.key) < 0; }

// Texts that collate equal are the same only when they differ in letter case alone.
bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

UCollationResult collate(const UCollator *collator, const QString &a, const QString &b)
{
    return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
}

} // namespace

QString collationName(const QLocale &locale)
{
    return QStringLiteral("icu-secondary/") + locale.name();
}

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

void SortURLList(UrlListModel &list, const QLocale &locale)
{
    // The items themselves move, so each keeps its identity through the sort.
    list.keepInOrder(sortedURLOrder(list.texts(), locale));
    list.setSortedBy(collationName(locale));
}

std::vector<qsizetype> sortedURLOrder(const QStringList &texts, const QLocale &locale)
{
    const qsizetype n = texts.size();
    // Keys and sorting are split over two threads for long lists; the merge of the two
    // sorted halves keeps the sort stable.
    const bool split = n >= 20000;
    const qsizetype middle = split ? n / 2 : n;

    KeyBlock first;
    KeyBlock second;
    std::vector<Entry> entries(static_cast<size_t>(n));
    auto fill = [&](KeyBlock &block, qsizetype begin, qsizetype end) {
        buildKeys(locale, texts, begin, end, block);
        for (qsizetype i = begin; i < end; ++i)
            entries[size_t(i)] = {block.bytes.data() + block.offsets[size_t(i - begin)], i};
        std::stable_sort(entries.begin() + begin, entries.begin() + end, keyLess);
    };
    if (split) {
        std::thread helper(fill, std::ref(second), middle, n);
        fill(first, 0, middle);
        helper.join();
        std::inplace_merge(entries.begin(), entries.begin() + middle, entries.end(), keyLess);
    } else {
        fill(first, 0, n);
    }

    // Entries of equal key form a run in their list order; of a run, the first text of
    // each spelling that differs in more than letter case survives.
    // A long run (many spellings that collate equal) is looked up by folded text, so a
    // hostile list cannot make this quadratic.
    constexpr size_t kScannedRun = 16;
    std::vector<qsizetype> sorted;
    sorted.reserve(size_t(n));
    size_t runStart = 0;
    QSet<QString> runFolded;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (i > 0 && std::strcmp(entries[i - 1].key, entry.key) != 0) {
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
    QStringList sorted;
    for (const qsizetype row : sortedURLOrder(texts, locale))
        sorted.append(texts[row]);
    return sorted;
}

void AddToSortedURLList(UrlListModel &list, const QString &text, const QLocale &locale)
{
    if (list.sortedBy() != collationName(locale)) {
        list.append(text);
        SortURLList(list, locale);
        return;
    }
    if (list.checkedCount() > 0)
        list.setAllChecked(false);
    const Collator collator = openCollator(locale);
    // The run of texts that collate equal to the new one: it goes after them, as a
    // stable sort puts it, unless one of them is the same text.
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (collate(collator.get(), list.text(middle), text) == UCOL_LESS)
            low = middle + 1;
        else
            high = middle;
    }
    int end = low;
    while (end < list.count() && collate(collator.get(), list.text(end), text) == UCOL_EQUAL) {
        if (sameText(list.text(end), text))
            return;
        ++end;
    }
    list.insert(end, text);
    list.setSortedBy(collationName(locale));
}

bool isSortedURLList(const QStringList &texts, const QLocale &locale)
{
    const Collator collator = openCollator(locale);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        // Texts that collate equal are left to a sort, which decides whether they are
        // one text and in which order they stand.
        if (collate(collator.get(), texts[i - 1], texts[i]) != UCOL_LESS)
            return false;
    }
    return true;
}

} // namespace quorvane
