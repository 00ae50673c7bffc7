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
// the only zero byte of a key, so keys compare with strcmp.
struct KeyBlock {
    std::vector<char> bytes;
    std::vector<size_t> offsets;
};

void buildKeys(const QLocale &locale, const TextWriter &write, qsizetype begin, qsizetype end, KeyBlock &block)
{
    Collator collator = openCollator(locale);
    block.offsets.reserve(size_t(end - begin));
    block.bytes.reserve(size_t(end - begin) * 64);
    std::u16string text;
    for (qsizetype i = begin; i < end; ++i) {
        write(i, text);
        const size_t offset = block.bytes.size();
        size_t room = text.size() * 3 + 16;
        for (;;) {
            block.bytes.resize(offset + room);
            auto *out = reinterpret_cast<uint8_t *>(block.bytes.data() + offset);
            const int32_t length = ucol_getSortKey(collator.get(), text.data(), int32_t(text.size()), out, int32_t(room));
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
    // Eight bytes of the key from the depth being sorted, big-endian, zeros past its end:
    // entries compare without reaching for their keys.
    quint64 word;
    const char *key;
    qsizetype index;
};

// Keys in order, equal keys by their index: the order of a stable sort.
bool keyLess(const Entry &a, const Entry &b)
{
    const int order = std::strcmp(a.key, b.key);
    return order < 0 || (order == 0 && a.index < b.index);
}

quint64 wordAt(const char *key, size_t depth)
{
    quint64 word = 0;
    for (int k = 0; k < 8; ++k) {
        const auto byte = uchar(key[depth + size_t(k)]);
        word = word << 8 | byte;
        if (byte == 0)
            return word << (8 * (7 - k));
    }
    return word;
}

// Sorts entries whose keys agree on their first `depth` bytes, eight bytes a step:
// keys share long beginnings (a scheme, a host), which a sort by whole keys would
// compare again and again.
void sortFrom(Entry *begin, Entry *end, size_t depth)
{
    constexpr ptrdiff_t kFewEntries = 16;
    // Many equal long texts would otherwise take a step each eight bytes.
    constexpr size_t kDeepest = 512;
    if (end - begin < kFewEntries || depth >= kDeepest) {
        std::sort(begin, end, [depth](const Entry &a, const Entry &b) {
            const int order = std::strcmp(a.key + depth, b.key + depth);
            return order < 0 || (order == 0 && a.index < b.index);
        });
        return;
    }
    for (Entry *entry = begin; entry != end; ++entry)
        entry->word = wordAt(entry->key, depth);
    std::sort(begin, end, [](const Entry &a, const Entry &b) {
        return a.word < b.word || (a.word == b.word && a.index < b.index);
    });
    // Entries with the same eight bytes, keys going on past them, are ordered by the rest.
    for (Entry *run = begin; run != end;) {
        Entry *next = run + 1;
        while (next != end && next->word == run->word)
            ++next;
        if (next - run > 1 && (run->word & 0xFF) != 0)
            sortFrom(run, next, depth + 8);
        run = next;
    }
}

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
    return collatedOrderOfWritten(
        n,
        [&textOf](qsizetype i, std::u16string &text) {
            const QString written = textOf(i);
            text.assign(reinterpret_cast<const char16_t *>(written.utf16()), size_t(written.size()));
        },
        locale);
}

std::vector<CollatedEntry> collatedOrderOfWritten(qsizetype n, const TextWriter &write, const QLocale &locale)
{
    // Keys and sorting are split over two threads for long inputs; the merge of the two
    // sorted halves keeps the sort stable.
    const bool split = n >= 20000;
    const qsizetype middle = split ? n / 2 : n;

    KeyBlock first;
    KeyBlock second;
    std::vector<Entry> entries(static_cast<size_t>(n));
    auto fill = [&](KeyBlock &block, qsizetype begin, qsizetype end) {
        buildKeys(locale, write, begin, end, block);
        for (qsizetype i = begin; i < end; ++i)
            entries[size_t(i)] = {0, block.bytes.data() + block.offsets[size_t(i - begin)], i};
        sortFrom(entries.data() + begin, entries.data() + end, 0);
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
