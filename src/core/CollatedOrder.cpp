#include "core/CollatedOrder.h"

#include "core/Background.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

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

// The sort key of `length` characters into `key`, its closing NUL byte (the only zero
// byte of a key) included; returns its length without the NUL.
size_t sortKey(const UCollator *collator, const char16_t *text, qsizetype length, std::vector<uint8_t> &key)
{
    for (;;) {
        const int32_t needed = ucol_getSortKey(collator, text, int32_t(length), key.data(), int32_t(key.size()));
        if (size_t(needed) <= key.size())
            return size_t(needed) - 1;
        key.resize(size_t(needed));
    }
}

// Every text's sort key is compared by its first kHeadBytes bytes first; only texts whose
// heads are equal need their whole keys. A head comes from the key of the text's first
// characters: up to a cut where no character combines with its neighbours, the primary
// weights of a text begin with those of its beginning.
constexpr size_t kHeadBytes = 64;
constexpr qsizetype kHeadChars = 64;
constexpr uint8_t kLevelSeparator = 1;

class HeadMaker {
public:
    explicit HeadMaker(const QLocale &locale) : m_collator(openCollator(locale)), m_key(512)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_unsafe = uset_openEmpty();
        ucol_getUnsafeSet(m_collator.get(), m_unsafe, &status);
        m_haveUnsafe = U_SUCCESS(status);
    }
    ~HeadMaker() { uset_close(m_unsafe); }
    HeadMaker(const HeadMaker &) = delete;
    HeadMaker &operator=(const HeadMaker &) = delete;

    // The head of the text's key, zeros after its end; true when the whole key fits.
    bool head(const std::u16string &text, uint8_t *head)
    {
        const auto size = qsizetype(text.size());
        const qsizetype cut = size > kHeadChars ? safeCut(text, kHeadChars) : size;
        size_t length = sortKey(m_collator.get(), text.data(), cut, m_key);
        if (cut < size) {
            const auto *separator = std::find(m_key.data(), m_key.data() + length, kLevelSeparator);
            if (size_t(separator - m_key.data()) < kHeadBytes)
                length = sortKey(m_collator.get(), text.data(), size, m_key);
            else
                length = kHeadBytes + 1;
        }
        std::memset(head, 0, kHeadBytes);
        std::memcpy(head, m_key.data(), std::min(length, kHeadBytes));
        return length <= kHeadBytes;
    }
    const UCollator *collator() const { return m_collator.get(); }

private:
    // The longest beginning up to `at` characters after which the text may be cut; 0
    // (the whole text's key then) when there is none.
    qsizetype safeCut(const std::u16string &text, qsizetype at) const
    {
        if (!m_haveUnsafe)
            return qsizetype(text.size());
        auto unsafe = [&](qsizetype i) {
            const char16_t c = text[size_t(i)];
            return QChar::isSurrogate(c) || uset_contains(m_unsafe, c);
        };
        while (at > 0 && (unsafe(at) || unsafe(at - 1)))
            --at;
        return at > 0 ? at : qsizetype(text.size());
    }

    Collator m_collator;
    USet *m_unsafe;
    bool m_haveUnsafe = false;
    std::vector<uint8_t> m_key;
};

struct Entry {
    // Eight bytes of the head from the depth being sorted, big-endian: entries compare
    // without reaching for their heads.
    quint64 word;
    qsizetype index;
};

struct Heads {
    // Left uninitialised: every head is written whole.
    std::unique_ptr<uint8_t[]> bytes;
    // The whole key fits the head.
    std::vector<uint8_t> whole;
    uint8_t *of(qsizetype index) const { return bytes.get() + size_t(index) * kHeadBytes; }
};

quint64 wordAt(const uint8_t *head, size_t depth)
{
    quint64 word = 0;
    for (size_t k = 0; k < 8; ++k)
        word = word << 8 | head[depth + k];
    return word;
}

// Orders entries whose heads agree on their first `depth` bytes by the rest of their
// heads, then by index, eight bytes a step: heads share long beginnings (a scheme, a
// host), which a sort by whole heads would compare again and again.
void sortHeads(const Heads &heads, Entry *begin, Entry *end, size_t depth)
{
    if (end - begin < 2 || depth == kHeadBytes)
        return;
    for (Entry *entry = begin; entry != end; ++entry)
        entry->word = wordAt(heads.of(entry->index), depth);
    std::sort(begin, end, [](const Entry &a, const Entry &b) {
        return a.word < b.word || (a.word == b.word && a.index < b.index);
    });
    for (Entry *run = begin; run != end;) {
        Entry *next = run + 1;
        while (next != end && next->word == run->word)
            ++next;
        sortHeads(heads, run, next, depth + 8);
        run = next;
    }
}

