#pragma once

#include "core/CaptureOrigin.h"
#include "core/HistoryModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace quorvane {

class Connectivity;

// The "Domain" of a host: without a leading "www" label (letter case counts).
QString historyDomain(const QString &host);
// Whether the host is written as a dotted IPv4 address.
bool isDottedIPv4(const QString &host);
// Looks a name up with the system's resolver; answers its first IPv4 address as text,
// or nothing when the lookup fails.
QCoro::Task<std::optional<QString>> lookupIPv4(QString host);

// Appends capture records to the history. The row appears at once; the IP cell fills in
// when the name lookup answers, in whatever row the record is by then.
class HistoryRecorder : public QObject {
    Q_OBJECT
public:
    using Lookup = std::function<QCoro::Task<std::optional<QString>>(QString host)>;
    using Clock = std::function<QDateTime()>;

    HistoryRecorder(HistoryModel &history, const Connectivity &connectivity, QObject *parent = nullptr);

    // One record for `url` as given; `validate` is the "Validate Clipboard URL" option.
    void AddHistoryRecord(const QString &url, CaptureOrigin origin, bool validate);
    // One record for each of `urls`, in order, as AddHistoryRecord makes them; all taken at
    // the same moment, with one reading of the clock and one insertion of rows.
    void AddHistoryRecords(const QStringList &urls, CaptureOrigin origin, bool validate);

    void setLookup(Lookup lookup) { m_lookup = std::move(lookup); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Date and time formats; taken from the system locale when the recorder is made.
    void setLocale(const QLocale &locale);
    QString timeFormat() const { return m_timeFormat; }
    // Hosts whose lookup has not answered yet.
    int pendingLookups() const { return int(m_waiting.size()); }

signals:
    // Every lookup has answered.
    void lookupsSettled();

private:
    struct Waiter {
        quint64 id;
        int rowHint;
    };
    // The cells of one record; `host` is set to the host to look up, or to nothing when
    // the record needs no lookup.
    HistoryRow recordCells(const QString &url, CaptureOrigin origin, bool validate, const QString &date,
                           const QString &time, std::optional<QString> &host) const;
    void resolve(const QString &host, quint64 id, int rowHint);
    QCoro::Task<> lookUp(QString host, QString key);
    void fillIP(const Waiter &waiter, const QString &ip);

    HistoryModel &m_history;
    const Connectivity &m_connectivity;
    Lookup m_lookup;
    Clock m_clock;
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    // Records waiting for each host in flight, by the host in lower case.
    QHash<QString, QList<Waiter>> m_waiting;
};

} // namespace quorvane
