// Validation of 1,000 URLs against a local server that answers each request after 50 ms:
// the program's pass (many probes at once) beside probing one URL after another, on 50
// loopback host names and on one. The longest the event loop went without running is
// reported as stall_ms.
#include "core/UrlListModel.h"
#include "core/UrlProbe.h"
#include "core/ValidationPass.h"
#include "core/Connectivity.h"

#include "HttpTestServer.h"
#include "StallWatch.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int kURLs = 1000;
constexpr int kAnswerDelayMs = 50;
constexpr int kHosts = 50;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_validation";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class Online : public Connectivity {
public:
    bool isInternetConnected() const override { return true; }
};

// The test server on a thread of its own, listening on 127.0.0.1 to 127.0.0.50, so that
// its work is not counted as the pass's.
class SlowServer {
public:
    SlowServer()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new test::HttpTestServer;
                m_server->answerOthers({200, {}, {}, false, kAnswerDelayMs});
                for (int host = 1; host <= kHosts; ++host)
                    m_server->url("/", host);
            },
            Qt::BlockingQueuedConnection);
    }
    ~SlowServer()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // `count` distinct URLs spread over the first `hosts` host names.
    QStringList urls(int count, int hosts) const
    {
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls.append(QStringLiteral("http://127.0.0.%1:%2/page%3").arg(1 + i % hosts).arg(m_server->port()).arg(i));
        return urls;
    }

private:
    QThread m_thread;
    QObject m_context;
    test::HttpTestServer *m_server = nullptr;
};

SlowServer &server()
{
    static SlowServer instance;
    return instance;
}

QCoro::Task<int> oneAtATime(UrlProbe &probe, QStringList urls)
{
    int accepted = 0;
    for (const QString &url : urls)
        accepted += (co_await probe.CheckURL(url)).accepted;
    co_return accepted;
}

void validate(benchmark::State &state, int hosts, bool concurrent)
{
    application();
    const QStringList urls = server().urls(kURLs, hosts);
    Online online;
    UrlProbe probe(online);
    double stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        int accepted = 0;
        if (concurrent) {
            UrlListModel list;
            list.append(urls);
            ValidationPass pass(probe, list, ValidationPass::Items::All, ValidationPass::Rejected::Delete);
            QObject::connect(&pass, &ValidationPass::judged, [&](int, const QString &, bool ok) { accepted += ok; });
            QCoro::waitFor(pass.run());
        } else {
            accepted = QCoro::waitFor(oneAtATime(probe, urls));
        }
        if (accepted != kURLs)
            state.SkipWithError("a probe failed");
        stall = std::max(stall, watch.longestMs());
    }
    state.counters["stall_ms"] = stall;
    state.SetItemsProcessed(state.iterations() * kURLs);
}

void BM_ValidationPass_50Hosts(benchmark::State &state) { validate(state, kHosts, true); }
void BM_OneAtATime_50Hosts(benchmark::State &state) { validate(state, kHosts, false); }
void BM_ValidationPass_OneHost(benchmark::State &state) { validate(state, 1, true); }

BENCHMARK(BM_ValidationPass_50Hosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OneAtATime_50Hosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ValidationPass_OneHost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
