/*
 * Finds, for each history column, the width in pixels of its widest cell text in a given font.
 * Advances keeps the advance of each character: a 128-entry table for ASCII, filled once in its
 * constructor, and a hash for other code points, filled on first use. Each distinct character is
 * therefore measured by the font only once. widestTexts runs one Advances over every cell, keeps
 * the maximum for each column and rounds each maximum up to whole pixels.
 */
#include "ui/history/HistoryColumnWidths.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace quorvane {

namespace {

class Advances {
public:
    explicit Advances(const QFont &font) : m_metrics(font)
    {
        for (int c = 0; c < 128; ++c)
            m_ascii[size_t(c)] = m_metrics.horizontalAdvance(QChar(c));
    }

    qreal width(QByteArrayView utf8)
    {
        qreal total = 0;
        for (char byte : utf8) {
            // A single byte at or above 0x80 makes the cell non-ASCII. The partial total is
            // dropped, and the whole cell is decoded and measured again through wide.
            if (uchar(byte) >= 0x80)
                return wide(QString::fromUtf8(utf8));
            total += m_ascii[size_t(uchar(byte))];
        }
        return total;
    }

private:
    qreal wide(const QString &text)
    {
        qreal total = 0;
        for (qsizetype i = 0; i < text.size();) {
            // A high surrogate followed by another unit counts as one code point of two units. A
            // high surrogate at the very end stands alone.
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            const char32_t code = length == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            auto known = m_others.constFind(code);
            if (known == m_others.cend())
                known = m_others.insert(code, m_metrics.horizontalAdvance(character));
            total += *known;
            i += length;
        }
        return total;
    }

    QFontMetricsF m_metrics;
    std::array<qreal, 128> m_ascii{};
    QHash<char32_t, qreal> m_others;
};

} // namespace

ColumnWidths widestTexts(const HistoryTable &rows, const QFont &font)
{
    Advances advances(font);
    std::array<qreal, kHistoryColumns> widest{};
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < kHistoryColumns; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], advances.width(rows.utf8(row, column)));
    }
    ColumnWidths result{};
    for (int column = 0; column < kHistoryColumns; ++column)
        result[size_t(column)] = int(std::ceil(widest[size_t(column)]));
    return result;
}

} // namespace quorvane
