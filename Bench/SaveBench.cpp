// The game's saves as a player makes them: the settings file with its
// backup, the default session at a level's start and a numbered session
// with its thumbnail at a saving plot, each a whole save from the folder's
// lock to its release. Goal: each well under the 16 ms of one frame on a
// local disk, and no slower than the writers of the earlier version, side
// by side on the same disk (TALOX_BENCH_FOLDER names the folder to save in,
// a FUSE or network mount, say; a temporary folder when unset).

#include "Profile/Sessions/Store/SessionStore.h"
#include "Resources/Files/FileHelpers.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A fresh folder for one benchmark, removed afterwards.
class FBenchFolder
{
public:
    explicit FBenchFolder(const char* Name)
    {
        const char* Given = std::getenv("TALOX_BENCH_FOLDER");
        const std::filesystem::path Parent =
            Given ? std::filesystem::path(Given) : std::filesystem::temp_directory_path();
        Path = Parent / fmt::format("talox-save-bench-{}-{}", Name, ::getpid());
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~FBenchFolder()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    FBenchFolder(const FBenchFolder&) = delete;
    FBenchFolder& operator=(const FBenchFolder&) = delete;

    std::filesystem::path Path;
};

// About the size of a player's settings file and of a level's state text.
std::vector<uint8_t> Text(size_t Size)
{
    std::vector<uint8_t> Bytes(Size, 'x');
    for (size_t At = 64; At < Size; At += 64)
    {
        Bytes[At] = '\n';
    }
    return Bytes;
}

FSession SessionOf(int64_t Round)
{
    FSession Session;
    Session.LevelPath = "cave\\t1c1";
    Session.Title = "Level 1.1";
    Session.PlayTimeMs = static_cast<uint32_t>(Round);
    return Session;
}

void BM_SettingsWithBackup(benchmark::State& State)
{
    const FBenchFolder Folder("settings");
    const std::vector<uint8_t> Settings = Text(4096);
    for (auto _ : State)
    {
        if (!WriteFileKeepingBackup(Folder.Path / "qzconf.txt", Settings))
        {
            State.SkipWithError("the settings were not written");
            return;
        }
    }
}
BENCHMARK(BM_SettingsWithBackup)->Unit(benchmark::kMicrosecond);

void BM_DefaultSession(benchmark::State& State)
{
    const FBenchFolder Folder("default");
    const std::vector<uint8_t> Level = Text(64 * 1024);
    const std::string_view LevelText(reinterpret_cast<const char*>(Level.data()), Level.size());
    int64_t Round = 0;
    for (auto _ : State)
    {
        if (!SaveSession(Folder.Path / "Pilot", true, SessionOf(++Round), LevelText, {}))
        {
            State.SkipWithError("the default session was not saved");
            return;
        }
    }
}
BENCHMARK(BM_DefaultSession)->Unit(benchmark::kMicrosecond);

void BM_NumberedSession(benchmark::State& State)
{
    const FBenchFolder Folder("numbered");
    const std::vector<uint8_t> Level = Text(64 * 1024);
    const std::string_view LevelText(reinterpret_cast<const char*>(Level.data()), Level.size());
    const std::vector<uint16_t> Capture(224 * 168, 0x7FFF);
    int64_t Round = 0;
    for (auto _ : State)
    {
        if (!SaveSession(Folder.Path / "Pilot", false, SessionOf(++Round), LevelText, Capture))
        {
            State.SkipWithError("the numbered session was not saved");
            return;
        }
    }
}
BENCHMARK(BM_NumberedSession)->Unit(benchmark::kMicrosecond);
} // namespace
