// The pause overlay over a level: alone the page and the transition run;
// with a co-op link the level steps behind the page and its end ends the
// page.

#include "Core/Random.h"
#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/InputState.h"
#include "Flow/Level/Inventory/LevelOverlays.h"
#include "Flow/Window/EventPump.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/Settings.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

namespace
{
// The scoped input and pump states are members, so they last through each whole test.
class PauseOverlay : public ::testing::Test
{
protected:
    FScopedInputState KeepInputState;
    FScopedPumpState KeepPumpState;
    // Time starts at one second and moves only when the wrapped poll adds 16 ms, matching the
    // backend's fixed 16-ms frame period.
    int64_t SteadyNs = 1'000'000'000;
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FScriptedInput Script;
    FRenderer Renderer;
    FMenuArt Art;
    FMenuSheets Sheets;
    FSettings Settings;
    bool bOverlayOpen = false;
    int BackgroundSteps = 0;

    PauseOverlay()
    {
        Script.Backend().FixedFramePeriodMs = 16;
        const auto Poll = Script.Backend().PollEvents;
        Script.Backend().PollEvents = [this, Poll](FPolledEvents& Out)
        {
            SteadyNs += 16'000'000;
            Poll(Out);
        };
        FResourceArchive Archive;
        Archive.Open(DemoGameFolder() / "qz-data.rsc");
        // value() stops the test with an exception if the demo archive has no menu art.
        Art = LoadMenuArt(Archive).value();
        Renderer.StartRecording();
        Sheets = MakeMenuSheets(Renderer, Art);
        // Played with keys: the page starts with its focus under the cursor.
        InputState.bGamepadActivityMenus = true;
    }

    // The context holds bOverlayOpen, which the overlay sets while its page is up;
    // StepInBackground checks that flag.
    FOverlayContext Context(bool bCoop)
    {
        FOverlayContext Result{Script.Backend(), Renderer, &Art,  &Sheets,     Settings,
                               nullptr,          bCoop,    false, bOverlayOpen};
        Result.StepInBackground = [this](std::optional<FLevelEnd>& End)
        {
            EXPECT_TRUE(bOverlayOpen) << "the local craft is held while the overlay is up";
            // The first nine background steps report no end; the tenth sets the level end to the
            // next level and returns true.
            if (++BackgroundSteps < 10)
            {
                return false;
            }
            End = FLevelEnd{ELevelEndKind::NextLevel, "cave\\t1c2"};
            return true;
        };
        return Result;
    }
};

TEST_F(PauseOverlay, AloneEscapeResumesThroughTheTransition)
{
    // Two idle frames, then Escape, then enough idle frames for the closing transition to finish.
    Script.QueueIdleFrames(2);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(100);
    FOverlayContext Overlay = Context(false);
    // Pause starts as Quit, so a result of nullopt shows that the resume choice overwrote it.
    std::optional<ELevelEndKind> Pause = ELevelEndKind::Quit;
    const size_t TexturesBefore = Renderer.LiveTextureCount();
    EXPECT_EQ(RunPauseOverlay(Overlay, Pause), std::nullopt);
    EXPECT_EQ(Pause, std::nullopt) << "resume";
    EXPECT_EQ(BackgroundSteps, 0) << "alone the level stands still";
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore) << "the transition keeps no texture";
    // All three colour offsets at -255 mean the fade reached full dark.
    EXPECT_EQ(Renderer.GetColorOffset(), (FColorOffset{-255, -255, -255})) << "the gamma-fx fade ran";
}

TEST_F(PauseOverlay, InCoopTheLevelEndingBehindThePageEndsIt)
{
    // No key is queued; only the level ending after ten background steps can close the page.
    Script.QueueIdleFrames(200);
    FOverlayContext Overlay = Context(true);
    std::optional<ELevelEndKind> Pause;
    const std::optional<FLevelEnd> End = RunPauseOverlay(Overlay, Pause);
    ASSERT_TRUE(End);
    EXPECT_EQ(End->Level, "cave\\t1c2");
    EXPECT_EQ(Pause, std::nullopt) << "an aborted page decides nothing";
    EXPECT_EQ(BackgroundSteps, 10);
    EXPECT_FALSE(bOverlayOpen);
    // Both pump fields are expected to be cleared once the page is aborted.
    EXPECT_FALSE(PumpState.PumpPollHook);
    EXPECT_FALSE(PumpState.bPumpAbort);
}

} // namespace
