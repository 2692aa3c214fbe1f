// The part of start-up before the first main-menu frame that needs no
// window: opening and checking the archive, the panel, the menu art, the
// settings and the debug level list, on the synthetic game folder. The
// window and the renderer come on top of this. Goal (whole start to the
// first menu frame, on lavapipe): under 1.5 s.

#include "Flow/StartUp/DebugLevels.h"
#include "Flow/StartUp/GameArchive.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/SettingsFile.h"
#include "Support/DemoGame/DemoGame.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
const std::filesystem::path& Folder()
{
    static const std::filesystem::path Written = []
    {
        const std::filesystem::path Path = std::filesystem::temp_directory_path() / "talox-start-bench";
        WriteDemoGameFolder(Path);
        return Path;
    }();
    return Written;
}

void OpenAndCheckArchive(benchmark::State& State)
{
    const std::filesystem::path Path = Folder() / "qz-data.rsc";
    for (auto _ : State)
    {
        FResourceArchive Archive;
        benchmark::DoNotOptimize(Archive.Open(Path) && HasGameSettings(Archive));
    }
}
BENCHMARK(OpenAndCheckArchive)->Unit(benchmark::kMillisecond);

void LoadPanelMenuArtAndSettings(benchmark::State& State)
{
    FResourceArchive Archive;
    Archive.Open(Folder() / "qz-data.rsc");
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(LoadPanel(Archive).has_value());
        benchmark::DoNotOptimize(LoadMenuArt(Archive).has_value());
        benchmark::DoNotOptimize(LoadSettings(Archive, Folder()).SessionName);
        benchmark::DoNotOptimize(BuildDebugLevelList(Archive.ListNames()).size());
    }
}
BENCHMARK(LoadPanelMenuArtAndSettings)->Unit(benchmark::kMillisecond);
} // namespace
