#pragma once

#include "core/UrlListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace quorvane {

class UrlProbe;

// A pass keeps at most this many probes waiting for an answer, and at most
// kMaxProbesPerHost of them on one host, so that no server gets a burst from it.
inline constexpr int kMaxProbesInFlight = 16;
inline constexpr int kMaxProbesPerHost = 6;

// Probes many texts at once, each with UrlProbe::CheckURL, and reports the results
// strictly in the order of the texts, as probing one after another would; the probe's
// LastCheckedURL ends as that order leaves it. A host that let one probe run out of
// time fails its other texts at once: a dead host would otherwise cost the whole time
// limit for every few of its texts.
class BulkProbe : public QObject {
    Q_OBJECT
public:
    BulkProbe(UrlProbe &probe, QStringList texts, QObject *parent = nullptr);

    int count() const { return int(m_texts.size()); }
    const QString &text(int index) const { return m_texts[index]; }
    // Ends once every result has been reported, or at stop().
    QCoro::Task<> run();
    // Ends the run now: texts without a result get none, answers still on their way are
    // ignored.
    void stop();
    bool stopped() const { return m_stopped; }

signals:
    // Text `index` is the next whose result comes; indices rise one by one from 0.
    void next(int index);
    void result(int index, bool accepted);
    void finished();

private:
    struct Host {
        std::deque<int> waiting;
        int inFlight = 0;
        bool dead = false;
    };
    enum Outcome : quint8 { Pending = 0, Rejected = 1, Accepted = 2, Recorded = 4 };

    void dispatch();
    QCoro::Task<> probeOne(int index);
    void complete(int index, bool accepted, bool recorded, bool timedOut);
    void failWaiting(Host &host, int h);
    void reportInOrder();

    UrlProbe &m_probe;
    QStringList m_texts;
    std::vector<int> m_hostOf;
    std::vector<Host> m_hosts;
    // Hosts that may start a probe now, by the index of their next text: the earliest
    // text goes first, so results arrive close to the order they are reported in.
    std::set<std::pair<int, int>> m_ready;
    std::vector<quint8> m_outcomes;
    int m_inFlight = 0;
    int m_reported = 0;
    bool m_dispatching = false;
    bool m_dispatchAgain = false;
    bool m_stopped = false;
};

// A validation pass over a URL list. The items to probe are taken when it starts (all,
// or the ticked ones), by identity, last row first. The list may change while it runs
// (captures, drops, sorts); a rejected item is deleted only when asked for, and only if
// it is still in the list.
class ValidationPass : public QObject {
    Q_OBJECT
public:
    enum class Items { All, Ticked };
    enum class Rejected { Keep, Delete };

    ValidationPass(UrlProbe &probe, UrlListModel &list, Items items, Rejected rejected,
                   QObject *parent = nullptr);

    // How many items the pass probes.
    int count() const { return m_probes.count(); }
    // The row item `k` had when the pass started.
    int startRow(int k) const { return m_startRows[size_t(k)]; }
    QCoro::Task<> run() { return m_probes.run(); }
    // Ends the pass: the results so far stay; the items not judged yet are left alone.
    void stop() { m_probes.stop(); }
    bool stopped() const { return m_probes.stopped(); }
    // How many items have been judged, and how many rejected ones were deleted.
    int judgedCount() const { return m_judged; }
    int deletedCount() const { return m_deleted; }

signals:
    // Item `k` (counting from 0 in probe order) is the next whose result comes.
    void probing(int k, const QString &text);
    // The result of item `k`, after a rejected item was deleted when asked for.
    void judged(int k, const QString &text, bool accepted);

private:
    void apply(int k, bool accepted);

    QPointer<UrlListModel> m_list;
    bool m_deleteRejected;
    std::vector<int> m_startRows;
    std::vector<UrlListModel::ItemId> m_ids;
    int m_judged = 0;
    int m_deleted = 0;
    BulkProbe m_probes;
};

} // namespace quorvane
