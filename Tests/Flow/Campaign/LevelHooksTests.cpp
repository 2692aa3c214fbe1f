// The hooks the game builds for a level reach every screen and service: a
// slot left empty would be a screen the real program never shows.

#include "Flow/Campaign/LevelLauncher.h"
#include "Flow/Level/Demo/DemoReplay.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/StartUp/GameSession.h"
#include "Support/ScriptedGame.h"

#include <gtest/gtest.h>

TEST(LevelHooks, TheGameFillsEverySlotForPlayAndForTheDemo)
{
    FResourceArchive Archive;
    FPlayingOptions Options;
    FGameSession Game{Options, Archive};
    EXPECT_EQ(EmptyLevelHooks(MakeLevelHooks(Game, nullptr)), std::vector<std::string_view>{});
    const std::vector<FDemoRecord> Records;
    auto Replay = std::make_shared<FDemoReplay>(StartDemoReplay(Records));
    const FLevelHooks Demo = MakeLevelHooks(Game, Replay);
    EXPECT_EQ(EmptyLevelHooks(Demo), std::vector<std::string_view>{});

    // The demo's animation time is the length of its frame's last recorded
    // step, 0 before there is one.
    EXPECT_EQ(Demo.DemoStepLengthMs(), 0u);
    Replay->RecordStepMs = 7;
    EXPECT_EQ(Demo.DemoStepLengthMs(), 7u);
}

TEST(LevelHooks, ALevelWithAnEmptySlotDoesNotStartAndNamesIt)
{
    FScriptedGame Scripted;
    FRenderer Renderer;
    Renderer.StartRecording();
    FResourceArchive Archive;
    FPlayingOptions Options;
    FGameSession Game{Options, Archive};
    FRunLevelInput Input;
    Input.Hooks = MakeLevelHooks(Game, nullptr);
    Input.Hooks.ShowGameOver = nullptr;
    Input.Hooks.WaitForWindow = nullptr;
    const auto Result = RunLevel(Scripted.Script.Backend(), Renderer, Archive, std::move(Input));
    ASSERT_FALSE(Result);
    EXPECT_EQ(Result.error(), "Level hooks not set: ShowGameOver, WaitForWindow");
}
