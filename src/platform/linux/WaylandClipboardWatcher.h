#pragma once

#include "platform/ClipboardWatcher.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane {

// The Wayland clipboard through the compositor's data-control protocol, which tells of
// every copy, also while no window of the program has the focus. The connection is the
// watcher's own, on a thread of its own, whatever Qt draws through. Each copy is read
// there through a pipe with a time limit, so an owner that hangs never holds up the
// windows; a copy overtaken by a newer one while it is read is dropped.
class WaylandClipboardWatcher : public ClipboardWatcher {
    Q_OBJECT
public:
    // The longest one copy may take to read; one that takes longer is not captured.
    static constexpr std::chrono::milliseconds kReadLimit{2000};

    // Whether the Wayland compositor of this session offers data-control.
    static bool available();

    explicit WaylandClipboardWatcher(std::chrono::milliseconds readLimit = kReadLimit,
                                     QObject *parent = nullptr);
    ~WaylandClipboardWatcher() override;
    ClipboardContent current() const override;
    // Bound to the compositor and past the clipboard as it was at the start: the next
    // copy is the first one told of.
    bool watching() const { return m_watching; }

private:
    class Connection;
    void publish(const ClipboardContent &content);

    mutable std::mutex m_mutex;
    ClipboardContent m_content;
    std::atomic<bool> m_watching{false};
    std::unique_ptr<Connection> m_connection;
    std::thread m_thread;
};

} // namespace quorvane
