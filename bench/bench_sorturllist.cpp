/*
 * Times SortURLList on a list of 100,000 or 1,000,000 generated URLs, about one in ten a
 * letter-case copy of an earlier URL; only the sort is timed, not the filling of the list.
 */
#include "core/SortURLList.h"
#include "core/UrlListModel.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// URLs over a few thousand hosts, about one in ten a letter-case duplicate.
QStringList generatedUrls(int count)
{
    // A fixed seed makes every run build the same URLs.
    QRandomGenerator random(42);
    QStringList urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString url = QStringLiteral("https://www.host%1.example.com/path/%2/page%3.html")
                          .arg(random.bounded(5000))
                          .arg(random.bounded(100000))
                          .arg(i % 97);
        // Every tenth URL after the first becomes an upper-case copy of an earlier one: URL 10
        // copies one of URLs 0 to 9.
        if (i % 10 == 0 && !urls.isEmpty())
            url = urls[random.bounded(int(urls.size()))].toUpper();
        urls.append(url);
    }
    return urls;
}

void BM_SortURLList(benchmark::State &state)
{
    const QStringList urls = generatedUrls(int(state.range(0)));
    for (auto _ : state) {
        // The list is rebuilt unsorted before each sort, outside the timing.
        state.PauseTiming();
        UrlListModel list;
        list.append(urls);
        state.ResumeTiming();
        SortURLList(list);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortURLList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
