/*
 * Times writing a million URLs to a list file, reading the file back into a list as the load
 * command does, and building an HTML page of 100,000 links. Each benchmark makes its URLs once,
 * before its loop.
 */
#include "core/UrlListFile.h"
#include "core/UrlListModel.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QStringList generatedUrls(int count)
{
    // A fixed seed gives the same URLs in every run.
    QRandomGenerator random(7);
    QStringList urls;
    urls.reserve(count);
    // The final argument, i, makes every URL distinct even when the random parts repeat.
    for (int i = 0; i < count; ++i)
        urls.append(QStringLiteral("https://www.host%1.example.com/path/%2/page%3.html?q=a&b=%4")
                        .arg(random.bounded(5000))
                        .arg(random.bounded(100000))
                        .arg(i % 97)
                        .arg(i));
    return urls;
}

void BM_WriteListFile(benchmark::State &state)
{
    const QStringList urls = generatedUrls(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.list"));
    for (auto _ : state) {
        if (writeListFile(path, urls))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteListFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading the file and putting its texts into the list, as the load command does.
void BM_LoadListFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.list"));
    // The file is written once; each iteration reads the same file.
    writeListFile(path, generatedUrls(int(state.range(0))));
    for (auto _ : state) {
        ListReadResult read = readListFile(path);
        if (!read.ok())
            state.SkipWithError("read failed");
        UrlListModel list;
        // The texts are moved, not copied, into the list.
        list.replaceAll(std::move(read.texts));
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadListFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_URLSaveToHTML(benchmark::State &state)
{
    const QStringList urls = generatedUrls(int(state.range(0)));
    for (auto _ : state) {
        // The title and the creation stamp are computed inside the loop, so they are part of each
        // timed iteration.
        const QStringList page = htmlListPage(urls, htmlListTitle(QStringLiteral("/tmp/links.backup.html")),
                                              HtmlListVariant::Links, creationStamp(QDateTime::currentDateTime()));
        benchmark::DoNotOptimize(page.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_URLSaveToHTML)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
