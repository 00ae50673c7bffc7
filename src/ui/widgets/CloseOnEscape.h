#pragma once

class QWidget;

namespace quorvane {

// Escape closes the window as it closes a dialog, once none of its controls took the
// key for itself (an edit being cancelled, an open list).
void closeOnEscape(QWidget *window);

} // namespace quorvane
