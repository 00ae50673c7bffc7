// A burst of copies into the running program: 2,000 distinct URLs copied one every 10 ms,
// each told to the main window as a clipboard watcher tells a real copy, probed against
// a local server that answers at once, recorded in the history (its window open) and put
// into the sorted list. Reported: the longest the event loop went without running
// (stall_ms), the most processor time the GUI thread used between two ticks of the
// watch (stall_cpu_ms: the program's own part, whatever the load of the machine), the
// GUI thread's processor time per copy, and the time from the first copy to the last
// capture.
#include "core/UrlListModel.h"
#include "ui/main/Main.h"

#include "HttpTestServer.h"
#include "MainWindows.h"
#include "StallWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_clipboard_burst";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void BM_ClipboardBurst(benchmark::State &state)
{
    application();
    const int copies = int(state.range(0));
    const int intervalMs = int(state.range(1));
    HttpTestServer server;
    server.answerOthers({200, {}, {}});
    double stall = 0;
    double stallCpu = 0;
    double guiCpuMs = 0;
    for (auto _ : state) {
        MainWindows windows;
        windows.form.CBValidateClipboardURL->setChecked(true);
        windows.form.Showcapture->setChecked(false);
        windows.form.show();
        windows.history.show();
        QStringList urls;
        for (int i = 0; i < copies; ++i)
            urls.append(server.url("/copied/" + QByteArray::number((i * 7919) % copies)));
        int finished = 0;
        QObject::connect(&windows.form, &TForm1::captureFinished, [&] { ++finished; });
        QEventLoop loop;
        QObject::connect(&windows.form, &TForm1::captureFinished, &loop, [&] {
            if (finished == copies)
                loop.quit();
        });
        QTimer copier;
        copier.setTimerType(Qt::PreciseTimer);
        copier.setInterval(intervalMs);
        int copied = 0;
        QObject::connect(&copier, &QTimer::timeout, [&] {
            windows.fake.clipboard.copy(urls[copied++]);
            if (copied == copies)
                copier.stop();
        });
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
        // The windows' first layout and painting are not part of the burst.
        QCoreApplication::processEvents();
        StallWatch watch;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = StallWatch::threadCpuNs();
        copier.start();
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        guiCpuMs += double(StallWatch::threadCpuNs() - cpuBefore) / 1e6;
        stall = std::max(stall, watch.longestMs());
        stallCpu = std::max(stallCpu, watch.longestCpuMs());
        if (windows.form.urlList().count() != copies)
            state.SkipWithError("not every copy was captured");
    }
    state.counters["stall_ms"] = stall;
    state.counters["stall_cpu_ms"] = stallCpu;
    state.counters["cpu_per_copy_ms"] = guiCpuMs / double(copies * state.iterations());
}

BENCHMARK(BM_ClipboardBurst)->Args({2000, 10})->Args({500, 10})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
