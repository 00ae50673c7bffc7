#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvane::test {

// A hostile HTTP server on 127.0.0.1 that runs on a thread of its own, so it keeps
// sending while the test's thread is busy: after `head` (status line and headers, sent
// as given) comes a body that never ends, as fast as the client takes it, or one byte
// every `pace` when that is set. Serves one connection after another until destroyed.
class EndlessServer {
public:
    explicit EndlessServer(QByteArray head, std::chrono::milliseconds pace = {});
    ~EndlessServer();
    EndlessServer(const EndlessServer &) = delete;
    EndlessServer &operator=(const EndlessServer &) = delete;

    QString url(const QString &path = QStringLiteral("/")) const;
    // While held, a request is read but not answered.
    void hold(bool held) { m_held = held; }
    bool requested() const { return m_requested; }
    // Bytes of the answer that the client has taken so far.
    qint64 sent() const { return m_sent; }
    // Waits until the client has taken `bytes` or the server could send nothing for
    // `quiet`; answers whether `bytes` were taken.
    bool waitForSent(qint64 bytes, std::chrono::milliseconds quiet) const;

private:
    void run();
    void serve(int client);
    bool send(int client, const char *data, qsizetype size);

    QByteArray m_head;
    std::chrono::milliseconds m_pace;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace quorvane::test
