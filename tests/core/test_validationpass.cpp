/*
 * Tests ValidationPass, which walks a UrlListModel and asks a UrlProbe about each chosen text,
 * against a local HttpTestServer whose paths are given fixed answers. Each test builds the server
 * answers, a probe over FakeConnectivity, the list and the pass, then blocks on run() with
 * QCoro::waitFor. The probing and judged signals are recorded to check the order of results, the
 * in-flight limits, and deletion when the list is changed mid-pass. Further tests cover skipping a
 * host after a timeout, stopping early, and answering offline without the network.
 */
#include "core/SortURLList.h"
#include "core/UrlListModel.h"
#include "core/UrlProbe.h"
#include "core/ValidationPass.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QTcpServer>
#include <QTest>

namespace test_validationpass {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What a pass reported, in the order it reported it.
struct Trace {
    // One string per signal, so a whole run can be compared to an expected list in a single
    // QCOMPARE.
    QStringList events;
    // Must be called before run(), or the early signals are lost.
    void follow(ValidationPass &pass)
    {
        QObject::connect(&pass, &ValidationPass::probing, [this](int k, const QString &text) {
            events.append(QStringLiteral("probing %1 %2").arg(k).arg(text));
        });
        QObject::connect(&pass, &ValidationPass::judged, [this](int k, const QString &text, bool accepted) {
            events.append(QStringLiteral("%1 %2 %3").arg(accepted ? "valid" : "invalid").arg(k).arg(text));
        });
    }
};

// A port on which nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port; the server closes it on return, so connections to
    // it are refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestValidationPass : public QObject {
    Q_OBJECT

private slots:
    // The expected trace shows index 0 is the last text appended: indices run opposite to the
    // order given to append.
    void resultsComeInListOrderWhateverOrderAnswersCome()
    {
        HttpTestServer server;
        server.answer("/slow", {200, {}, {}, false, 200});
        server.answer("/found", {302, {}, {}});
        server.answer("/gone", {404, {}, {}});
        server.answer("/hangs", {200, {}, {}, true});
        FakeConnectivity online;
        UrlProbe probe(online);
        // Keeps the never-answering "/hangs" from holding the test up: it is judged invalid after
        // 300 ms.
        probe.setTimeout(std::chrono::milliseconds(300));
        const QString bare = QStringLiteral("127.0.0.1:%1/slow").arg(server.port());
        const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        UrlListModel list;
        list.append(QStringList{bare, server.url("/found"), server.url("/gone"), refused,
                                server.url("/hangs"), server.url("/slow")});

        // Keep leaves all six items in place, so the count check afterwards shows nothing was
        // removed.
        ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Keep);
        Trace trace;
        trace.follow(pass);
        QCoro::waitFor(pass.run());

