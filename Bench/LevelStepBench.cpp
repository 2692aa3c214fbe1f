// One displayed frame of the busiest campaign level of the synthetic game
// folder, grown to 1,000 runtime objects: StepLevel over one refresh period
// (16 ms) and the scene update that follows it. The goal is under 1 ms.
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Render/Renderer.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
constexpr size_t ObjectGoal = 1000;
constexpr uint32_t RefreshPeriodMs = 16;

std::string BusiestLevel(const FResourceArchive& Archive)
{
    std::string Busiest;
    size_t Most = 0;
    for (const DemoGame::FCampaignLevel& Entry : DemoGame::CampaignLevels)
    {
        const std::string Path = std::string(Entry.Zone) + "\\" + std::string(Entry.File);
        const auto Level = LoadLevel(Archive, Path);
        if (Level && Level->PlacedObjects.size() > Most)
        {
            Most = Level->PlacedObjects.size();
            Busiest = Path;
        }
    }
    return Busiest;
}

// Copies of the level's own objects spread over the level, born as if a
// generator had made them, so they get their sprites, legs and animators.
void GrowToGoal(FLevelState& State)
{
    std::vector<size_t> Models;
    for (const FObject& Object : State.Objects)
    {
        Models.push_back(Object.PlacedIndex);
    }
    const float Width = static_cast<float>(State.Level.Width);
    const float Height = static_cast<float>(State.Level.Height);
    for (size_t N = 0; State.Objects.size() < ObjectGoal && !Models.empty(); ++N)
    {
        const FPlacedObject Model = State.Level.PlacedObjects[Models[N % Models.size()]];
        const float X = 64.0f + static_cast<float>((N * 97) % 1000) / 1000.0f * (Width - 128.0f);
        const float Y = 64.0f + static_cast<float>((N * 389) % 1000) / 1000.0f * (Height - 128.0f);
        const std::optional<size_t> Index = SpawnPlacedObject(State.Level, Model.ClassName, X, Y);
        if (!Index)
        {
            continue;
        }
        if (std::optional<FObject> Object = BuildObject(State.Level, *Index))
        {
            State.Objects.push_back(std::move(*Object));
        }
        State.World->NewPlacedObjects.push_back(*Index);
    }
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
    Input.LevelPath = BusiestLevel(Archive);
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
