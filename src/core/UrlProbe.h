#pragma once

#include <QByteArray>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <optional>

class QDateTime;

class QNetworkAccessManager;

namespace quorvane {

class Connectivity;

// The longest a probe may wait for an answer.
inline constexpr std::chrono::milliseconds kProbeTimeout = std::chrono::seconds(30);
inline constexpr char kProbeUserAgent[] = "InetURL:/1.0";
// A server that answers 429 or 503 asking to come back within this time is asked once
// more after that pause; a longer pause is not waited for.
inline constexpr std::chrono::seconds kLongestRetryAfter{30};

// The pause a Retry-After value asks for (seconds, or an HTTP date seen from `now`);
// nothing when the value is neither.
std::optional<std::chrono::milliseconds> retryAfterDelay(const QByteArray &value, const QDateTime &now);

struct ProbeResult {
    bool accepted = false;
    // The normalised text that was judged; empty when no judgement was recorded
    // (offline rejection), which leaves the previous LastCheckedURL as it was.
    QString LastCheckedURL;
    // No answer came within the time limit.
    bool timedOut = false;
};

// "http://" in front unless the text already names http:// or https:// anywhere.
QString NormaliseURL(const QString &text);

// Host part of a URL, as a URI parser gives it; empty when there is none.
QString GetURLHost(const QString &url);

// Probes texts as web addresses: accepted when the final HTTP status is 200 or 302,
// or, offline, when ValidateClipboard is off.
class UrlProbe {
public:
    explicit UrlProbe(const Connectivity &connectivity);
    ~UrlProbe();
    UrlProbe(const UrlProbe &) = delete;
    UrlProbe &operator=(const UrlProbe &) = delete;

    bool IsInternetConnected() const;
    QCoro::Task<ProbeResult> CheckURL(QString text);

    // The offline acceptance switch, always equal to the "Validate Clipboard URL" option.
    bool ValidateClipboard = true;
    // Normalised form of the text of the most recent probe that recorded one.
    QString LastCheckedURL;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    QCoro::Task<bool> requestAccepted(const QString &url, bool *timedOut);

    const Connectivity &m_connectivity;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_timeout = kProbeTimeout;
};

} // namespace quorvane
