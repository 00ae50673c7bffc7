#include "ui/widgets/PanelStatusBar.h"

#include <QLabel>

#include <algorithm>

namespace quorvane {

PanelStatusBar::PanelStatusBar(const QVector<Panel> &panels, QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (int i = 0; i < panels.size(); ++i) {
        auto *label = new QLabel(panels[i].text, this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | (panels[i].raised ? QFrame::Raised : QFrame::Sunken));
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        const bool last = i == panels.size() - 1;
        addWidget(label, last ? 1 : 0);
        m_panels.append(label);
        m_widths.append(panels[i].width);
        fitPanel(i);
    }
}

void PanelStatusBar::fitPanel(int index)
{
    // Design widths suit the original font: a panel grows to show a short text (an
    // address, a state) whole. A long one (a URL) does not widen the window.
    constexpr int kWidestFitted = 160;
    QLabel *label = m_panels[index];
    const int text = label->fontMetrics().horizontalAdvance(label->text().left(kWidestFitted)) + 12;
    const int width = std::max(m_widths[index], std::min(text, kWidestFitted));
    label->setMinimumWidth(width);
    if (index != m_panels.size() - 1)
        label->setMaximumWidth(width);
}

QString PanelStatusBar::panelText(int index) const { return m_panels[index]->text(); }

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    m_panels[index]->setText(text);
    m_panels[index]->setAccessibleName(text);
    fitPanel(index);
}

} // namespace quorvane
