// The history file and the recording of captures at the sizes the program must handle.
#include "core/HistoryCsv.h"
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "platform/Connectivity.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

HistoryTable history(int records)
{
    std::vector<HistoryRow> rows;
    rows.reserve(size_t(records) + 2);
    rows.push_back(historyHeaderTexts());
    for (int i = 0; i < records; ++i) {
        const QString host = QStringLiteral("www.host%1.example.com").arg(i % 500);
        rows.push_back({QStringLiteral("13/12/2024"), QStringLiteral("2:05:%1 PM").arg(i % 60, 2, 10, QChar(u'0')),
                        QStringLiteral("https://%1/page/%2?q=a,b").arg(host).arg(i), QStringLiteral("Clipboard"),
                        QStringLiteral("Yes"), host.mid(4), QStringLiteral("10.0.%1.%2").arg(i % 250).arg(i % 200)});
    }
    rows.emplace_back();
    return HistoryTable(rows);
}

constexpr int kMillion = 1'000'000;

void BM_WriteHistory(benchmark::State &state)
{
    const HistoryTable rows = history(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("Capture History.csv");
    for (auto _ : state) {
        if (!writeHistoryCsv(path, rows))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteHistory)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Capture History.csv");
    writeHistoryCsv(path, history(int(state.range(0))));
    for (auto _ : state) {
        HistoryReadResult read = readHistoryCsv(path);
        if (!read.ok || read.lines.rowCount() != state.range(0) + 2)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadHistory)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

class Online : public Connectivity {
public:
    bool isInternetConnected() const override { return true; }
};

QCoro::Task<std::optional<QString>> answerAtOnce(QString host)
{
    co_return QStringLiteral("10.1.%1.1").arg(host.size());
}

// 10,000 records over 500 hosts, with a resolver that answers at once.
void BM_AddHistoryRecord(benchmark::State &state)
{
    QStringList urls;
    for (int i = 0; i < 10'000; ++i)
        urls.append(QStringLiteral("https://www.site%1.example.org/link/%2").arg(i % 500).arg(i));
    Online online;
    for (auto _ : state) {
        HistoryModel model;
        HistoryRecorder recorder(model, online);
        recorder.setLookup(answerAtOnce);
        for (const QString &url : urls)
            recorder.AddHistoryRecord(url, CaptureOrigin::Browser, true);
        if (model.count() != urls.size() + 2 || model.cell(1, ColIP).isEmpty())
            state.SkipWithError("records incomplete");
    }
    state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_AddHistoryRecord)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
