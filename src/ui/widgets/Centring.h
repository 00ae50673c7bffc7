#pragma once

class QRect;
class QWidget;

namespace quorvane {

// Moves a window so that its frame is centred on `area`, with its top-left corner kept on
// the desktop so that the title bar stays within reach.
void centreOn(QWidget &window, const QRect &area);
// Centres a window on the desktop of its screen.
void centreOnDesktop(QWidget &window);
// The first showing of the window centres it, on `owner` when given (and still there),
// else on the desktop; later showings leave it where the user put it.
void centreOnFirstShow(QWidget &window, QWidget *owner = nullptr);

} // namespace quorvane
