#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>

namespace quorvane::test {

// A local HTTP server with scripted answers, on 127.0.0.1 and a free port.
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
    QString url(const QByteArray &path) const;
    quint16 port() const { return m_server.serverPort(); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QHash<class QTcpSocket *, QByteArray> m_pending;
};

} // namespace quorvane::test
