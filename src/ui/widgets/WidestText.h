#pragma once

#include <QStringList>
#include <QStringView>
#include <QStyledItemDelegate>

class QFont;
class QFontMetrics;

namespace quorvane {

// Texts are measured, and shown, from this many characters at most: a text of a megabyte
// then costs no more than a short one, and no list scrolls sideways further than that.
inline constexpr qsizetype kMeasuredLength = 1024;

// The width of the text's measured part in the font's metrics.
int textWidth(const QFontMetrics &metrics, QStringView text);

// The width of the widest of the texts with `suffix` appended. Measuring every text of a
// long list would hold the window still: the sum of each character's advance comes within
// a pixel or two of the real width at a fraction of the cost, so only the texts that are
// widest by that sum are measured.
int widestText(const QStringList &texts, const QFont &font, QStringView suffix = {});

// Gives every item of a list view at least the list's scroll extent as its width, so that
// the view scrolls sideways as far as its widest text (the lists use uniform item sizes),
// and draws a long text's measured part only, and of that no more than reaches the
// view's right edge: laying out a thousand characters for every row shown costs more
// than a repaint may.
class ExtentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int extent() const { return m_extent; }
    void setExtent(int extent);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The narrowest advance of the printable ASCII characters in `font`.
    int narrowest(const QFont &font) const;
    int m_extent = 0;
    mutable QFont m_narrowestFont;
    mutable int m_narrowest = 0;
};

} // namespace quorvane
