// Writing the whole demo game folder (both archives and the intro), as the
// build and the run command do. Goal: under 2 s.

#include "Support/DemoGame/DemoGame.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
void WriteWholeFolder(benchmark::State& State)
{
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "talox-demo-bench";
    for (auto _ : State)
    {
        WriteDemoGameFolder(Folder);
    }
    std::filesystem::remove_all(Folder);
}
BENCHMARK(WriteWholeFolder)->Unit(benchmark::kMillisecond);
} // namespace
