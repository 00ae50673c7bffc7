#include "core/PublicIP.h"

#include <QCoroNetwork>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quorvane {

namespace {
// The service answers a few hundred bytes; a longer body is not its answer.
constexpr qint64 kLargestAnswer = 64 * 1024;
}

QCoro::Task<QString> fetchPublicIP(QNetworkAccessManager &network, QUrl service,
                                   std::chrono::milliseconds timeout)
{
    QNetworkRequest request(service);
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
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data()](qint64 received, qint64) {
        if (received > kLargestAnswer)
            r->abort();
    });
    co_await qCoro(*reply).waitForFinished();
    if (!reply || reply->error() != QNetworkReply::NoError)
        co_return QString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        co_return QString();

    QJsonParseError error;
    const QByteArray body = reply->read(kLargestAnswer + 1);
    if (body.size() > kLargestAnswer)
        co_return QString();
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return QString();
    const QJsonValue ip = document.object().value(QStringLiteral("ip"));
    co_return ip.isString() ? ip.toString() : QString();
}

} // namespace quorvane
