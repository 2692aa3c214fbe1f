/*
 * Drives a level through the frame loop until the loop returns an FLevelEnd, and checks which end
 * each cause gives and what the loop does on the way there. The causes are closing the window, a
 * destroyed craft's countdown or new input, victory, a lift ride with its fade, and several hooks
 * and keys. Each test builds its own FLoopRun, sets up state or hooks, and then runs frames
 * through FramesUntilEnd with a cap, so a level that never ends fails the check instead of
 * hanging. Results are judged by IsEnd, which compares the end's kind and its level name together.
 */
#include "LevelLoopFixture.h"

#include "Flow/Level/LevelStep.h"

using LevelTest::FLoopRun;

namespace
{
// False when no end came. Level defaults to empty, so an end that names no level must carry an
// empty name to match.
bool IsEnd(const std::optional<FLevelEnd>& End, ELevelEndKind Kind, const std::string& Level = {})
{
    return End && End->Kind == Kind && End->Level == Level;
}
} // namespace

TEST(LevelEnd, ClosingTheWindowQuitsBeforeAnythingElse)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    EXPECT_FALSE(Run.Frame());
    // Counted after one ordinary frame, so the check below shows that the quitting frame records
    // no frame at all.
    const size_t Frames = Run.Renderer.GetRecordedFrames().size();
    Run.Script.State().Window.bShouldClose = true;
    EXPECT_TRUE(IsEnd(Run.Frame(), ELevelEndKind::Quit));
    EXPECT_EQ(Run.Renderer.GetRecordedFrames().size(), Frames);
}

TEST(LevelEnd, DestroyedCraftEndsTheGameWhenTheCountdownRunsOut)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    std::vector<std::string> Screens;
    // Set so that the score entry is reached too; the victory test runs without menu art and sees
    // no score entry.
    Run.View().bHasMenuArt = true;
    Run.View().Hooks.ShowGameOver = [&] { Screens.push_back("game over"); };
    Run.View().Hooks.EnterScore = [&](const FLevelState&) { Screens.push_back("scores"); };
    // With no energy, the first frame destroys the craft and starts its death countdown.
    Run.State().Local().State.Energy = 0.0f;
    EXPECT_FALSE(Run.Frame());
    ASSERT_TRUE(Run.State().Local().DeathCountdown);
    // Ten seconds of countdown: the game ends on the first frame whose
    // countdown reaches 0, after that frame's step.
    const std::optional<FLevelEnd> End = Run.FramesUntilEnd(700);
    // The cap of 700 frames of 16 ms gives 11.2 s, a margin over the ten seconds of countdown.
    EXPECT_TRUE(IsEnd(End, ELevelEndKind::EndGame));
    EXPECT_LE(*Run.State().Local().DeathCountdown, 0);
    // The order matters: game over is shown before the scores.
    EXPECT_EQ(Screens, (std::vector<std::string>{"game over", "scores"}));
}

TEST(LevelEnd, AnyNewInputAfterTheCraftsDestructionEndsTheGameAtOnce)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    Run.State().Local().State.Energy = 0.0f;
    EXPECT_FALSE(Run.Frame());
    // Two frames pass before the key press, so the press comes after the destruction.
    EXPECT_FALSE(Run.Frame());
    // Well inside the ten seconds of countdown.
    Run.Script.PressKey(GLFW_KEY_SPACE);
    // Three 16 ms frames are far inside the ten-second countdown, so only the key can have ended
    // the game.
    EXPECT_TRUE(IsEnd(Run.FramesUntilEnd(3), ELevelEndKind::EndGame));
}

TEST(LevelEnd, VictoryEndsTheGameWithTheEnding)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    std::optional<bool> bWon;
    bool bScores = false;
    Run.View().Hooks.ShowEnding = [&](bool bGameWon) { bWon = bGameWon; };
    // Without menu art there is no score table to enter.
    Run.View().Hooks.EnterScore = [&](const FLevelState&) { bScores = true; };
    // The final blast wins the level on the next frame.
    Run.State().World->bFinalBlast = true;
    EXPECT_FALSE(Run.Frame());
    EXPECT_TRUE(Run.State().bLevelWon);
    // The screen flashes white while the victory timer is above 2500 ms.
    EXPECT_EQ(Run.LastFrame().ColorOffset, (FColorOffset{255, 255, 255}));
    // 400 frames of 16 ms give 6.4 s for the victory timer to run out.
    const std::optional<FLevelEnd> End = Run.FramesUntilEnd(400);
    EXPECT_TRUE(IsEnd(End, ELevelEndKind::EndGame));
    EXPECT_EQ(bWon, std::optional<bool>(true));
    EXPECT_FALSE(bScores);
    EXPECT_EQ(Run.State().PendingNextLevel, std::optional<std::string>("*"));
}

