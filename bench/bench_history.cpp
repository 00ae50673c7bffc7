// The history file and the recording of captures at the sizes the program must handle.
#include "core/HistoryCsv.h"
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "core/HistoryTools.h"
#include "core/Connectivity.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

std::vector<HistoryRow> history(int records)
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
    // The trailing empty row is counted in every records + 2 check below.
    rows.emplace_back();
    return rows;
}

constexpr int kMillion = 1'000'000;

void BM_WriteHistory(benchmark::State &state)
{
    // The table is built once, outside the loop, so only the writing is timed; each iteration
    // overwrites the same file.
    const HistoryTable rows(history(int(state.range(0))));
    QTemporaryDir dir;
    const QString path = dir.filePath("Capture History.csv");
    for (auto _ : state) {
        if (!writeHistoryCsv(path, rows))
            state.SkipWithError("write failed");
    }
    // Only records are counted as items, not the header or the empty row.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteHistory)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Capture History.csv");
    // The file is written once before the loop, so every iteration reads the same file.
    writeHistoryCsv(path, HistoryTable(history(int(state.range(0)))));
    for (auto _ : state) {
        HistoryReadResult read = readHistoryCsv(path);
        // A good read gives back the header and the trailing empty row as well, hence records + 2.
        if (!read.ok || read.lines.rowCount() != state.range(0) + 2)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadHistory)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// A connectivity stub that always reports the machine as online.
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
        // A fresh model and recorder each iteration, so every run starts from an empty history.
        HistoryModel model;
        HistoryRecorder recorder(model, online);
        recorder.setLookup(answerAtOnce);
        for (const QString &url : urls)
            recorder.AddHistoryRecord(url, CaptureOrigin::Browser, true);
        // Record row 1 must hold an address, which only the lookup above could have supplied.
        if (model.count() != urls.size() + 2 || model.cell(1, ColIP).isEmpty())
            state.SkipWithError("records incomplete");
    }
    state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_AddHistoryRecord)->Unit(benchmark::kMillisecond);

// The history window's tools on a table of a million records, as the window runs them:
// the snapshot of the table ("copy_ms") and the swap of the rearranged rows
// ("apply_ms") on the GUI thread, the rest, rearranging the rows included, on workers.

void BM_SortHistoryByURL(benchmark::State &state)
{
    const std::vector<HistoryRow> rows = history(int(state.range(0)));
    HistoryModel model;
    double copyMs = 0;
    double applyMs = 0;
    for (auto _ : state) {
        // Reloading the unsorted rows is left out of the timing, so each iteration sorts the same
        // input.
        state.PauseTiming();
        model.loadLines(rows);
        state.ResumeTiming();
        QElapsedTimer gui;
        gui.start();
        const HistorySnapshot before = model.snapshot();
        copyMs += double(gui.nsecsElapsed()) / 1e6;
        // Rows 1 to rowCount - 2 are the records alone: with 1,000,002 rows, rows 1 to 1,000,000.
        std::vector<int> order = historySortOrder(before.table, 1, before.table.rowCount() - 2, ColURL);
        // Adding one turns each entry into a row index of the whole table, whose row 0 is the
        // header.
        for (int &record : order)
            ++record;
        HistorySnapshot arranged = before;
        const std::vector<int> kept = *HistoryModel::arrangedRows(before.table.rowCount(), order);
        arranged.keepRows(kept);
        const std::vector<int> position = HistoryModel::positions(before.table.rowCount(), kept);
        // The clock restarts here, so apply_ms covers adopt alone, not the rearranging done in
        // between.
        gui.restart();
        if (!model.adopt(arranged, before, position))
            state.SkipWithError("arrangement refused");
        applyMs += double(gui.nsecsElapsed()) / 1e6;
    }
    // Both counters are averages per iteration.
    state.counters["copy_ms"] = copyMs / double(state.iterations());
    state.counters["apply_ms"] = applyMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortHistoryByURL)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// Half of the records repeat the other half.
void BM_DeleteDuplicates(benchmark::State &state)
{
    const int half = int(state.range(0)) / 2;
    std::vector<HistoryRow> rows = history(half);
    std::vector<HistoryRow> again = history(half);
    // Drops the first half's empty row; the second half is appended without its header, keeping
    // its empty row, so one header and one empty row remain.
    rows.pop_back();
    rows.insert(rows.end(), again.begin() + 1, again.end());
    HistoryModel model;
    double copyMs = 0;
    double applyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.loadLines(rows);
        state.ResumeTiming();
        QElapsedTimer gui;
        gui.start();
        const HistorySnapshot before = model.snapshot();
        copyMs += double(gui.nsecsElapsed()) / 1e6;
        std::vector<int> gone;
        for (const DuplicateRecord &d : findDuplicateRecords(before.table, 1, before.table.rowCount() - 2))
            gone.push_back(d.duplicate + 1);
        HistorySnapshot arranged = before;
        const std::vector<int> kept = HistoryModel::keptRows(before.table.rowCount(), gone);
        arranged.keepRows(kept);
        const std::vector<int> position = HistoryModel::positions(before.table.rowCount(), kept);
        gui.restart();
        if (!model.adopt(arranged, before, position))
            state.SkipWithError("removal refused");
        applyMs += double(gui.nsecsElapsed()) / 1e6;
        // Exactly the repeated half must go, leaving half records plus the header and empty row.
        if (gone.size() != size_t(half) || model.count() != half + 2)
            state.SkipWithError("wrong number removed");
    }
    state.counters["copy_ms"] = copyMs / double(state.iterations());
    state.counters["apply_ms"] = applyMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeleteDuplicates)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// A text found nowhere: every cell is read, in the slices the window scans between events.
void BM_SearchScanNoMatch(benchmark::State &state)
{
    HistoryModel model;
    model.loadLines(history(int(state.range(0))));
    for (auto _ : state) {
        HistorySearch search(QStringLiteral("Nowhere.example"), model.count());
        while (!search.finished()) {
            // Scans in slices of 50000, as the window does between events; a true result means a
            // match, which this text must never produce.
            if (search.next(model, 50000))
                state.SkipWithError("found a match");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchScanNoMatch)->Arg(kMillion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
