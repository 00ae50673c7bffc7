/*
 * Makes Escape close a window: a filter, parented to the window and installed on it, closes the
 * window on an Escape press that reaches the window itself, and consumes that event.
 */
#include "ui/widgets/CloseOnEscape.h"

#include <QKeyEvent>
#include <QWidget>

namespace quorvane {

namespace {

class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key a control did not take reaches its window last.
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Any modifier, Shift+Escape for one, lets the key pass on.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void closeOnEscape(QWidget *window) { window->installEventFilter(new EscapeCloses(window)); }

} // namespace quorvane
