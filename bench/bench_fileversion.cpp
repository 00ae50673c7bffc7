// GetFileVersion reads headers and notes only: a program file of any size answers at once.
#include "platform/FileVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

void BM_GetFileVersion(benchmark::State &state)
{
    const QString program = QStringLiteral(QUORVANE_EXECUTABLE);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFileVersion(program));
}
BENCHMARK(BM_GetFileVersion)->Unit(benchmark::kMicrosecond);

// The program followed by eight gigabytes of nothing (sparse).
void BM_GetFileVersionHugeProgram(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString huge = folder.filePath(QStringLiteral("huge"));
    QFile::copy(QStringLiteral(QUORVANE_EXECUTABLE), huge);
    QFile file(huge);
    if (!file.resize(8LL << 30)) {
        state.SkipWithError("cannot make the huge file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFileVersion(huge));
}
BENCHMARK(BM_GetFileVersionHugeProgram)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
