/*
 * Builds a status bar of framed labels, one per panel description, named Panel0, Panel1 and so on.
 * Each panel is held at its width except the last, which takes the spare room. Callers then read
 * and replace a panel's text by its index.
 */
#include "ui/PanelStatusBar.h"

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
        // A label panel grows to its caption when the font needs more than its width.
        const int width = panels[i].raised ? std::max(panels[i].width, label->sizeHint().width())
                                           : panels[i].width;
        label->setMinimumWidth(width);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // Only the last panel gets stretch 1 and no maximum width: with three panels, 0 and 1 stay
        // at their width and panel 2 fills the rest.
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
    // The accessible name follows each new text, so assistive tools read the current value.
    m_panels[index]->setAccessibleName(text);
}

} // namespace quorvane
