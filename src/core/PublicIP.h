#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace quorvane {

// The IP-information service: a plain-HTTP GET on its "/json" answers a JSON object whose
// member "ip" holds the caller's public address.
inline const QUrl kPublicIPService{QStringLiteral("http://ipinfo.io/json")};
inline constexpr std::chrono::milliseconds kPublicIPTimeout = std::chrono::seconds(15);

// The public address the service reports, or an empty string on any failure: no
// connection, no answer in time, a redirect (never followed), a status other than 2xx,
// a body that is not a JSON object or has no string member "ip".
QCoro::Task<QString> fetchPublicIP(QNetworkAccessManager &network, QUrl service = kPublicIPService,
                                   std::chrono::milliseconds timeout = kPublicIPTimeout);

} // namespace quorvane
