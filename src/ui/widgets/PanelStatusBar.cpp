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
        // Design widths suit the original font; a label is never cut short of its text.
        const int width = std::max(panels[i].width,
                                   label->fontMetrics().horizontalAdvance(panels[i].text) + 12);
        label->setMinimumWidth(width);
        const bool last = i == panels.size() - 1;
        if (!last)
            label->setMaximumWidth(width);
        addWidget(label, last ? 1 : 0);
        m_panels.append(label);
    }
}

QString PanelStatusBar::panelText(int index) const { return m_panels[index]->text(); }

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    m_panels[index]->setText(text);
    m_panels[index]->setAccessibleName(text);
}

} // namespace quorvane
