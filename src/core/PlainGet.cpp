#include "core/PlainGet.h"

#include <QCoroNetwork>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace quorvane {

namespace {
constexpr qint64 kReadAhead = 64 * 1024;
}

QCoro::Task<std::optional<QByteArray>> plainGet(QNetworkAccessManager &network, QUrl url,
                                                std::chrono::milliseconds timeout, qint64 largest)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A compressed body could unpack to any size; this way the limit counts what came.
    request.setRawHeader("Accept-Encoding", "identity");

    QPointer<QNetworkReply> reply = network.get(request);
    // Released however this ends, unless the network went first and took it along.
    struct Release {
        QPointer<QNetworkReply> &reply;
        ~Release()
        {
            if (reply)
                reply->deleteLater();
        }
    } release{reply};
    // The network layer reads no further ahead than this, so nothing piles up while this
    // thread is busy elsewhere; the body is taken as it comes, up to the limit.
    reply->setReadBufferSize(kReadAhead);
    QNetworkReply *const r = reply;
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [r, body, largest] {
        body->append(r->read(largest + 1 - body->size()));
        if (body->size() > largest)
            r->abort();
    });
    // A body announced too long is not read at all.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [r, largest] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > largest)
            r->abort();
    });
    // Counted from the start, so that a server sending a byte now and then still ends.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [r] { r->abort(); });
    deadline.start(timeout);
    co_await qCoro(*reply).waitForFinished();
    if (!reply || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        co_return std::nullopt;
    body->append(reply->read(largest + 1 - body->size()));
    if (body->size() > largest)
        co_return std::nullopt;
    co_return std::move(*body);
}

} // namespace quorvane
