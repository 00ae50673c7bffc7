#include "core/HistoryTools.h"

#include "core/Background.h"

#include <limits>
#include <string>

namespace quorvane {

namespace {

// Appends a cell as UTF-16; plain ASCII, the common case, needs no decoder.
void appendCell(std::u16string &text, const HistoryTable &table, int row, int column)
{
    const QByteArrayView bytes = table.utf8(row, column);
    const size_t at = text.size();
    text.resize(at + size_t(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        if (byte >= 0x80) {
            const QString cell = table.cell(row, column);
            text.resize(at);
            text.append(reinterpret_cast<const char16_t *>(cell.utf16()), size_t(cell.size()));
            return;
        }
        text[at + size_t(i)] = char16_t(byte);
    }
}

// The sort text, or a beginning of it longer than `atLeast` characters.
void writeSortText(const HistoryTable &table, int row, int column, std::u16string &text, qsizetype atLeast)
{
    text.clear();
    appendCell(text, table, row, column);
    text += u'@';
    for (int c = 0; c < kHistoryColumns && qsizetype(text.size()) <= atLeast; ++c) {
        appendCell(text, table, row, c);
        text += u"\r\n";
    }
}

// Cells compare by their UTF-8, which is one text for one string: the table stores
// nothing else.
bool sameCells(const HistoryTable &table, int a, int b)
{
    for (int c = 0; c < kHistoryColumns; ++c) {
        if (table.utf8(a, c) != table.utf8(b, c))
            return false;
    }
    return true;
}

} // namespace

QString historySortText(const HistoryTable &table, int row, int column)
{
    std::u16string text;
    writeSortText(table, row, column, text, std::numeric_limits<qsizetype>::max());
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

std::vector<int> historySortOrder(const HistoryTable &table, int first, int count, int column, const QLocale &locale)
{
    const std::vector<CollatedEntry> collated = collatedOrderOfWritten(
        count,
        [&](qsizetype i, std::u16string &text, qsizetype atLeast) {
            writeSortText(table, first + int(i), column, text, atLeast);
        },
        locale, [&](qsizetype a, qsizetype b) { return sameCells(table, first + int(a), first + int(b)); });
    std::vector<int> order;
    order.reserve(collated.size());
    for (const CollatedEntry &entry : collated)
        order.push_back(int(entry.index));
    return order;
}

namespace {

// The cells go in one by one, each with its length, so that ("ab", "c") and ("a", "bc")
// hash apart.
size_t recordHash(const HistoryTable &table, int row)
{
    size_t seed = 0;
    for (int c = 0; c < kHistoryColumns; ++c)
        seed = qHashMulti(seed, table.utf8(row, c));
    return seed;
}

} // namespace

std::vector<DuplicateRecord> findDuplicateRecords(const HistoryTable &table, int first, int count)
{
    // Hashing reads every cell: most of the work, split over two threads.
    std::vector<size_t> hashes(size_t(std::max(count, 0)));
    auto hashRecords = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            hashes[size_t(i)] = recordHash(table, first + i);
    };
    runSplit([&] { hashRecords(0, count / 2); }, [&] { hashRecords(count / 2, count); });

    // Open addressing over record numbers + 1 (0 = free), at most half full.
    size_t tableSize = 16;
    while (tableSize < hashes.size() * 2)
        tableSize *= 2;
    std::vector<int> firstOf(tableSize, 0);
    std::vector<DuplicateRecord> duplicates;
    for (int i = 0; i < count; ++i) {
        const size_t hash = hashes[size_t(i)];
        for (size_t s = hash & (tableSize - 1);; s = (s + 1) & (tableSize - 1)) {
            const int taken = firstOf[s] - 1;
            if (taken < 0) {
                firstOf[s] = i + 1;
                break;
            }
            if (hashes[size_t(taken)] == hash && sameCells(table, first + taken, first + i)) {
                duplicates.push_back({i, taken});
                break;
            }
        }
    }
    return duplicates;
}

namespace {

char16_t upperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool hasAsciiLetter(QStringView text)
{
    for (QChar c : text) {
        if (upperAscii(c.unicode()) >= u'A' && upperAscii(c.unicode()) <= u'Z')
            return true;
    }
    return false;
}

bool containsFolded(QStringView cell, QStringView text)
{
    const qsizetype last = cell.size() - text.size();
    const char16_t first = upperAscii(text[0].unicode());
    for (qsizetype i = 0; i <= last; ++i) {
        if (upperAscii(cell[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < text.size() && upperAscii(cell[i + k].unicode()) == upperAscii(text[k].unicode()))
            ++k;
        if (k == text.size())
            return true;
    }
    return false;
}

// `fold`: the text holds letters a to z in either case. Without letters to fold, the
// library's search is the same test and much faster.
CellMatch matchCell(QStringView cell, QStringView text, bool fold)
{
    if (text.isEmpty() || cell.size() < text.size())
        return CellMatch::None;
    if (cell == text)
        return CellMatch::Exact;
    const bool found = fold ? containsFolded(cell, text) : cell.contains(text);
    return found ? CellMatch::Partial : CellMatch::None;
}

} // namespace

CellMatch matchHistoryCell(QStringView cell, QStringView text)
{
    return matchCell(cell, text, hasAsciiLetter(text));
}

HistorySearch::HistorySearch(QString text, int rowCount)
    : m_text(std::move(text)), m_fold(hasAsciiLetter(m_text)), m_end(rowCount)
{
    if (m_text.isEmpty())
        m_row = m_end;
}

std::optional<HistorySearch::Hit> HistorySearch::next(const HistoryModel &history, int cells)
{
    // The table may have lost rows since the search began.
    m_end = std::min(m_end, history.count());
    for (; cells > 0 && m_row < m_end; --cells) {
        const int row = m_row;
        const int column = m_column;
        if (++m_column == kHistoryColumns) {
            m_column = 0;
            ++m_row;
        }
        const CellMatch match = matchCell(history.cell(row, column), m_text, m_fold);
        if (match != CellMatch::None)
            return Hit{row, column, match};
    }
    return std::nullopt;
}

} // namespace quorvane
