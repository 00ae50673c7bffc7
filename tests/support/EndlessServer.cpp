/*
 * Runs a loopback HTTP server on its own thread that answers each request with the given head and
 * then an endless body. The constructor binds to port 0 so the kernel picks a free port, reads
 * that port back and starts run(). run accepts one client at a time, polling every kPollMs so it
 * can see m_stop, and hands each client to serve(), which reads up to the blank line, sets
 * m_requested, waits while held, then sends through send(), which adds to m_sent. If binding or
 * listening fails, the port stays 0 and no thread starts.
 */
#include "EndlessServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

// How often the server looks whether it should stop.
constexpr int kPollMs = 20;

} // namespace

EndlessServer::EndlessServer(QByteArray head, std::chrono::milliseconds pace)
    : m_head(std::move(head)), m_pace(pace)
{
    // SOCK_CLOEXEC keeps the socket from leaking into processes the test starts.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is 0 here; getsockname fills in the one the kernel chose.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

EndlessServer::~EndlessServer()
{
    // The thread checks the flag every kPollMs, or after a pace sleep, so join returns soon after.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

QString EndlessServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool EndlessServer::waitForSent(qint64 bytes, std::chrono::milliseconds quiet) const
{
    // The quiet limit counts from the last change in m_sent, not from the call, so a slow but
    // steady client is waited for as long as it keeps taking bytes.
    qint64 last = m_sent;
    auto lastChange = std::chrono::steady_clock::now();
    while (m_sent < bytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        if (m_sent != last) {
            last = m_sent;
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > quiet) {
            return false;
        }
    }
    return true;
}

void EndlessServer::run()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // A timeout or error just loops back so the stop flag is checked.
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // The next client is accepted only after this one is done.
        serve(client);
        ::close(client);
    }
}

// Sends all of `data`, waiting while the client takes nothing; false once the client
// has gone or the server stops.
bool EndlessServer::send(int client, const char *data, qsizetype size)
{
    while (size > 0 && !m_stop) {
        pollfd ready{client, POLLOUT, 0};
        if (::poll(&ready, 1, kPollMs) <= 0)
            continue;
        // An error or hang-up on the socket ends the send at once.
        if (ready.revents & (POLLERR | POLLHUP))
            return false;
        // MSG_NOSIGNAL turns a closed client into an error instead of a SIGPIPE that would end the
        // test run; MSG_DONTWAIT keeps the call from blocking past the poll.
        const ssize_t written = ::send(client, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        // m_sent counts the bytes the socket accepted, the head included.
        m_sent += written;
        data += written;
        size -= written;
    }
    // True only when every byte went out; a stop with data left gives false.
    return size == 0;
}

void EndlessServer::serve(int client)
{
    // The request itself does not matter: wait for its end.
    QByteArray request;
    // Only the end of the headers is waited for; a request body is never read.
    while (!request.contains("\r\n\r\n") && !m_stop) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, kPollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        // Zero means the client closed the connection before finishing its request.
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    m_requested = true;
    while (m_held && !m_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    if (!send(client, m_head.constData(), m_head.size()))
        return;
    const QByteArray chunk(64 * 1024, 'x');
    while (!m_stop) {
        // With a pace set, each send carries one byte, so a pace of 100 ms gives about ten body
        // bytes a second; otherwise 64 KiB go out per send.
        if (!send(client, chunk.constData(), m_pace.count() > 0 ? 1 : chunk.size()))
            return;
        if (m_pace.count() > 0)
            std::this_thread::sleep_for(m_pace);
    }
}

} // namespace quorvane::test
