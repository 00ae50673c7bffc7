#include "core/UrlProbe.h"

#include "core/Connectivity.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");

bool isSlash(QChar c) { return c == u'/' || c == u'\\'; }

// Backslashes after the scheme's colon read as slashes, up to the query or fragment.
QString withSlashes(QString url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon < 0)
        return url;
    qsizetype from = colon + 1;
    if (colon + 2 < url.size() && isSlash(url.at(colon + 1)) && isSlash(url.at(colon + 2)))
        from = colon + 3;
    // Read without writing, so that a text without backslashes is never copied.
    for (qsizetype i = from; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == u'?' || c == u'#')
            break;
        if (c == u'\\')
            url[i] = u'/';
    }
    return url;
}

bool isFollowedRedirect(const QNetworkReply *reply, int status)
{
    const bool redirectStatus = status == 301 || status == 302 || status == 303 || status == 305
        || status == 307 || status == 308;
    return redirectStatus && reply->hasRawHeader("Location");
}

// Emits settled() once: the final status is known, the reply finished, or time ran out.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds timeout) : m_reply(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::check);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            settle(0);
        });
        m_timer.start(timeout);
    }
    int status() const { return m_status; }
    bool timedOut() const { return m_timedOut; }
    // Read when the status is known, before the reply is let go.
    QByteArray retryAfter() const { return m_retryAfter; }

signals:
    void settled();

private:
    int replyStatus() const
    {
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    void check()
    {
        const int status = replyStatus();
        if (status != 0 && !isFollowedRedirect(m_reply, status))
            settle(status);
    }
    // Transport failures (refused, unknown host, TLS, too many or unsafe redirects) carry
    // codes below 100 and count as no status at all.
    void finish()
    {
        const auto error = m_reply->error();
        settle(error != QNetworkReply::NoError && error < 100 ? 0 : replyStatus());
    }
    void settle(int status)
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        m_status = status;
        if (status != 0)
            m_retryAfter = m_reply->rawHeader("Retry-After");
        emit settled();
    }

    QNetworkReply *m_reply;
    QTimer m_timer;
    int m_status = 0;
    QByteArray m_retryAfter;
    bool m_done = false;
    bool m_timedOut = false;
};

// The probe needs the status line and headers only: the body is never read, and what
// the network layer may buffer of it meanwhile stays this small.
constexpr qint64 kProbeReadBuffer = 16 * 1024;

struct Answer {
    int status = 0;
    QByteArray retryAfter;
    bool timedOut = false;
};

// The final status of a GET, or 0 when there is none in time.
QCoro::Task<Answer> requestStatus(QNetworkAccessManager &network, const QUrl &target,
                                  std::chrono::milliseconds timeout)
{
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kProbeUserAgent));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QPointer<QNetworkReply> reply = network.get(request);
    reply->setReadBufferSize(kProbeReadBuffer);
    ReplyWatch watch(reply, timeout);
    co_await qCoro(&watch, &ReplyWatch::settled);
    if (reply) {
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
    }
    co_return Answer{watch.status(), watch.retryAfter(), watch.timedOut()};
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

QString NormaliseURL(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(kHttp) || lower.contains(kHttps))
        return text;
    return kHttp + text;
}

QString GetURLHost(const QString &url)
{
    // Views, not copies: the host of a link of a megabyte costs no more than another's.
    const QString text = withSlashes(url);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return {};
    QStringView rest = QStringView(text).mid(scheme + 3);
    qsizetype cut = rest.indexOf(u'?');
    if (cut < 0)
        cut = rest.indexOf(u'#');
    if (cut >= 0)
        rest.truncate(cut);
    QStringView authority = rest.left(rest.indexOf(u'/'));
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    const qsizetype open = authority.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = authority.indexOf(u']', open + 1);
        if (close >= 0)
            return authority.mid(open + 1, close - open - 1).toString();
    }
    const qsizetype colon = authority.indexOf(u':');
    return (colon < 0 ? authority : authority.left(colon)).toString();
}

UrlProbe::UrlProbe(const Connectivity &connectivity)
    : m_connectivity(connectivity), m_network(new QNetworkAccessManager)
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UrlProbe::~UrlProbe() { m_network->deleteLater(); }

bool UrlProbe::IsInternetConnected() const { return m_connectivity.isInternetConnected(); }

QCoro::Task<ProbeResult> UrlProbe::CheckURL(QString text)
{
    const QString working = NormaliseURL(text);
    if (!IsInternetConnected()) {
        if (ValidateClipboard)
            co_return ProbeResult{};
        LastCheckedURL = working;
        co_return ProbeResult{true, working};
    }
    bool timedOut = false;
    const bool accepted = co_await requestAccepted(working, &timedOut);
    LastCheckedURL = working;
    co_return ProbeResult{accepted, working, timedOut};
}

QCoro::Task<bool> UrlProbe::requestAccepted(const QString &url, bool *timedOut)
{
    const QUrl target(url, QUrl::TolerantMode);
    // Nothing but a web address is requested: a local file's name never leaves the machine.
    if (!target.isValid() || target.host().isEmpty() || !isWebAddress(target))
        co_return false;
    QPointer<QNetworkAccessManager> network = m_network;
    const std::chrono::milliseconds timeout = m_timeout;
    Answer answer = co_await requestStatus(*network, target, timeout);
    // "Too many requests" or "busy" with a pause to keep is no verdict on the page: one
    // more try after the pause decides.
    if (answer.status == 429 || answer.status == 503) {
        const std::optional<std::chrono::milliseconds> pause =
            retryAfterDelay(answer.retryAfter, QDateTime::currentDateTimeUtc());
        if (pause && *pause <= kLongestRetryAfter) {
            co_await QCoro::sleepFor(*pause);
            if (!network)
                co_return false;
            answer = co_await requestStatus(*network, target, timeout);
        }
    }
    *timedOut = answer.timedOut;
    co_return answer.status == 200 || answer.status == 302;
}

std::optional<std::chrono::milliseconds> retryAfterDelay(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Seven digits and more are weeks on end; the count only needs to be too long.
        return std::chrono::seconds(text.size() > 6 ? 9999999 : text.toLongLong());
    }
    // An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    when.setTimeZone(QTimeZone::utc());
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(when)));
}

} // namespace quorvane

#include "UrlProbe.moc"
