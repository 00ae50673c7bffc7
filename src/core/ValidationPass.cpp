#include "core/ValidationPass.h"

#include "core/UrlProbe.h"

#include <QCoroSignal>
#include <QHash>

namespace quorvane {

BulkProbe::BulkProbe(UrlProbe &probe, QStringList texts, QObject *parent)
    : QObject(parent), m_probe(probe), m_texts(std::move(texts)), m_outcomes(size_t(m_texts.size()), Pending)
{
    QHash<QString, int> hostIndex;
    m_hostOf.reserve(size_t(m_texts.size()));
    for (int i = 0; i < count(); ++i) {
        const QString host = GetURLHost(NormaliseURL(m_texts[i])).toLower();
        auto found = hostIndex.constFind(host);
        if (found == hostIndex.constEnd()) {
            found = hostIndex.insert(host, int(m_hosts.size()));
            m_hosts.emplace_back();
        }
        m_hostOf.push_back(*found);
        m_hosts[size_t(*found)].waiting.push_back(i);
    }
    for (size_t h = 0; h < m_hosts.size(); ++h)
        m_ready.insert({m_hosts[h].waiting.front(), int(h)});
}

QCoro::Task<> BulkProbe::run()
{
    if (m_texts.isEmpty())
        co_return;
    emit next(0);
    dispatch();
    if (m_reported < count() && !m_stopped)
        co_await qCoro(this, &BulkProbe::finished);
}

void BulkProbe::stop()
{
    if (m_stopped || m_reported == count())
        return;
    m_stopped = true;
    m_ready.clear();
    // Not from inside the caller: the awaiting run may end and free this at once.
    QMetaObject::invokeMethod(this, &BulkProbe::finished, Qt::QueuedConnection);
}

void BulkProbe::dispatch()
{
    // A probe that answers at once (offline) completes inside probeOne and asks for
    // more; the loop below takes that request instead of going deeper.
    if (m_dispatching) {
        m_dispatchAgain = true;
        return;
    }
    m_dispatching = true;
    do {
        m_dispatchAgain = false;
        while (m_inFlight < kMaxProbesInFlight && !m_ready.empty()) {
            const auto [index, h] = *m_ready.begin();
            m_ready.erase(m_ready.begin());
            Host &host = m_hosts[size_t(h)];
            host.waiting.pop_front();
            ++host.inFlight;
            ++m_inFlight;
            if (!host.waiting.empty() && host.inFlight < kMaxProbesPerHost)
                m_ready.insert({host.waiting.front(), h});
            probeOne(index);
        }
    } while (m_dispatchAgain);
    m_dispatching = false;
}

QCoro::Task<> BulkProbe::probeOne(int index)
{
    QPointer<BulkProbe> self(this);
    const ProbeResult result = co_await m_probe.CheckURL(m_texts[index]);
    if (self && !m_stopped)
        complete(index, result.accepted, !result.LastCheckedURL.isEmpty(), result.timedOut);
}

void BulkProbe::failWaiting(Host &host, int h)
{
    host.dead = true;
    if (!host.waiting.empty()) {
        m_ready.erase({host.waiting.front(), h});
        // Judged as a probe that ran out of time would judge them.
        for (const int index : host.waiting)
            m_outcomes[size_t(index)] = Rejected | Recorded;
        host.waiting.clear();
    }
}

void BulkProbe::complete(int index, bool accepted, bool recorded, bool timedOut)
{
    m_outcomes[size_t(index)] = quint8((accepted ? Accepted : Rejected) | (recorded ? Recorded : 0));
    --m_inFlight;
    const int h = m_hostOf[size_t(index)];
    Host &host = m_hosts[size_t(h)];
    // A host at its limit was out of the ready set; it may start its next probe now.
    const bool wasAtLimit = host.inFlight == kMaxProbesPerHost;
    --host.inFlight;
    if (timedOut && !host.dead)
        failWaiting(host, h);
    if (wasAtLimit && !host.waiting.empty())
        m_ready.insert({host.waiting.front(), h});
    reportInOrder();
    dispatch();
}

void BulkProbe::reportInOrder()
{
    const bool wasAllReported = m_reported == count();
    while (!m_stopped && m_reported < count() && m_outcomes[size_t(m_reported)] != Pending) {
        const int index = m_reported++;
        const quint8 outcome = m_outcomes[size_t(index)];
        // The form a one-by-one pass would leave behind, whatever order answers came in.
        if (outcome & Recorded)
            m_probe.LastCheckedURL = NormaliseURL(m_texts[index]);
        emit result(index, outcome & Accepted);
        if (m_reported < count() && !m_stopped)
            emit next(m_reported);
    }
    if (!wasAllReported && m_reported == count() && !m_stopped)
        emit finished();
}

namespace {

QStringList takeTargets(const UrlListModel &list, ValidationPass::Items items, std::vector<int> &rows)
{
    QStringList texts;
    for (int row = list.count() - 1; row >= 0; --row) {
        if (items == ValidationPass::Items::All || list.isChecked(row)) {
            rows.push_back(row);
            texts.append(list.text(row));
        }
    }
    return texts;
}

} // namespace

ValidationPass::ValidationPass(UrlProbe &probe, UrlListModel &list, Items items, Rejected rejected,
                               QObject *parent)
    : QObject(parent), m_list(&list), m_deleteRejected(rejected == Rejected::Delete),
      m_probes(probe, takeTargets(list, items, m_startRows))
{
    m_ids.reserve(m_startRows.size());
    for (const int row : m_startRows)
        m_ids.push_back(list.idAt(row));
    connect(&m_probes, &BulkProbe::next, this, [this](int k) { emit probing(k, m_probes.text(k)); });
    connect(&m_probes, &BulkProbe::result, this, &ValidationPass::apply);
}

void ValidationPass::apply(int k, bool accepted)
{
    if (!accepted && m_deleteRejected && m_list) {
        const int row = m_list->rowOf(m_ids[size_t(k)], m_startRows[size_t(k)]);
        if (row >= 0 && m_list->removeRows(row, 1))
            ++m_deleted;
    }
    ++m_judged;
    emit judged(k, m_probes.text(k), accepted);
}

} // namespace quorvane
