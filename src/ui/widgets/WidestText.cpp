/*
 * Measures and limits list texts. widestText estimates every text's width from per-character
 * advances, measures exactly only the 64 widest estimates (each cut to kMeasuredLength characters,
 * plus the suffix width) and returns the largest. ExtentDelegate makes each row at least m_extent
 * wide. It cuts the display text to kMeasuredLength and, in a view, to as many of the narrowest
 * printable ASCII characters as could fit before the viewport's right edge.
 */
#include "ui/widgets/WidestText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace quorvane {

int textWidth(const QFontMetrics &metrics, QStringView text)
{
    return metrics.horizontalAdvance(text.left(kMeasuredLength).toString());
}

int widestText(const QStringList &texts, const QFont &font, QStringView suffix)
{
    constexpr size_t kMeasured = 64;
    const QFontMetrics metrics(font);
    // Advances for code units below 128 are measured once here; others are measured on first use
    // and kept in the hash.
    std::array<int, 128> ascii{};
    for (int c = 0; c < 128; ++c)
        ascii[size_t(c)] = metrics.horizontalAdvance(QChar(c));
    QHash<char16_t, int> others;
    auto estimate = [&](const QString &text) {
        int width = 0;
        // Summing single advances ignores kerning and shaping. The estimate only ranks the texts;
        // the exact measure below decides the width.
        for (const QChar c : QStringView(text).left(kMeasuredLength)) {
            if (c.unicode() < 128) {
                width += ascii[c.unicode()];
                continue;
            }
            auto known = others.find(c.unicode());
            if (known == others.end())
                known = others.insert(c.unicode(), metrics.horizontalAdvance(c));
            width += *known;
        }
        return width;
    };
    std::vector<std::pair<int, qsizetype>> estimates;
    estimates.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        estimates.emplace_back(estimate(texts[i]), i);
    const size_t measured = std::min(kMeasured, estimates.size());
    // Only the first `measured` entries are put in descending order of estimate; equal estimates
    // put the larger index first. With 1000 texts 64 are measured; with 10, all 10.
    std::partial_sort(estimates.begin(), estimates.begin() + qsizetype(measured), estimates.end(),
                      std::greater<>());
    int widest = 0;
    for (size_t i = 0; i < measured; ++i) {
        const QString &text = texts[estimates[i].second];
        widest = std::max(widest, textWidth(metrics, text) + metrics.horizontalAdvance(suffix.toString()));
    }
    return widest;
}

void ExtentDelegate::setExtent(int extent)
{
    // An unchanged extent emits nothing, so the views are not laid out again.
    if (extent == m_extent)
        return;
    m_extent = extent;
    emit sizeHintChanged({});
}

QSize ExtentDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(std::max(size.width(), m_extent));
    return size;
}

QString ExtentDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The base class rewrites the whole text; only its measured part is ever shown.
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() > kMeasuredLength)
            return QStyledItemDelegate::displayText(QVariant(text.left(kMeasuredLength)), locale);
    }
    return QStyledItemDelegate::displayText(value, locale);
}

int ExtentDelegate::narrowest(const QFont &font) const
{
    // The result is cached for one font; a different font measures again.
    if (m_narrowest == 0 || font != m_narrowestFont) {
        const QFontMetrics metrics(font);
        int least = std::numeric_limits<int>::max();
        // Scans '!' to '~', leaving out space and control characters.
        for (char16_t c = 0x21; c < 0x7f; ++c)
            least = std::min(least, metrics.horizontalAdvance(QChar(c)));
        m_narrowestFont = font;
        // Kept at least 1 so that the division in initStyleOption cannot be by zero.
        m_narrowest = std::max(least, 1);
    }
    return m_narrowest;
}

void ExtentDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    qsizetype shown = kMeasuredLength;
    // Counted in the narrowest ASCII advance: links are ASCII (pages give them
    // percent-encoded); a text of still narrower characters may end short of the edge.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option->widget); view && option->rect.isValid()) {
        const int reach = view->viewport()->width() - option->rect.left();
        // Example: viewport 800 wide, row left at 100, narrowest advance 4: 700 / 4 + 2 = 177
        // characters, unless kMeasuredLength is smaller.
        shown = std::min<qsizetype>(shown, reach / narrowest(option->font) + 2);
    }
    if (option->text.size() > shown)
        option->text.truncate(std::max<qsizetype>(shown, 0));
}

} // namespace quorvane
