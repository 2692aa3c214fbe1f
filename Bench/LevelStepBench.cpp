// One displayed frame of the busiest campaign level of the synthetic game
// folder, grown to 1,000 runtime objects: StepLevel over one refresh period
// (16 ms) and the scene update that follows it. The goal is under 1 ms.
#include "BusyLevel.h"

#include "Flow/Level/LevelStep.h"
#include "Render/Renderer.h"
#include "Support/DemoGame/DemoGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
constexpr size_t ObjectGoal = 1000;
constexpr uint32_t RefreshPeriodMs = 16;

// The copies spread over the level.
void GrowToGoal(FLevelState& State)
{
    const float Width = static_cast<float>(State.Level.Width);
    const float Height = static_cast<float>(State.Level.Height);
    BenchLevel::GrowTo(State, ObjectGoal,
                       [&](size_t N)
                       {
                           return FVector2{64.0f + static_cast<float>((N * 97) % 1000) / 1000.0f * (Width - 128.0f),
                                           64.0f + static_cast<float>((N * 389) % 1000) / 1000.0f * (Height - 128.0f)};
                       });
}

// One measured frame; a function of its own so that an instruction count
// can be taken of it alone (callgrind --toggle-collect=RunFrame*).
[[gnu::noinline]] void RunFrame(FLevelState& State)
{
    StepLevel(State, RefreshPeriodMs);
    UpdateSceneSprites(State.Scene, State.Level, State.Legs, State.Lifts, State.Animators);
}

void BM_StepLevelAndScene(benchmark::State& Bench)
{
    FResourceArchive Archive;
    Archive.Open(DemoGameFolder() / DemoGame::DataArchiveFile);
    FRenderer Renderer;
    Renderer.StartRecording();
    FSettings Settings;
    const std::filesystem::path Sessions = std::filesystem::temp_directory_path() / "talox-level-bench";
    Settings.PlayerFolder = Sessions / "Bench";
    FLevelSetUpInput Input;
    Input.LevelPath = BenchLevel::BusiestLevel(Archive);
    Input.Cheats.bGodMode = true;
    Input.UserSettings = &Settings;
    auto Made = SetUpLevel(Renderer, Archive, std::move(Input));
    std::error_code Ignored;
    std::filesystem::remove_all(Sessions, Ignored);
    if (!Made || !(*Made)->World)
    {
        Bench.SkipWithError("the level does not set up");
        return;
    }
    FLevelState& State = **Made;
    GrowToGoal(State);
    Bench.counters["objects_at_start"] = static_cast<double>(State.Objects.size());
    State.Actions.bForward = true;
    StepLevel(State, RefreshPeriodMs);
    uint32_t Frame = 0;
    for (auto _ : Bench)
    {
        State.Actions.bLeft = (++Frame % 64) < 16;
        RunFrame(State);
        benchmark::DoNotOptimize(State.Scene.Sprites.data());
    }
    Bench.counters["objects"] = static_cast<double>(State.Objects.size());
    Bench.counters["sprites"] = static_cast<double>(State.Scene.Sprites.size());
}
BENCHMARK(BM_StepLevelAndScene)->Unit(benchmark::kMicrosecond);
} // namespace
