#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>

namespace quorvane::test {

// A local HTTP server with scripted answers, on 127.0.0.1 and a free port; it can also
// listen on further loopback addresses (127.0.0.x) on the same port, which a client
// sees as further hosts.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Accept the connection and never answer.
        bool silent = false;
        // Answer only after this many milliseconds.
        int delayMs = 0;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    HttpTestServer();
    // A page for the web engine.
    static Answer html(const QByteArray &body)
    {
        return {200, {{"Content-Type", "text/html; charset=utf-8"}}, body};
    }
    void answer(const QByteArray &path, const Answer &answer) { m_answers[path] = answer; }
    // Each request for the path gets the next of `answers`; the last one stays.
    void answerInTurn(const QByteArray &path, const QList<Answer> &answers);
    // The answer to every path that has none of its own (else 404).
    void answerOthers(const Answer &answer) { m_otherAnswer = answer; }
    QString url(const QByteArray &path) const;
    // The address on the loopback host 127.0.0.`host` (listening there first if needed).
    QString url(const QByteArray &path, int host);
    quint16 port() const { return m_server.serverPort(); }
    const QList<Request> &requests() const { return m_requests; }
    // The most requests that waited for their answer at one time, over all hosts and on
    // one host (by the request's Host header).
    int mostWaiting() const { return m_mostWaiting; }
    int mostWaitingOnOneHost() const { return m_mostWaitingOnHost; }

private:
    void listen(class QTcpServer &server, const QHostAddress &address, quint16 port);
    void serve(class QTcpSocket *socket);
    void startWaiting(const QByteArray &host);
    void stopWaiting(const QByteArray &host);

    QTcpServer m_server;
    QHash<int, QTcpServer *> m_moreHosts;
    QHash<QByteArray, Answer> m_answers;
    QHash<QByteArray, QList<Answer>> m_answersInTurn;
    Answer m_otherAnswer{404, {}, "missing"};
    QList<Request> m_requests;
    QHash<class QTcpSocket *, QByteArray> m_pending;
    QHash<QByteArray, int> m_waiting;
    int m_waitingTotal = 0;
    int m_mostWaiting = 0;
    int m_mostWaitingOnHost = 0;
};

} // namespace quorvane::test
