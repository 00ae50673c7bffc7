#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace quorvane {

// A plain GET that follows no redirect and never answers from a cache: the body of a
// 2xx answer; nothing on any failure (no connection, no whole answer within `timeout`
// from the start, an error or a redirect status, a body longer than `largest` bytes).
// Whatever the server sends, no more than about `largest` bytes are held and the
// request ends within `timeout`.
QCoro::Task<std::optional<QByteArray>> plainGet(QNetworkAccessManager &network, QUrl url,
                                                std::chrono::milliseconds timeout, qint64 largest);

} // namespace quorvane
