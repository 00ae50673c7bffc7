#include "core/HistoryTools.h"

#include <unordered_map>

namespace quorvane {

QString historySortText(const RecordCells &cells, int record, int column)
{
    HistoryRow texts;
    qsizetype length = 0;
    for (int c = 0; c < kHistoryColumns; ++c) {
        texts[size_t(c)] = cells(record, c);
        length += texts[size_t(c)].size() + 2;
    }
    QString text;
    text.reserve(texts[size_t(column)].size() + 1 + length);
    text += texts[size_t(column)];
    text += u'@';
    for (const QString &cell : texts) {
        text += cell;
        text += u"\r\n";
    }
    return text;
}

std::vector<int> historySortOrder(int records, const RecordCells &cells, int column, const QLocale &locale)
{
    const std::vector<CollatedEntry> collated = collatedOrder(
        records, [&](qsizetype i) { return historySortText(cells, int(i), column); }, locale);
    std::vector<int> order;
    order.reserve(collated.size());
    for (const CollatedEntry &entry : collated)
        order.push_back(int(entry.index));
    return order;
}

namespace {

// Hashes and compares records by their cells one by one, so that ("ab", "c") and
// ("a", "bc") stay different records.
struct RecordHash {
    const RecordCells *cells;
    size_t operator()(int record) const
    {
        size_t seed = 0;
        for (int c = 0; c < kHistoryColumns; ++c)
            seed = qHashMulti(seed, (*cells)(record, c));
        return seed;
    }
};
struct RecordEqual {
    const RecordCells *cells;
    bool operator()(int a, int b) const
    {
        for (int c = 0; c < kHistoryColumns; ++c) {
            if ((*cells)(a, c) != (*cells)(b, c))
                return false;
        }
        return true;
    }
};

} // namespace

std::vector<DuplicateRecord> findDuplicateRecords(int records, const RecordCells &cells)
{
    std::unordered_map<int, int, RecordHash, RecordEqual> firstOf(size_t(records), RecordHash{&cells},
                                                                   RecordEqual{&cells});
    std::vector<DuplicateRecord> duplicates;
    for (int i = 0; i < records; ++i) {
        const auto [at, added] = firstOf.try_emplace(i, i);
        if (!added)
            duplicates.push_back({i, at->second});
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
