// Packing an unedited extracted tree of the synthetic game folder back into
// its archives (every entry copied after its files' hashes check out); the
// rate is megabytes of archive written per second. The machine may be shared:
// the process time beside the wall time shows the work itself.
#include "Tools/Compress/PackTree.h"
#include "Tools/Extract/ExtractCommand.h"

#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace
{
// The tools' progress lines would drown the report.
struct FQuietStdout
{
    int Saved = -1;
    int Null = -1;

    FQuietStdout()
    {
        std::fflush(stdout);
        Saved = ::dup(1);
        Null = ::open("/dev/null", O_WRONLY);
        ::dup2(Null, 1);
    }

    ~FQuietStdout()
    {
        std::fflush(stdout);
        ::dup2(Saved, 1);
        ::close(Saved);
        ::close(Null);
    }
};

// Packs the extracted synthetic folder over and over; the rate is megabytes
// of archive written per second.
void PackDemoTree(benchmark::State& State, bool bRebuildAll, unsigned Workers = 0)
{
    const Fixture::FTempFolder Folder;
    const FQuietStdout Quiet;
    if (ExtractCommand(DemoGameFolder(), Folder / "Tree") != 0)
    {
        State.SkipWithError("the synthetic game folder did not extract");
        return;
    }
    uint64_t Bytes = 0;
    for (const char* Archive : {"qz-data.rsc", "qz-slide.rsc"})
    {
        Bytes += std::filesystem::file_size(DemoGameFolder() / Archive);
    }
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(PackTree(Folder / "Tree", Folder / "Packed", bRebuildAll, Workers));
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Bytes));
}

void BM_PackUneditedDemoTree(benchmark::State& State)
{
    PackDemoTree(State, false);
}
BENCHMARK(BM_PackUneditedDemoTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same on one thread: the whole work of packing, without what threads
// share of it.
void BM_PackUneditedDemoTreeOnOneThread(benchmark::State& State)
{
    PackDemoTree(State, false, 1);
}
BENCHMARK(BM_PackUneditedDemoTreeOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Every GAF, level, text, picture, class library and demo rebuilt from its
// files, as in a fully edited tree (on every core).
void BM_PackEveryEntryRebuilt(benchmark::State& State)
{
    PackDemoTree(State, true);
}
BENCHMARK(BM_PackEveryEntryRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same on one thread: the yardstick for what every core gains.
void BM_PackEveryEntryRebuiltOnOneThread(benchmark::State& State)
{
    PackDemoTree(State, true, 1);
}
BENCHMARK(BM_PackEveryEntryRebuiltOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
} // namespace

BENCHMARK_MAIN();
