/*
 * Hints are stored as "short|long" texts. setHint keeps the raw hint as the "hint" property, gives
 * the long part to the status tip and accessible description, and gives the short part to the
 * tooltip. routeHints installs a filter on the window that takes its StatusTip events and shows
 * their text in a label.
 */
#include "ui/widgets/Hints.h"

#include <QEvent>
#include <QLabel>
#include <QStatusTipEvent>
#include <QWidget>

namespace quorvane {

namespace {

class HintRouter : public QObject {
public:
    HintRouter(QWidget *window, QLabel *panel) : QObject(window), m_window(window), m_panel(panel) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::StatusTip)
            return false;
        QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // An empty tip, as sent when the mouse leaves a control, is replaced by the window's own
        // tip. If that is empty too, the panel keeps its last text.
        if (tip.isEmpty())
            tip = m_window->statusTip();
        if (!tip.isEmpty())
            m_panel->setText(tip);
        // The event is consumed even when the panel is left unchanged.
        return true;
    }

private:
    QWidget *m_window;
    QLabel *m_panel;
};

} // namespace

QString longHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // Example: "Open|Open a file" gives "Open a file"; "Open" gives "Open".
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget *control, const QString &hint)
{
    control->setProperty("hint", hint);
    const QString text = longHint(hint);
    control->setStatusTip(text);
    control->setAccessibleDescription(text);
    // The short part, before the bar, is the tooltip; "|long" has none.
    const qsizetype bar = hint.indexOf(u'|');
    control->setToolTip(bar < 0 ? hint : hint.left(bar));
}

void routeHints(QWidget *window, QLabel *hintPanel)
{
    window->installEventFilter(new HintRouter(window, hintPanel));
}

} // namespace quorvane
