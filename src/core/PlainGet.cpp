#include "core/PlainGet.h"

#include <QCoroNetwork>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quorvane {

QCoro::Task<std::optional<QByteArray>> plainGet(QNetworkAccessManager &network, QUrl url,
                                                std::chrono::milliseconds timeout, qint64 largest)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(timeout.count()));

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
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data(), largest](qint64 received, qint64) {
        if (received > largest)
            r->abort();
    });
    co_await qCoro(*reply).waitForFinished();
    if (!reply || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        co_return std::nullopt;
    QByteArray body = reply->read(largest + 1);
    if (body.size() > largest)
        co_return std::nullopt;
    co_return body;
}

} // namespace quorvane
