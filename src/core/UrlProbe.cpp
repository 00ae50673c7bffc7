#include "core/UrlProbe.h"

#include "core/Connectivity.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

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
    if (colon + 2 < url.size() && isSlash(url[colon + 1]) && isSlash(url[colon + 2]))
        from = colon + 3;
    for (qsizetype i = from; i < url.size(); ++i) {
        if (url[i] == u'?' || url[i] == u'#')
            break;
        if (url[i] == u'\\')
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
        emit settled();
    }

    QNetworkReply *m_reply;
    QTimer m_timer;
    int m_status = 0;
    bool m_done = false;
    bool m_timedOut = false;
};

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
    const QString text = withSlashes(url);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return {};
    QString rest = text.mid(scheme + 3);
    qsizetype cut = rest.indexOf(u'?');
    if (cut < 0)
        cut = rest.indexOf(u'#');
    if (cut >= 0)
        rest.truncate(cut);
    QString authority = rest.left(rest.indexOf(u'/'));
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority.remove(0, at + 1);
    const qsizetype open = authority.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = authority.indexOf(u']', open + 1);
        if (close >= 0)
            return authority.mid(open + 1, close - open - 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    return colon < 0 ? authority : authority.left(colon);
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
    if (!target.isValid() || target.host().isEmpty())
        co_return false;
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kProbeUserAgent));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QPointer<QNetworkReply> reply = m_network->get(request);
    ReplyWatch watch(reply, m_timeout);
    co_await qCoro(&watch, &ReplyWatch::settled);
    const int status = watch.status();
    *timedOut = watch.timedOut();
    if (reply) {
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
    }
    co_return status == 200 || status == 302;
}

} // namespace quorvane

#include "UrlProbe.moc"
