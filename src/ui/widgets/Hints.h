#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

// The long part of a hint: the text after the bar, or the whole hint without one.
QString longHint(const QString &hint);

// Gives a control its hint ("|long text"): the long text goes to its window's hint line
// and to screen readers; the short part (before the bar) is the tooltip, so "|long" has
// none and a hint without the bar also shows as a tooltip.
void setHint(QWidget *control, const QString &hint);

// Shows in `hintPanel` the long hint of the control under the mouse in `window`; over a
// control without a hint, the window's own.
void routeHints(QWidget *window, QLabel *hintPanel);

} // namespace quorvane