// Puts a run of equal heads in the order of the whole keys and marks the entries that
// collate equal to the one before.
void settleRun(const TextWriter &write, HeadMaker &keys, const Heads &heads, Entry *begin, Entry *end,
               uint8_t *equalsPrevious)
{
    const auto count = size_t(end - begin);
    auto allEqual = [&] {
        for (size_t k = 1; k < count; ++k)
            equalsPrevious[k] = 1;
    };
    if (std::all_of(begin, end, [&](const Entry &e) { return heads.whole[size_t(e.index)] != 0; }))
        return allEqual();
    std::vector<std::u16string> texts(count);
    for (size_t k = 0; k < count; ++k)
        write(begin[k].index, texts[k]);
    // Repeated records: the same text, so the same key.
    if (std::all_of(texts.begin() + 1, texts.end(), [&](const std::u16string &t) { return t == texts[0]; }))
        return allEqual();
    std::vector<std::vector<uint8_t>> whole(count, std::vector<uint8_t>(texts[0].size() * 3 + 16));
    std::vector<size_t> order(count);
    for (size_t k = 0; k < count; ++k) {
        sortKey(keys.collator(), texts[k].data(), qsizetype(texts[k].size()), whole[k]);
        order[k] = k;
    }
    auto compare = [&](size_t a, size_t b) {
        return std::strcmp(reinterpret_cast<const char *>(whole[a].data()), reinterpret_cast<const char *>(whole[b].data()));
    };
    // Entries of a run are in index order: a stable sort keeps it among equal keys.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
    std::vector<Entry> sorted(count);
    for (size_t k = 0; k < count; ++k) {
        sorted[k] = begin[order[k]];
        equalsPrevious[k] = k > 0 && compare(order[k - 1], order[k]) == 0;
    }
    std::copy(sorted.begin(), sorted.end(), begin);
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
    Heads heads;
    heads.bytes.reset(new uint8_t[size_t(n) * kHeadBytes]);
    heads.whole.resize(size_t(n));
    std::vector<Entry> entries(static_cast<size_t>(n));
    std::vector<uint8_t> equalsPrevious(size_t(n), 0);
    // Heads and sorting are split over two threads for long inputs; the merge of the two
    // sorted halves keeps the order of equal heads by index.
    const bool split = n >= 20000;
    const qsizetype middle = split ? n / 2 : n;
    auto fill = [&](qsizetype begin, qsizetype end) {
        HeadMaker maker(locale);
        std::u16string text;
        for (qsizetype i = begin; i < end; ++i) {
            write(i, text);
            heads.whole[size_t(i)] = maker.head(text, heads.of(i));
            entries[size_t(i)] = {0, i};
        }
        sortHeads(heads, entries.data() + begin, entries.data() + end, 0);
    };
    auto headLess = [&heads](const Entry &a, const Entry &b) {
        const int order = std::memcmp(heads.of(a.index), heads.of(b.index), kHeadBytes);
        return order < 0 || (order == 0 && a.index < b.index);
    };
    if (split) {
        runSplit([&] { fill(0, middle); }, [&] { fill(middle, n); });
        std::inplace_merge(entries.begin(), entries.begin() + middle, entries.end(), headLess);
    } else {
        fill(0, n);
    }

    // The runs of equal heads, after the merge, settled on two threads.
    std::vector<std::pair<Entry *, Entry *>> runs;
    for (Entry *run = entries.data(), *end = entries.data() + n; run != end;) {
        Entry *next = run + 1;
        while (next != end && std::memcmp(heads.of(run->index), heads.of(next->index), kHeadBytes) == 0)
            ++next;
        if (next - run > 1)
            runs.emplace_back(run, next);
        run = next;
    }
    auto settle = [&](size_t from, size_t to) {
        HeadMaker keys(locale);
        for (size_t r = from; r < to; ++r)
            settleRun(write, keys, heads, runs[r].first, runs[r].second,
                      equalsPrevious.data() + (runs[r].first - entries.data()));
    };
    if (runs.size() > 1000)
        runSplit([&] { settle(0, runs.size() / 2); }, [&] { settle(runs.size() / 2, runs.size()); });
    else
        settle(0, runs.size());

    std::vector<CollatedEntry> order;
    order.reserve(size_t(n));
    for (size_t k = 0; k < size_t(n); ++k)
        order.push_back({entries[k].index, equalsPrevious[k] != 0});
    return order;
}

} // namespace quorvane