        // Probes overlap, yet the expected trace alternates probing and verdict strictly by index.
        const QStringList expected{
            "probing 0 " + server.url("/slow"),   "valid 0 " + server.url("/slow"),
            "probing 1 " + server.url("/hangs"),  "invalid 1 " + server.url("/hangs"),
            "probing 2 " + refused,               "invalid 2 " + refused,
            "probing 3 " + server.url("/gone"),   "invalid 3 " + server.url("/gone"),
            "probing 4 " + server.url("/found"),  "valid 4 " + server.url("/found"),
            "probing 5 " + bare,                  "valid 5 " + bare,
        };
        QCOMPARE(trace.events, expected);
        QCOMPARE(list.count(), 6);
        // As a one-by-one pass leaves it: the form of the last text probed.
        QCOMPARE(probe.LastCheckedURL, "http://" + bare);
    }

    // Every path answers 200, so all 60 are accepted and deletion plays no part.
    void probesManyAtOnceWithinTheLimits()
    {
        HttpTestServer server;
        server.answerOthers({200, {}, {}, false, 100});
        UrlListModel list;
        for (int i = 0; i < 60; ++i)
            list.append(server.url(QByteArray("/p") + QByteArray::number(i), 1 + i % 3));
        FakeConnectivity online;
        UrlProbe probe(online);
        ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Delete);
        int accepted = 0;
        connect(&pass, &ValidationPass::judged, [&](int, const QString &, bool ok) { accepted += ok; });
        QCoro::waitFor(pass.run());

        QCOMPARE(accepted, 60);
        // Equality shows the pass both fills the limits and never goes past them.
        QCOMPARE(server.mostWaiting(), kMaxProbesInFlight);
        QCOMPARE(server.mostWaitingOnOneHost(), kMaxProbesPerHost);
    }

    // The list changes while the pass awaits its answers.
    void deletesExactlyTheFailedItemsItTook_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("capture appended and sorted") << false;
        QTest::newRow("list replaced by a load") << true;
    }
    // Three ticked items belong to the pass; "/late" is added after ticking and stays unticked.
    void deletesExactlyTheFailedItemsItTook()
    {
        QFETCH(bool, replaced);
        HttpTestServer server;
        server.answer("/ok", {200, {}, {}, false, 50});
        server.answer("/gone", {404, {}, {}, false, 50});
        server.answer("/gone2", {404, {}, {}, false, 50});
        server.answer("/late", {404, {}, {}});
        FakeConnectivity online;
        UrlProbe probe(online);
        UrlListModel list;
        list.append(QStringList{server.url("/gone"), server.url("/gone2"), server.url("/ok")});
        list.setAllChecked(true);
        list.append(server.url("/late")); // unticked: not the pass's

        ValidationPass pass(probe, list, ValidationPass::Items::Ticked, ValidationPass::Rejected::Delete);
        // count() is taken at construction: the ticked items only.
        QCOMPARE(pass.count(), 3);
        const QStringList loaded{server.url("/gone2"), server.url("/gone"), server.url("/new")};
        // Changing the list while index 1 is being probed leaves the pass holding items whose rows
        // have moved or gone.
        connect(&pass, &ValidationPass::probing, [&](int k) {
            if (k != 1)
                return;
            if (replaced) {
                // The new list repeats two failed texts, yet they survive: only the items the pass
                // took are deleted, not equal texts.
                list.replaceAll(loaded);
            } else {
                list.append(server.url("/captured"));
                // The sort moves rows, so deletion must follow the items rather than their old
                // positions.
                SortURLList(list);
            }
        });
        QCoro::waitFor(pass.run());

        if (replaced) {
            QCOMPARE(list.texts(), loaded);
        } else {
            // Both failures went after the sort had moved them.
            QCOMPARE(list.texts(), (QStringList{server.url("/captured"), server.url("/late"), server.url("/ok")}));
        }
    }

    // A host that let a probe run out of time gets no further probes in this pass: its
    // other URLs fail at once, and the other hosts go on as usual.
    void aHostThatTimedOutFailsItsOtherURLsAtOnce()
    {
        HttpTestServer server;
        // Every path but "/ok" hangs, so the 20 "/hangs" URLs time out.
        server.answerOthers({200, {}, {}, true});
        server.answer("/ok", {200, {}, {}});
        FakeConnectivity online;
        UrlProbe probe(online);
        probe.setTimeout(std::chrono::milliseconds(300));
        UrlListModel list;
        // A different second argument puts "/ok" on another host, which must not be held back by
        // the dead one.
        list.append(server.url("/ok", 2));
        for (int i = 0; i < 20; ++i)
            list.append(server.url("/hangs" + QByteArray::number(i)));
        ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Delete);
        QCoro::waitFor(pass.run());

        QCOMPARE(list.texts(), QStringList{server.url("/ok", 2)});
        QCOMPARE(pass.deletedCount(), 20);
        // Only the first round on the dead host was sent.
        const auto hung = std::count_if(server.requests().begin(), server.requests().end(),
                                        [](const HttpTestServer::Request &r) { return r.path.startsWith("/hangs"); });
        // Once a probe timed out, the remaining URLs on that host fail without a request.
        QCOMPARE(int(hung), kMaxProbesPerHost);
        // Appended first, "/ok" has the highest index and is the last text probed.
        QCOMPARE(probe.LastCheckedURL, server.url("/ok", 2));
    }

    // Stop ends the pass: the results so far stay, the rest is neither judged nor deleted.
    void stopKeepsTheResultsSoFar()
    {
        HttpTestServer server;
        server.answer("/hangs", {200, {}, {}, true});
        server.answer("/gone", {404, {}, {}});
        FakeConnectivity online;
        UrlProbe probe(online);
        UrlListModel list;
        // By the reversed indices, the two "/gone" texts are 0 and 1, and "/hangs" is 2.
        list.append(QStringList{server.url("/hangs"), server.url("/gone", 2), server.url("/gone", 3)});
        ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Delete);
        Trace trace;
        trace.follow(pass);
        // The pass is the context object, so the handler runs inside the pass's own signal
        // delivery.
        connect(&pass, &ValidationPass::judged, &pass, [&](int k) {
            if (k == 1)
                pass.stop();
        });
        // With no timeout set, only stop() can end the wait on "/hangs".
        QCoro::waitFor(pass.run());

        QVERIFY(pass.stopped());
        QCOMPARE(pass.judgedCount(), 2);
        // Both judged failures were deleted; "/hangs" was never judged, so it stays.
        QCOMPARE(list.texts(), QStringList{server.url("/hangs")});
        // No verdict is reported after the one that triggered stop.
        QCOMPARE(trace.events.last(), "invalid 1 " + server.url("/gone", 2));
    }

    void offlineAnswersAtOnceInOrder_data()
    {
        QTest::addColumn<bool>("validateClipboard");
        QTest::newRow("validation on: every text rejected") << true;
        QTest::newRow("validation off: every text accepted") << false;
    }
    void offlineAnswersAtOnceInOrder()
    {
        QFETCH(bool, validateClipboard);
        FakeConnectivity offline;
        offline.online = false;
        UrlProbe probe(offline);
        // Offline, this flag alone decides the verdict: on rejects every text, off accepts every
        // one.
        probe.ValidateClipboard = validateClipboard;
        UrlListModel list;
        for (int i = 0; i < 500; ++i)
            list.append(QStringLiteral("host%1.example").arg(i, 3, 10, QLatin1Char('0')));
        ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Keep);
        QList<int> order;
        int accepted = 0;
        connect(&pass, &ValidationPass::judged, [&](int k, const QString &, bool ok) {
            order.append(k);
            accepted += ok;
        });
        QCoro::waitFor(pass.run());
        QCOMPARE(order.size(), 500);
        // Offline answers need no network, yet they still arrive in index order.
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        QCOMPARE(accepted, validateClipboard ? 0 : 500);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestValidationPass)

} // namespace test_validationpass

#include "test_validationpass.moc"
