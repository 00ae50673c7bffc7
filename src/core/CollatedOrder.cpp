#include "core/CollatedOrder.h"

#include "core/Background.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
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
    // `unsafe`: the characters that may combine with a neighbour (null when unknown).
    HeadMaker(const QLocale &locale, const USet *unsafe) : m_collator(openCollator(locale)), m_unsafe(unsafe), m_key(512)
    {
    }
    HeadMaker(const HeadMaker &) = delete;
    HeadMaker &operator=(const HeadMaker &) = delete;

    // The head of text i's key into `head`, zeros after its end; true when the whole key
    // fits. Only the text's beginning is written unless the whole is needed.
    bool head(const TextWriter &write, qsizetype i, std::u16string &text, uint8_t *head)
    {
        write(i, text, kHeadChars + 1);
        const bool longer = qsizetype(text.size()) > kHeadChars;
        const qsizetype cut = longer ? safeCut(text, kHeadChars) : 0;
        size_t length = 0;
        // The beginning's primary weights fill the head: they are those of the whole text.
        if (cut > 0) {
            length = sortKey(m_collator.get(), text.data(), cut, m_key);
            const auto *separator = std::find(m_key.data(), m_key.data() + length, kLevelSeparator);
            if (size_t(separator - m_key.data()) < kHeadBytes)
                length = 0;
            else
                length = kHeadBytes + 1;
        }
        if (length == 0) {
            if (longer)
                write(i, text, std::numeric_limits<qsizetype>::max());
            length = sortKey(m_collator.get(), text.data(), qsizetype(text.size()), m_key);
        }
        std::memset(head, 0, kHeadBytes);
        std::memcpy(head, m_key.data(), std::min(length, kHeadBytes));
        return length <= kHeadBytes;
    }
    const UCollator *collator() const { return m_collator.get(); }

private:
    // The longest beginning up to `at` characters (of a text longer than that) after which
    // the text may be cut; 0 (the whole text's key then) when there is none.
    qsizetype safeCut(const std::u16string &text, qsizetype at) const
    {
        if (!m_unsafe)
            return 0;
        auto unsafe = [&](qsizetype i) {
            const char16_t c = text[size_t(i)];
            return QChar::isSurrogate(c) || uset_contains(m_unsafe, c);
        };
        while (at > 0 && (unsafe(at) || unsafe(at - 1)))
            --at;
        return at;
    }

    Collator m_collator;
    const USet *m_unsafe;
    std::vector<uint8_t> m_key;
};

