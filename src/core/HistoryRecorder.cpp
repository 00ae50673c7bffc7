#include "core/HistoryRecorder.h"

#include "core/LocaleTime.h"
#include "core/UrlProbe.h"
#include "core/Connectivity.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

namespace quorvane {

QString historyDomain(const QString &host)
{
    if (!host.startsWith(QLatin1String("www")))
        return host;
    const qsizetype dot = host.indexOf(u'.');
    return dot < 0 ? QString() : host.mid(dot + 1);
}

bool isDottedIPv4(const QString &host)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(host);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.capturedView(i).toInt() > 255)
            return false;
    }
    return true;
}

QCoro::Task<std::optional<QString>> lookupIPv4(QString host)
{
    if (host.isEmpty())
        co_return std::nullopt;
    auto promise = std::make_shared<QPromise<QHostInfo>>();
    QFuture<QHostInfo> answer = promise->future();
    promise->start();
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [promise](const QHostInfo &info) {
        promise->addResult(info);
        promise->finish();
    });
    const QHostInfo info = co_await answer;
    if (info.error() != QHostInfo::NoError)
        co_return std::nullopt;
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            co_return address.toString();
    }
    co_return std::nullopt;
}

namespace {

// The most time one turn of the event loop spends filling the records of an answer.
constexpr qint64 kFillTurnMs = 5;

} // namespace

HistoryRecorder::HistoryRecorder(HistoryModel &history, const Connectivity &connectivity, QObject *parent)
    : QObject(parent), m_history(history), m_connectivity(connectivity), m_lookup(lookupIPv4),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setLocale(QLocale::system());
}

void HistoryRecorder::setLocale(const QLocale &locale)
{
    m_locale = locale;
    m_dateFormat = locale.dateFormat(QLocale::ShortFormat);
    m_timeFormat = longTimeFormat(locale);
}

HistoryRow HistoryRecorder::recordCells(const QString &url, CaptureOrigin origin, bool validate, const QString &date,
                                        const QString &time, std::optional<QString> &host) const
{
    HistoryRow cells;
    cells[ColDate] = date;
    cells[ColTime] = time;
    cells[ColURL] = url;
    const bool browser = origin == CaptureOrigin::Browser;
    cells[ColOrigin] = browser ? QStringLiteral("Browser") : QStringLiteral("Clipboard");
    cells[ColValidate] = validate ? QStringLiteral("Yes") : QStringLiteral("No");
    host = GetURLHost(url);
    cells[ColDomain] = historyDomain(*host);
    if (browser && cells[ColDomain].isEmpty()) {
        cells[ColDomain] = QStringLiteral("N/A");
        cells[ColValidate] = QStringLiteral("N/A");
        cells[ColIP] = QStringLiteral("N/A");
        host.reset();
    }
    return cells;
}

void HistoryRecorder::AddHistoryRecord(const QString &url, CaptureOrigin origin, bool validate)
{
    // Two clock readings: a record made at midnight may carry one day and the next's time.
    const QString date = m_locale.toString(m_clock().date(), m_dateFormat);
    const QString time = m_locale.toString(m_clock().time(), m_timeFormat);
    std::optional<QString> host;
    const HistoryRow cells = recordCells(url, origin, validate, date, time, host);
    const quint64 id = m_history.addRecord(cells);
    if (host)
        resolve(*host, id, m_history.count() - 2);
}

void HistoryRecorder::AddHistoryRecords(const QStringList &urls, CaptureOrigin origin, bool validate)
{
    const QDateTime now = m_clock();
    const QString date = m_locale.toString(now.date(), m_dateFormat);
    const QString time = m_locale.toString(now.time(), m_timeFormat);
    std::vector<HistoryRow> records;
    records.reserve(size_t(urls.size()));
    std::vector<std::optional<QString>> hosts(size_t(urls.size()));
    for (qsizetype k = 0; k < urls.size(); ++k)
        records.push_back(recordCells(urls[k], origin, validate, date, time, hosts[size_t(k)]));
    const quint64 first = m_history.addRecords(records);
    // The rows of the records, counted back from the empty last row.
    const int firstRow = m_history.count() - 1 - int(urls.size());
    for (size_t k = 0; k < hosts.size(); ++k) {
        if (hosts[k])
            resolve(*hosts[k], first + quint64(k), firstRow + int(k));
    }
}

void HistoryRecorder::resolve(const QString &host, quint64 id, int rowHint)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        fillIP({id, rowHint}, QStringLiteral("127.0.0.1"));
        return;
    }
    if (isDottedIPv4(host)) {
        fillIP({id, rowHint}, host);
        return;
    }
    // One lookup per host in flight; later records for it wait on the same answer.
    const QString key = host.toLower();
    auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->append({id, rowHint});
        return;
    }
    m_waiting.insert(key, {{id, rowHint}});
    lookUp(host, key);
}

QCoro::Task<> HistoryRecorder::lookUp(QString host, QString key)
{
    QPointer<HistoryRecorder> self(this);
    const std::optional<QString> address = co_await m_lookup(host);
    if (!self)
        co_return;
    // Online or not is asked only once the lookup has failed.
    const QString ip = address ? *address
        : m_connectivity.isInternetConnected() ? QStringLiteral("Unresolved.")
                                               : QStringLiteral("No Internet");
    // The answer fills its records in turns of the event loop: a host that a page links a
    // hundred thousand times must not hold the windows still. Records made meanwhile for
    // the same host take the same answer.
    QElapsedTimer turn;
    turn.start();
    for (auto waiting = m_waiting.find(key); waiting != m_waiting.end(); waiting = m_waiting.find(key)) {
        if (waiting->isEmpty()) {
            m_waiting.erase(waiting);
            break;
        }
        fillIP(waiting->takeFirst(), ip);
        if (turn.elapsed() >= kFillTurnMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
            turn.restart();
        }
    }
    if (m_waiting.isEmpty())
        emit lookupsSettled();
}

void HistoryRecorder::fillIP(const Waiter &waiter, const QString &ip)
{
    const int row = m_history.rowOf(waiter.id, waiter.rowHint);
    // A record removed meanwhile is dropped; a cell the user typed into keeps the text.
    if (row < 0 || !m_history.cell(row, ColIP).isEmpty())
        return;
    m_history.setCell(row, ColIP, ip);
}

} // namespace quorvane
