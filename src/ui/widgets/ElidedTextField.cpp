/*
 * A read-only one-line field that paints its own text instead of the editor's. The constructor
 * fixes a one-line height with no scroll bars, textRect trims the document margin from the
 * viewport, and paintEvent draws shownText there.
 */
#include "ui/widgets/ElidedTextField.h"

#include <QPainter>
#include <QTextBlock>

namespace quorvane {

ElidedTextField::ElidedTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Example: line spacing 16 and frame width 1 give 16 + 2 * (1 + 4) = 26 pixels.
    setFixedHeight(fontMetrics().lineSpacing() + 2 * (frameWidth() + 4));
}

QRect ElidedTextField::textRect() const
{
    const int margin = int(document()->documentMargin());
    return viewport()->rect().adjusted(margin, 0, -margin, 0);
}

QString ElidedTextField::shownText() const
{
    const QRect rect = textRect();
    // Only what can show is measured: a pasted megabyte must not stall painting.
    const QString line = document()->firstBlock().text().left(std::max(rect.width(), 0) + 1);
    return fontMetrics().elidedText(line, Qt::ElideRight, rect.width());
}

void ElidedTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorvane
