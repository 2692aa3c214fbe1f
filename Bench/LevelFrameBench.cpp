// A whole displayed frame of the busiest campaign level of the synthetic game
// folder with 1,000 runtime objects in view: from the frame's start to the
// submitted frame, on the recording renderer (no rasterising). The goal is
// under 4 ms. The parts are measured apart too: the level step, the scene's
// preparation, the world drawing and the screen layer.
#include "BusyLevel.h"

#include "Flow/Campaign/LevelLauncher.h"
#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/ScreenLayer.h"
#include "Flow/Level/Drawing/WorldDrawing.h"
#include "Flow/Level/Frame/FramePreparation.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/Level/LevelStep.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Hud/Panel.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/ScriptedGame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr size_t ObjectsInView = 1000;
constexpr uint32_t FrameMs = 16;

// The copies scattered over the view around the craft.
void FillTheView(FLevelState& State)
{
    const FVector2 Centre = State.Local().Motion->Position;
    BenchLevel::GrowTo(
        State, State.Objects.size() + ObjectsInView,
        [&](size_t N) {
            return FVector2{Centre.X - 300.0f + float((N * 97) % 600), Centre.Y - 220.0f + float((N * 389) % 440)};
        });
}

struct FBusyLevel : FScriptedGame
{
    FResourceArchive Archive;
    FRenderer Renderer;
    FPanel Panel;
    FPlayingOptions Options;
    FGameSession Game{Options, Archive};
    FRunLevelInput Input;
    std::unique_ptr<FLevelLoop> Loop;

    FBusyLevel()
    {
        Archive.Open(DemoGameFolder() / DemoGame::DataArchiveFile);
        Renderer.StartRecording();
        if (auto Loaded = LoadPanel(Archive))
        {
            Panel = std::move(*Loaded);
        }
        Input.SetUp.LevelPath = BenchLevel::BusiestLevel(Archive);
        Input.SetUp.Cheats.bGodMode = true;
        Input.SetUp.SubStepMs = FrameMs;
        Input.Panel = &Panel;
        Input.bShowBriefing = false;
        Script.State().Window.Rect = {0, 0, 640, 480};
        Game.Backend = Script.Backend();
        Game.Renderer.emplace();
        Game.Renderer->StartRecording();
        Input.SetUp.UserSettings = &Game.Settings;
        Input.Hooks = MakeLevelHooks(Game, nullptr);
        auto Made = SetUpLevel(Renderer, Archive, Input.SetUp);
        if (!Made || !(*Made)->World || !(*Made)->Local().Motion)
        {
            return;
        }
        Loop = std::make_unique<FLevelLoop>(Script.Backend(), Renderer, Archive, std::move(*Made), Input);
        FillTheView(Loop->State());
        // The births join the scene; the craft stays where it is.
        Frame();
        WarmUpRecorder();
    }

    // The recorder keeps hundreds of frames and then reuses their lists;
    // drawing (without stepping) until it does keeps its first-touch page
    // faults out of the figures.
    void WarmUpRecorder()
    {
        for (int Frame = 0; Frame < 600; ++Frame)
        {
            Renderer.BeginFrame(640.0f);
            Loop->DrawFrame();
            Renderer.EndFrame();
        }
    }

    void Frame()
    {
        ClockNs += int64_t(FrameMs) * 1'000'000;
        benchmark::DoNotOptimize(Loop->RunFrame());
    }
};

void Report(benchmark::State& Bench, FBusyLevel& Level)
{
    FLevelState& State = Level.Loop->State();
    Bench.counters["objects"] = double(State.Objects.size());
    Bench.counters["draws"] = double(Level.Renderer.GetRecordedFrames().back().Draws.size());
}

bool SetUpOrSkip(benchmark::State& Bench, const FBusyLevel& Level)
{
    if (!Level.Loop)
    {
        Bench.SkipWithError("the level does not set up");
    }
    return Level.Loop != nullptr;
}

void BM_LevelFrame(benchmark::State& Bench)
{
    FBusyLevel Level;
    if (!SetUpOrSkip(Bench, Level))
    {
        return;
    }
    Bench.counters["objects_at_start"] = double(Level.Loop->State().Objects.size());
    for (auto _ : Bench)
    {
        Level.Frame();
    }
    Report(Bench, Level);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameStep(benchmark::State& Bench)
{
    FBusyLevel Level;
    if (!SetUpOrSkip(Bench, Level))
    {
        return;
    }
    for (auto _ : Bench)
    {
        benchmark::DoNotOptimize(StepLevel(Level.Loop->State(), FrameMs));
    }
}
BENCHMARK(BM_LevelFrameStep)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameScene(benchmark::State& Bench)
{
    FBusyLevel Level;
    if (!SetUpOrSkip(Bench, Level))
    {
        return;
    }
    for (auto _ : Bench)
    {
        PrepareScene(Level.Loop->State(), Level.Loop->Frame());
    }
}
BENCHMARK(BM_LevelFrameScene)->Unit(benchmark::kMicrosecond);

template <bool bScreen>
void BM_LevelFrameDrawing(benchmark::State& Bench)
{
    FBusyLevel Level;
    if (!SetUpOrSkip(Bench, Level))
    {
        return;
    }
    for (auto _ : Bench)
    {
        Level.Renderer.BeginFrame(640.0f);
        FDrawContext Context = MakeDrawContext(Level.Loop->State(), Level.Loop->Frame(), Level.Renderer, Level.Archive);
        if constexpr (bScreen)
        {
            DrawScreenLayer(Context);
        }
        else
        {
            DrawWorld(Context);
        }
        Level.Renderer.EndFrame();
    }
    Report(Bench, Level);
}
BENCHMARK(BM_LevelFrameDrawing<false>)->Name("BM_LevelFrameWorldDrawing")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrameDrawing<true>)->Name("BM_LevelFrameScreenLayer")->Unit(benchmark::kMicrosecond);
} // namespace
