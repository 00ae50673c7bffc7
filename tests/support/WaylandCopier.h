#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

struct wl_display;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct wl_seat;
class QSocketNotifier;

namespace quorvane::test {

// Copies as another Wayland program does, through a data-control source of its own on
// the compositor named by WAYLAND_DISPLAY; it serves what it offers from the test's
// event loop.
class WaylandCopier : public QObject {
    Q_OBJECT
public:
    struct Request {
        int copy;
        QByteArray format;
    };

    WaylandCopier();
    ~WaylandCopier() override;
    bool connected() const { return m_device != nullptr; }

    // Puts `text` on the clipboard (it is there once this returns) and returns the
    // copy's number, from 0. A secret copy also offers the password manager's marker.
    // A held copy keeps its readers waiting until release().
    int copy(const QByteArray &text, bool secret = false, bool held = false);
    // What the readers asked of each copy, in order.
    const QList<Request> &requests() const { return m_requests; }
    bool asked(int copy, const QByteArray &format) const;
    // A reader is waiting on a held copy.
    bool holding() const { return !m_held.isEmpty(); }
    // Every reader of a held copy has stopped waiting.
    bool heldReadersGone() const;
    // Serves the held readers.
    void release();

private:
    struct Copy;
    struct Held {
        int fd;
        QByteArray bytes;
    };
    void pump();

    wl_display *m_display = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_device_v1 *m_device = nullptr;
    std::vector<std::unique_ptr<Copy>> m_copies;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Request> m_requests;
    QList<Held> m_held;
};

} // namespace quorvane::test
