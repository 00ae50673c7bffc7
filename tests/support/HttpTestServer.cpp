/*
 * Serves scripted HTTP answers to loopback clients and records each request. listen hands every
 * accepted socket to serve, which gathers bytes per socket until the blank line that ends the
 * headers. It then parses the request, picks an answer and sends it after the answer's delay with
 * Connection: close. Answers come from the path's in-turn list, then the path's fixed answer, then
 * the answer for other paths. startWaiting and stopWaiting count unanswered requests, overall and
 * per Host header, and keep the highest counts.
 */
#include "HttpTestServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace quorvane::test {

namespace {

// Codes not listed here get the phrase Status.
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

HttpTestServer::HttpTestServer() { listen(m_server, QHostAddress::LocalHost, 0); }

void HttpTestServer::listen(QTcpServer &server, const QHostAddress &address, quint16 port)
{
    server.setMaxPendingConnections(1000);
    server.listen(address, port);
    // Sockets become children of the server object, so they last until it is destroyed; several
    // connections may queue before one signal, hence the loop.
    connect(&server, &QTcpServer::newConnection, this, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString HttpTestServer::url(const QByteArray &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
}

QString HttpTestServer::url(const QByteArray &path, int host)
{
    if (host != 1 && !m_moreHosts.contains(host)) {
        auto *server = new QTcpServer(this);
        listen(*server, QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), port());
        m_moreHosts.insert(host, server);
    }
    return QStringLiteral("http://127.0.0.%1:%2%3").arg(host).arg(port()).arg(QString::fromLatin1(path));
}

void HttpTestServer::answerInTurn(const QByteArray &path, const QList<Answer> &answers)
{
    // The last answer also becomes the fixed answer, because serve takes from the list only while
    // it holds more than one. With answers A, B, C, the requests get A, then B, then C for good.
    m_answersInTurn[path] = answers;
    answer(path, answers.last());
}

void HttpTestServer::startWaiting(const QByteArray &host)
{
    m_mostWaiting = std::max(m_mostWaiting, ++m_waitingTotal);
    m_mostWaitingOnHost = std::max(m_mostWaitingOnHost, ++m_waiting[host]);
}

void HttpTestServer::stopWaiting(const QByteArray &host)
{
    --m_waitingTotal;
    --m_waiting[host];
}

void HttpTestServer::serve(QTcpSocket *socket)
{
    // Bytes accumulate per socket, since the head of a request may arrive over several reads.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    // A TLS handshake on this plain port gets what a real HTTP server would send.
    if (buffer.startsWith('\x16')) {
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        m_pending.remove(socket);
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line with no colon, or a colon at position 0, has no header name and is skipped.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    const auto inTurn = m_answersInTurn.find(request.path);
    const Answer answer = inTurn != m_answersInTurn.end() && inTurn->size() > 1
        ? inTurn->takeFirst()
        : m_answers.value(request.path, m_otherAnswer);
    const QByteArray host = request.headers.value("host");
    startWaiting(host);
    // A client that gives up on a silent or slow answer stops waiting for it.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, host] {
        // The waiting property makes a request stop waiting only once, whether the answer goes out
        // first or the client disconnects first.
        if (socket->property("waiting").toBool())
            stopWaiting(host);
        socket->setProperty("waiting", false);
    });
    socket->setProperty("waiting", true);
    // A silent answer leaves the request counted as waiting and its buffer in m_pending.
    if (answer.silent)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        response += name + ": " + value + "\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n" + answer.body;
    m_pending.remove(socket);
    QTimer::singleShot(answer.delayMs, socket, [this, socket, host, response] {
        if (socket->property("waiting").toBool())
            stopWaiting(host);
        socket->setProperty("waiting", false);
        socket->write(response);
        socket->disconnectFromHost();
    });
}

} // namespace quorvane::test
