#include "core/CollatedOrder.h"

#include "core/Background.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorvane {

namespace {

struct CollatorCloser {
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Case-insensitive collation of the locale: accents still count, letter case does not.
// This strength also ignores width, superscripts and ligatures: it orders, but whether
// two texts are the same is for the caller to decide.
Collator openCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(locale.name().toLatin1().constData(), &status));
    if (U_FAILURE(status))
        collator.reset(ucol_open("", &(status = U_ZERO_ERROR)));
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    return collator;
}

// Sort keys of texts [begin, end) packed into one buffer; each key ends with a NUL byte,
// so keys compare with strcmp.
struct KeyBlock {
    std::vector<char> bytes;
    std::vector<size_t> offsets;
};

void buildKeys(const QLocale &locale, const std::function<QString(qsizetype)> &textOf, qsizetype begin,
               qsizetype end, KeyBlock &block)
{
    Collator collator = openCollator(locale);
    block.offsets.reserve(size_t(end - begin));
    block.bytes.reserve(size_t(end - begin) * 64);
    for (qsizetype i = begin; i < end; ++i) {
        const QString text = textOf(i);
        const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
        const size_t offset = block.bytes.size();
        size_t room = size_t(text.size()) * 3 + 16;
        for (;;) {
            block.bytes.resize(offset + room);
            auto *out = reinterpret_cast<uint8_t *>(block.bytes.data() + offset);
            const int32_t length = ucol_getSortKey(collator.get(), chars, int32_t(text.size()), out, int32_t(room));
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

} // namespace

struct TextCollator::Private {
    Collator collator;
};

TextCollator::TextCollator(const QLocale &locale) : d(new Private{openCollator(locale)}) {}

TextCollator::~TextCollator() = default;

int TextCollator::compare(const QString &a, const QString &b) const
{
    return ucol_strcoll(d->collator.get(), reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
}

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

std::vector<CollatedEntry> collatedOrder(qsizetype n, const std::function<QString(qsizetype)> &textOf,
                                         const QLocale &locale)
{
    // Keys and sorting are split over two threads for long inputs; the merge of the two
    // sorted halves keeps the sort stable.
    const bool split = n >= 20000;
    const qsizetype middle = split ? n / 2 : n;

    KeyBlock first;
    KeyBlock second;
    std::vector<Entry> entries(static_cast<size_t>(n));
    auto fill = [&](KeyBlock &block, qsizetype begin, qsizetype end) {
        buildKeys(locale, textOf, begin, end, block);
        for (qsizetype i = begin; i < end; ++i)
            entries[size_t(i)] = {block.bytes.data() + block.offsets[size_t(i - begin)], i};
        std::stable_sort(entries.begin() + begin, entries.begin() + end, keyLess);
    };
    if (split) {
        runSplit([&] { fill(first, 0, middle); }, [&] { fill(second, middle, n); });
        std::inplace_merge(entries.begin(), entries.begin() + middle, entries.end(), keyLess);
    } else {
        fill(first, 0, n);
    }

    std::vector<CollatedEntry> order;
    order.reserve(size_t(n));
    const char *previous = nullptr;
    for (const Entry &entry : entries) {
        order.push_back({entry.index, previous && std::strcmp(previous, entry.key) == 0});
        previous = entry.key;
    }
    return order;
}

} // namespace quorvane