// Heads without sort keys for texts whose beginnings are plain ASCII characters that the
// collation weighs one at a time: one byte per character, its rank among those
// characters in the collation's order. Where no two of them collate alike but for their
// accents or letter case, and every character of a beginning stands alone (none
// combines with a neighbour, none expands, none is ignored), the characters' weights
// follow one another as the characters do, so these bytes compare as the keys' primary
// weights do: the same order of heads. A text is longer than its head exactly when its
// key is. Heads of both kinds never meet: one text that is no such text sends every text
// of the sort to the keys.
class AsciiRanks {
public:
    AsciiRanks(const QLocale &locale, const USet *unsafe) : m_unsafe(unsafe)
    {
        if (!unsafe)
            return;
        const Collator collator = openCollator(locale);
        UErrorCode status = U_ZERO_ERROR;
        // Characters weighed other than one at a time, or letter case that counts.
        if (ucol_getAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE
            || ucol_getAttribute(collator.get(), UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF
            || ucol_getAttribute(collator.get(), UCOL_CASE_LEVEL, &status) != UCOL_OFF || U_FAILURE(status))
            return;
        USet *contractions = uset_openEmpty();
        USet *expansions = uset_openEmpty();
        ucol_getContractionsAndExpansions(collator.get(), contractions, expansions, true, &status);
        std::array<bool, 128> plain{};
        std::vector<uint8_t> key(64);
        for (char16_t c = 0; c < 128; ++c) {
            const size_t length = sortKey(collator.get(), &c, 1, key);
            plain[c] = !uset_contains(unsafe, c) && !uset_contains(expansions, c) && length > 0 && key[0] != kLevelSeparator;
        }
        // A contraction (or a character weighed by the one before it) made of such
        // characters alone could match in a beginning: none of its characters is one.
        for (int32_t k = 0, items = uset_getItemCount(contractions); k < items; ++k) {
            UChar32 from = 0;
            UChar32 to = 0;
            std::array<UChar, 64> text{};
            const int32_t size = uset_getItem(contractions, k, &from, &to, text.data(), int32_t(text.size()), &status);
            if (size <= 0 || std::any_of(text.begin(), text.begin() + size, [&](UChar c) { return c >= 128 || !plain[c]; }))
                continue;
            for (int32_t i = 0; i < size; ++i)
                plain[text[size_t(i)]] = false;
        }
        uset_close(contractions);
        uset_close(expansions);
        if (U_FAILURE(status))
            return;
        std::vector<char16_t> chars;
        for (char16_t c = 0; c < 128; ++c) {
            if (plain[c])
                chars.push_back(c);
        }
        auto compare = [](const UCollator *by, char16_t a, char16_t b) { return ucol_strcoll(by, &a, 1, &b, 1); };
        std::stable_sort(chars.begin(), chars.end(),
                         [&](char16_t a, char16_t b) { return compare(collator.get(), a, b) == UCOL_LESS; });
        const Collator primary = openCollator(locale);
        ucol_setStrength(primary.get(), UCOL_PRIMARY);
        uint8_t rank = 0;
        for (size_t k = 0; k < chars.size(); ++k) {
            if (k == 0 || compare(collator.get(), chars[k - 1], chars[k]) != UCOL_EQUAL) {
                // Two characters apart only by their accents: a later character could
                // decide between texts that hold them.
                if (k > 0 && compare(primary.get(), chars[k - 1], chars[k]) == UCOL_EQUAL)
                    return;
                ++rank;
            }
            m_rank[chars[k]] = rank;
        }
        m_usable = rank > 0;
    }
    bool usable() const { return m_usable; }

    // The head of a text (or of a beginning of more than kHeadChars characters), zeros
    // after its end, and whether it is the whole text; false when the text is no such text.
    bool head(const std::u16string &text, uint8_t *head, uint8_t &whole) const
    {
        const size_t length = std::min(text.size(), size_t(kHeadChars));
        for (size_t k = 0; k < length; ++k) {
            const char16_t c = text[k];
            if (c >= 128 || m_rank[c] == 0)
                return false;
            head[k] = m_rank[c];
        }
        // The character after the head must not combine with the head's last one.
        if (text.size() > size_t(kHeadChars)
            && (QChar::isSurrogate(text[kHeadChars]) || uset_contains(m_unsafe, text[kHeadChars])))
            return false;
        std::memset(head + length, 0, kHeadBytes - length);
        whole = text.size() <= size_t(kHeadChars);
        return true;
    }

private:
    const USet *m_unsafe;
    std::array<uint8_t, 128> m_rank{};
    bool m_usable = false;
};

// What sorts need to know of a locale's collation besides its collator: the same for
// every sort, and milliseconds to work out, so worked out once per locale.
struct CollationTraits {
    // Frozen, so that threads may read it at once; null when the library could not say.
    const USet *unsafe;
    AsciiRanks ranks;
};

const CollationTraits &collationTraits(const QLocale &locale)
{
    static std::mutex mutex;
    // Never freed: a program meets a locale or two.
    static auto *const known = new std::map<QString, std::unique_ptr<const CollationTraits>>;
    const std::lock_guard lock(mutex);
    std::unique_ptr<const CollationTraits> &traits = (*known)[locale.name()];
    if (!traits) {
        const Collator collator = openCollator(locale);
        UErrorCode status = U_ZERO_ERROR;
        USet *unsafe = uset_openEmpty();
        ucol_getUnsafeSet(collator.get(), unsafe, &status);
        if (U_FAILURE(status)) {
            uset_close(unsafe);
            unsafe = nullptr;
        } else {
            uset_freeze(unsafe);
        }
        traits.reset(new CollationTraits{unsafe, AsciiRanks(locale, unsafe)});
    }
    return *traits;
}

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
    // Heads that agree here too (a common scheme and host) need no sort at this depth:
    // they are in index order already.
    if (std::all_of(begin + 1, end, [begin](const Entry &e) { return e.word == begin->word; }))
        return sortHeads(heads, begin, end, depth + 8);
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

// Puts runs of equal heads in the order of their whole keys and marks the entries that
// collate equal to the one before. One per thread: its buffers serve every run.
class RunSettler {
public:
    RunSettler(const QLocale &locale, const TextWriter &write, const SameText &same, const Heads &heads)
        : m_keys(locale, nullptr), m_write(write), m_same(same), m_heads(heads)
    {
    }

