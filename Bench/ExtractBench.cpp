// Extracting the synthetic game folder, and a larger archive of sprite files
// with sounds, levels, class libraries, pictures and texts, on 1 and on 4
// threads; the rate is megabytes of archive per second.
#include "Tools/Extract/ExtractCommand.h"

#include "Support/ArchiveBuilder.h"
#include "Support/BitmapBuilders.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/TempFolder.h"
#include "Support/TgaBuilder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
std::vector<uint8_t> SpriteFile(uint32_t Seed)
{
    Fixture::FGafBuilder Gaf;
    for (uint32_t Index = 0; Index < 48; ++Index)
    {
        const uint32_t Size = 24 + (Seed + Index) % 40;
        Gaf.AddBitmap(Fixture::CountingBitmap(Size, Size, static_cast<uint16_t>(Seed * 31 + Index)));
    }
    for (uint32_t Animation = 0; Animation < 8; ++Animation)
    {
        Gaf.AddAnimation(Fixture::SimpleAnimation(fmt::format("pose{}", Animation),
                                                  {6 * Animation + 1, 6 * Animation + 2, 6 * Animation + 3,
                                                   6 * Animation + 4, 6 * Animation + 5, 6 * Animation + 6},
                                                  2));
    }
    Sound::FSample Sample;
    Sample.SampleRate = 22050;
    Sample.Channels = 1;
    for (uint32_t Index = 0; Index < 22050; ++Index)
    {
        Sample.Samples.push_back(static_cast<float>((Index * (Seed + 3)) % 200) / 200.0f - 0.5f);
    }
    Gaf.AddSound(Sample);
    return Gaf.Build();
}

// Written once per process: about 15 MB of archive.
const std::filesystem::path& SyntheticArchive()
{
    static Fixture::FTempFolder Folder;
    static const std::filesystem::path Path = []
    {
        Fixture::FArchiveBuilder Archive;
        for (uint32_t Index = 0; Index < 64; ++Index)
        {
            Archive.Add(fmt::format("common\\data\\object\\set{}\\sprite{}.gaf", Index % 8, Index), SpriteFile(Index));
        }
        for (uint32_t Index = 0; Index < 8; ++Index)
        {
            Fixture::FLevelBuilder Level("cave", fmt::format("t1c{}", Index));
            Level.Grid(48, 64).PlayerStart(96, 48);
            for (uint32_t Object = 0; Object < 40; ++Object)
            {
                Level.Place("tank", 128.0f + 64.0f * (Object % 20), 96.0f + 32.0f * (Object / 20));
            }
            Level.PatrolPath(1, {{320, 96}, {448, 96}});
            for (FArchiveFile& File : Level.Files())
            {
                if (!Archive.Files().empty() &&
                    std::any_of(Archive.Files().begin(), Archive.Files().end(),
                                [&](const FArchiveFile& Known) { return Known.Name == File.Name; }))
                {
                    continue;
                }
                Archive.Add(File.Name, std::move(File.Data));
            }
        }
        for (uint32_t Index = 0; Index < 16; ++Index)
        {
            Archive.Add(fmt::format("slides\\slide-{:03}.tga", Index),
                        Fixture::BuildTga(Fixture::MakeTestImage(320, 200)));
            Archive.Add(fmt::format("common\\data\\extra\\text{}.txt", Index), std::string(20000, 'a' + Index % 26));
        }
        return Archive.Write(Folder / "qz-data.rsc");
    }();
    return Path;
}

double ProcessCpuSeconds()
{
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    const auto Seconds = [](const timeval& Time) { return static_cast<double>(Time.tv_sec) + Time.tv_usec / 1e6; };
    return Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
}

// Runs the command on Input for every iteration; the rate counts Bytes.
void RunExtraction(benchmark::State& State, const std::filesystem::path& Input, uint64_t Bytes)
{
    const Fixture::FTempFolder Output;
    const auto Threads = static_cast<unsigned>(State.range(0));
    // The tool's progress lines would drown the report.
    std::fflush(stdout);
    const int Saved = ::dup(1);
    const int Null = ::open("/dev/null", O_WRONLY);
    ::dup2(Null, 1);
    double CpuSeconds = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        std::filesystem::remove_all(Output / "Tree");
        const double CpuBefore = ProcessCpuSeconds();
        State.ResumeTiming();
        benchmark::DoNotOptimize(ExtractCommand(Input, Output / "Tree", Threads));
        CpuSeconds += ProcessCpuSeconds() - CpuBefore;
    }
    std::fflush(stdout);
    ::dup2(Saved, 1);
    ::close(Saved);
    ::close(Null);
    // CPU time of all threads per run: on a machine shared with other work,
    // wall time alone cannot show how well the threads divide the work.
    State.counters["cpu_s_per_run"] = CpuSeconds / static_cast<double>(State.iterations());
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Bytes));
}

// The synthetic game folder of the tests, both archives.
void BM_ExtractDemoGameFolder(benchmark::State& State)
{
    const std::filesystem::path& Folder = DemoGameFolder();
    RunExtraction(State, Folder,
                  std::filesystem::file_size(Folder / "qz-data.rsc") +
                      std::filesystem::file_size(Folder / "qz-slide.rsc"));
}
BENCHMARK(BM_ExtractDemoGameFolder)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A larger archive with heavier sprite files and levels.
void BM_ExtractLargeArchive(benchmark::State& State)
{
    const std::filesystem::path& Archive = SyntheticArchive();
    RunExtraction(State, Archive, std::filesystem::file_size(Archive));
}
BENCHMARK(BM_ExtractLargeArchive)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
