#include "ui/widgets/WidestText.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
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
    std::array<int, 128> ascii{};
    for (int c = 0; c < 128; ++c)
        ascii[size_t(c)] = metrics.horizontalAdvance(QChar(c));
    QHash<char16_t, int> others;
    auto estimate = [&](const QString &text) {
        int width = 0;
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

void ExtentDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kMeasuredLength)
        option->text.truncate(kMeasuredLength);
}

} // namespace quorvane