TEST(LevelEnd, ALiftRideFadesOutInFourStepsAndCarriesTheCraftOn)
{
    // Both fade styles must end the same way: by colour offset when gamma effects are on, by black
    // screen lines when they are off.
    for (const bool bGammaFx : {true, false})
    {
        SCOPED_TRACE(bGammaFx ? "gamma effects" : "screen lines");
        FLoopRun Run(0, [&](FRunLevelInput& Input) { Input.SetUp.Settings.bGammaFx = bGammaFx; });
        ASSERT_TRUE(Run.Loop);
        ASSERT_FALSE(Run.State().Lifts.empty());
        EXPECT_FALSE(Run.Frame());
        RideLift(Run.State(), Run.State().Lifts.front());
        const std::string Next = *Run.State().PendingNextLevel;
        std::vector<FColorOffset> Offsets;
        std::vector<size_t> BlackLines;
        std::optional<FLevelEnd> End;
        for (int Frame = 0; Frame < 40 && !End; ++Frame)
        {
            // The two styles are stepped with different frame lengths; with either, the end comes
            // on the fifth frame.
            End = Run.Frame(bGammaFx ? 50 : 25);
            const FRecordedFrame& Shown = Run.LastFrame();
            Offsets.push_back(Shown.ColorOffset);
            // A black line is a draw one pixel high, 640 wide and with diffuse 0, so it spans one
            // whole row of the window.
            BlackLines.push_back(
                size_t(std::ranges::count_if(Shown.Draws, [](const FRecordedDraw& Draw)
                                             { return Draw.ScaleY == 1 && Draw.Diffuse == 0 && Draw.ScaleX == 640; })));
        }
        ASSERT_TRUE(IsEnd(End, ELevelEndKind::NextLevel, Next));
        // One frame that starts the fade, then four fade steps, the last of which ends the level.
        ASSERT_EQ(Offsets.size(), 5u);
        if (bGammaFx)
        {
            // The frame that starts the fade shows nothing of it yet.
            EXPECT_EQ(Offsets[1], (FColorOffset{-63, -63, -63}));
            // The offset darkens by 64 a step (less one), from -63 to -255 in four steps.
            EXPECT_EQ(Offsets[2], (FColorOffset{-127, -127, -127}));
            EXPECT_EQ(Offsets[3], (FColorOffset{-191, -191, -191}));
            EXPECT_EQ(Offsets[4], (FColorOffset{-255, -255, -255}));
        }
        else
        {
            // 120 more rows per step; after four steps 480 rows cover the whole 480-pixel window.
            EXPECT_EQ(BlackLines, (std::vector<size_t>{0, 120, 240, 360, 480}));
        }
        // The carried player takes the craft's class and the world time over to the next level.
        EXPECT_EQ(Run.Carried.Placed.ClassName, Run.State().Local().PlacedObject().ClassName);
        EXPECT_EQ(Run.Carried.WorldTimeMs, uint32_t(Run.State().World->Time));
    }
}

TEST(LevelEnd, TheHooksAndKeysThatEndALevel)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FLoopRun&)> Arrange;
        ELevelEndKind Kind;
        std::string Level;
    };
    const std::vector<FCase> Cases = {
        {"co-op host gone",
         [](FLoopRun& Run) {
             // A FrameStart hook that returns an end stops the level at the start of that frame.
             Run.State().Hooks.FrameStart = [](FLevelState&) { return FLevelEnd{ELevelEndKind::EndGame, {}}; };
         },
         ELevelEndKind::EndGame, ""},
        {"pause menu: retry",
         [](FLoopRun& Run)
         {
             Run.View().bHasMenuArt = true;
             Run.View().Hooks.RunPauseOverlay = [](FLevelState&) { return FLevelEnd{ELevelEndKind::RetryLevel, {}}; };
             Run.Script.QueueKeyTap(GLFW_KEY_ESCAPE);
         },
         ELevelEndKind::RetryLevel, ""},
        {"inventory screen: level over",
         [](FLoopRun& Run)
         {
             Run.View().Hooks.RunInventoryOverlay =
                 [](FLevelState&, const FPanelSheets&, bool bInventory, bool, auto Capture)
             {
                 EXPECT_TRUE(bInventory);
                 EXPECT_TRUE(Capture);
                 return FLevelEnd{ELevelEndKind::Quit, {}};
             };
             Run.Script.QueueKeyTap(GLFW_KEY_I);
         },
         ELevelEndKind::Quit, ""},
        {"debug jump", [](FLoopRun& Run) { Run.Script.QueueKeyTap(GLFW_KEY_N); }, ELevelEndKind::NextLevel,
         "cave\\t1c1"},
        {"menu during a demo",
         [](FLoopRun& Run)
         {
             // In a demo, Escape ends the game.
             Run.State().bDemo = true;
             Run.Script.QueueKeyTap(GLFW_KEY_ESCAPE);
         },
         ELevelEndKind::EndGame, ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLoopRun Run;
        ASSERT_TRUE(Run.Loop);
        Case.Arrange(Run);
        // Every case must end within four 16 ms frames.
        EXPECT_TRUE(IsEnd(Run.FramesUntilEnd(4), Case.Kind, Case.Level));
    }
}
