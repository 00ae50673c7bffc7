#pragma once

#include <QWidget>

namespace quorvane {

// Brings a window to the front: restored if minimised, shown if hidden.
inline void showWindow(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quorvane
