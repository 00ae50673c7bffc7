#include "ui/widgets/GradientLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace quorvane {

GradientLabel::GradientLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The phase grows by 0.02 per tick until it reaches 1 and then wraps to 0: about 50 ticks,
        // near two seconds per sweep.
        m_phase = m_phase >= 1 ? 0 : m_phase + 0.02;
        update();
    });
}

void GradientLabel::start() { m_timer->start(); }

void GradientLabel::stop()
{
    m_timer->stop();
    m_phase = 0;
    update();
}

bool GradientLabel::isAnimating() const { return m_timer->isActive(); }

void GradientLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // A bright band moves from left to right over the text's own colour.
    const QColor base = palette().color(foregroundRole());
    const QColor bright = palette().color(QPalette::Highlight);
    const qreal width = area.width();
    // The band is one content width wide, centred on phase * width: at phase 0 its bright middle
    // is on the left edge, at 1 on the right. Beyond the band the gradient pads with the base
    // colour.
    QLinearGradient gradient(area.left() + (m_phase - 0.5) * width, 0, area.left() + (m_phase + 0.5) * width, 0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.5, bright);
    gradient.setColorAt(1, base);
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.setFont(font());
    painter.drawText(area, int(alignment()), text());
}

} // namespace quorvane