    void settle(Entry *begin, Entry *end, uint8_t *equalsPrevious)
    {
        const auto count = size_t(end - begin);
        auto allEqual = [&] {
            for (size_t k = 1; k < count; ++k)
                equalsPrevious[k] = 1;
        };
        if (std::all_of(begin, end, [&](const Entry &e) { return m_heads.whole[size_t(e.index)] != 0; }))
            return allEqual();
        // Repeated records: the same text, so the same key.
        if (m_same && std::all_of(begin + 1, end, [&](const Entry &e) { return m_same(begin->index, e.index); }))
            return allEqual();
        if (m_texts.size() < count) {
            m_texts.resize(count);
            m_whole.resize(count);
        }
        for (size_t k = 0; k < count; ++k)
            m_write(begin[k].index, m_texts[k], std::numeric_limits<qsizetype>::max());
        if (std::all_of(m_texts.begin() + 1, m_texts.begin() + qsizetype(count),
                        [&](const std::u16string &t) { return t == m_texts[0]; }))
            return allEqual();
        std::vector<size_t> order(count);
        for (size_t k = 0; k < count; ++k) {
            m_whole[k].resize(std::max(m_whole[k].size(), m_texts[k].size() * 3 + 16));
            sortKey(m_keys.collator(), m_texts[k].data(), qsizetype(m_texts[k].size()), m_whole[k]);
            order[k] = k;
        }
        auto compare = [&](size_t a, size_t b) {
            return std::strcmp(reinterpret_cast<const char *>(m_whole[a].data()),
                               reinterpret_cast<const char *>(m_whole[b].data()));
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

private:
    HeadMaker m_keys;
    const TextWriter &m_write;
    const SameText &m_same;
    const Heads &m_heads;
    std::vector<std::u16string> m_texts;
    std::vector<std::vector<uint8_t>> m_whole;
};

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
        [&textOf](qsizetype i, std::u16string &text, qsizetype) {
            const QString written = textOf(i);
            text.assign(reinterpret_cast<const char16_t *>(written.utf16()), size_t(written.size()));
        },
        locale);
}

std::vector<CollatedEntry> collatedOrderOfWritten(qsizetype n, const TextWriter &write, const QLocale &locale,
                                                  const SameText &same)
{
    Heads heads;
    heads.bytes.reset(new uint8_t[size_t(n) * kHeadBytes]);
    heads.whole.resize(size_t(n));
    std::vector<Entry> entries(static_cast<size_t>(n));
    std::vector<uint8_t> equalsPrevious(size_t(n), 0);
    // Long inputs are worked on by two threads: the heads in blocks that each thread takes
    // as it gets to them, so that a thread the processor serves less does less; then each
    // half sorted by one thread, and the two merged keeping the order of equal heads by
    // index.
    const bool split = n >= 20000;
    constexpr qsizetype kBlock = 4096;
    std::atomic<qsizetype> nextBlock{0};
    std::atomic<bool> keysNeeded{false};
    const CollationTraits &traits = collationTraits(locale);
    const AsciiRanks &ranks = traits.ranks;
    auto fillRanks = [&] {
        std::u16string text;
        for (qsizetype begin = nextBlock.fetch_add(kBlock); begin < n && !keysNeeded; begin = nextBlock.fetch_add(kBlock)) {
            for (qsizetype i = begin, end = std::min(n, begin + kBlock); i < end; ++i) {
                write(i, text, kHeadChars + 1);
                if (!ranks.head(text, heads.of(i), heads.whole[size_t(i)])) {
                    keysNeeded = true;
                    return;
                }
                entries[size_t(i)] = {0, i};
            }
        }
    };
    auto fillKeys = [&] {
        HeadMaker maker(locale, traits.unsafe);
        std::u16string text;
        for (qsizetype begin = nextBlock.fetch_add(kBlock); begin < n; begin = nextBlock.fetch_add(kBlock)) {
            for (qsizetype i = begin, end = std::min(n, begin + kBlock); i < end; ++i) {
                heads.whole[size_t(i)] = maker.head(write, i, text, heads.of(i));
                entries[size_t(i)] = {0, i};
            }
        }
    };
    auto fill = [&] {
        if (ranks.usable()) {
            split ? runSplit(fillRanks, fillRanks) : fillRanks();
            if (!keysNeeded)
                return;
            nextBlock = 0;
        }
        split ? runSplit(fillKeys, fillKeys) : fillKeys();
    };
    const qsizetype middle = n / 2;
    auto headLess = [&heads](const Entry &a, const Entry &b) {
        const int order = std::memcmp(heads.of(a.index), heads.of(b.index), kHeadBytes);
        return order < 0 || (order == 0 && a.index < b.index);
    };
    fill();
    if (split) {
        runSplit([&] { sortHeads(heads, entries.data(), entries.data() + middle, 0); },
                 [&] { sortHeads(heads, entries.data() + middle, entries.data() + n, 0); });
        std::inplace_merge(entries.begin(), entries.begin() + middle, entries.end(), headLess);
    } else {
        sortHeads(heads, entries.data(), entries.data() + n, 0);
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
        RunSettler settler(locale, write, same, heads);
        for (size_t r = from; r < to; ++r)
            settler.settle(runs[r].first, runs[r].second, equalsPrevious.data() + (runs[r].first - entries.data()));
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
