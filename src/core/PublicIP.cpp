/*
 * Fetches the IP-information service's answer through plainGet, limited to kLargestAnswer bytes,
 * and takes the string member "ip" from its JSON object; any failed step gives an empty string.
 */
#include "core/PublicIP.h"

#include "core/PlainGet.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane {

namespace {
// The service answers a few hundred bytes; a longer body is not its answer.
constexpr qint64 kLargestAnswer = 64 * 1024;
}

QCoro::Task<QString> fetchPublicIP(QNetworkAccessManager &network, QUrl service,
                                   std::chrono::milliseconds timeout)
{
    const std::optional<QByteArray> body = co_await plainGet(network, service, timeout, kLargestAnswer);
    if (!body)
        co_return QString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &error);
    // Valid JSON that is an array or a plain value gives an empty string, as a parse error does.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return QString();
    const QJsonValue ip = document.object().value(QStringLiteral("ip"));
    // A number or null under "ip" also gives an empty string, not its text.
    co_return ip.isString() ? ip.toString() : QString();
}

} // namespace quorvane
