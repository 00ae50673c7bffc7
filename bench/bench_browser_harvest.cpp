// The integrated browser's harvest of a large local page, with the real web engine: the
// time from the command to the sorted list, and the longest the event loop stood still.
// Pages: 10,000 and 100,000 short links, and 50 links of 1 MB each.
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "core/UrlListModel.h"
#include "platform/BrowserEngine.h"
#include "ui/history/CaptureHistory.h"
#include "ui/browser/WebMonitor.h"

#include "HttpTestServer.h"
#include "MainWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// `links` distinct links, each `length` characters longer than a short one.
QByteArray bigPage(int links, int length)
{
    const QByteArray tail(length, 'w');
    QByteArray page = "<html><body>";
    for (int i = 0; i < links; ++i)
        page += "<a href='http://host" + QByteArray::number(i % 500) + ".example/page/" + QByteArray::number(i) + tail
            + "'>link</a>\n";
    return page + "</body></html>";
}

// Processor time the calling thread has used, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QCoro::Task<std::optional<QString>> answerAtOnce(QString) { co_return QStringLiteral("192.0.2.1"); }

// Runs the event loop until `done` holds or ten minutes pass (the harness, not the program).
bool runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void BM_HarvestPage(benchmark::State &state)
{
    const int links = int(state.range(0));
    HttpTestServer server;
    server.answer("/big", HttpTestServer::html(bigPage(links, int(state.range(1)))));
    MainWindows windows;
    windows.history.recorder().setLookup(answerAtOnce);
    TFormNav nav(windows.fake.services, windows.form);
    nav.show();
    if (!nav.engine()) {
        state.SkipWithError("no web engine");
        return;
    }
    bool loaded = false;
    QObject::connect(nav.engine(), &BrowserEngine::navigateComplete, [&] { loaded = true; });
    nav.Edit1->setText(server.url("/big"));
    nav.cyNavigate->click();
    if (!runUntil([&] { return loaded; })) {
        state.SkipWithError("the page did not load");
        return;
    }

    qint64 longestStall = 0;
    qint64 longestStallCpu = 0;
    for (auto _ : state) {
        nav.urlList().clear();
        windows.history.history().resetToHeader();
        bool finished = false;
        auto connection = QObject::connect(&nav, &TFormNav::harvestFinished, [&] { finished = true; });
        // A timer that should fire every millisecond: the longest gap between two of its
        // ticks is the longest time the window could not answer, the machine's load
        // included; the most processor time the GUI thread used between two ticks is the
        // program's own part of it.
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        qint64 lastCpu = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.restart());
            const qint64 cpu = threadCpuNs();
            longestStallCpu = std::max(longestStallCpu, cpu - lastCpu);
            lastCpu = cpu;
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        lastCpu = threadCpuNs();
        ticker.start(1);
        nav.cyPageCapture->click();
        runUntil([&] { return finished; });
        const qint64 elapsed = clock.nsecsElapsed();
        stall = std::max(stall, sinceTick.elapsed());
        ticker.stop();
        QObject::disconnect(connection);
        state.SetIterationTime(double(elapsed) / 1e9);
        longestStall = std::max(longestStall, stall);
        if (nav.urlList().count() != links || windows.history.history().count() != links + 2)
            state.SkipWithError("the harvest is incomplete");
    }
    state.counters["longest_stall_ms"] = double(longestStall);
    state.counters["most_gui_cpu_between_ticks_ms"] = double(longestStallCpu) / 1e6;
    state.SetItemsProcessed(state.iterations() * links);
}
BENCHMARK(BM_HarvestPage)
    ->ArgNames({"links", "extra_length"})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({50, 1 << 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

// The browser needs an application object, so this benchmark has a main of its own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
