/*
 * Positions windows on screen. centreOn centres a window's frame on a rectangle but keeps its
 * top-left corner no further left or up than the available area of the window's screen, or of the
 * primary screen when the window has none; centreOnDesktop uses that area as the rectangle.
 * centreOnFirstShow attaches a one-shot event filter, owned by the window, that centres it on the
 * first Show event and then removes and deletes itself.
 */
#include "ui/widgets/Centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quorvane {

namespace {

QRect desktopOf(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all an empty rect comes back: centreOnDesktop's isValid check then skips
    // centring.
    return screen ? screen->availableGeometry() : QRect();
}

class FirstShowCentring : public QObject {
public:
    FirstShowCentring(QWidget &window, QWidget *owner)
        : QObject(&window), m_owner(owner), m_onOwner(owner != nullptr)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto &window = static_cast<QWidget &>(*watched);
        // An owner that was given but has since been destroyed reads as null through QPointer, so
        // the window is left where it is.
        if (!m_onOwner)
            centreOnDesktop(window);
        else if (m_owner)
            centreOn(window, m_owner->frameGeometry());
        window.removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_owner;
    bool m_onOwner;
};

} // namespace

void centreOn(QWidget &window, const QRect &area)
{
    const QRect desktop = desktopOf(window);
    const QSize frame = window.frameGeometry().size();
    // Example: desktop from x 0, area at x 100 and 200 wide, frame 400 wide gives 100 + (200 -
    // 400) / 2 = 0; an area at x 0 would give -100, clamped to 0.
    window.move(std::max(desktop.x(), area.x() + (area.width() - frame.width()) / 2),
                std::max(desktop.y(), area.y() + (area.height() - frame.height()) / 2));
}

void centreOnDesktop(QWidget &window)
{
    const QRect desktop = desktopOf(window);
    if (desktop.isValid())
        centreOn(window, desktop);
}

void centreOnFirstShow(QWidget &window, QWidget *owner) { new FirstShowCentring(window, owner); }

} // namespace quorvane
