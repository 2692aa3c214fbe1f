// The pause page and the screen transition after it.

#include "Core/Random.h"
#include "FrontEnd/Menus/PauseMenu.h"
#include "FrontEnd/Menus/ScreenTransition.h"
#include "Profile/Settings/Settings.h"
#include "ScriptedMenuHost.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::FMenuFixture;
using MenuTest::FScriptedMenuHost;
using MenuTest::FScriptFrame;

// Runs the pause page on a scripted host, counting calls to the options callback instead of
// opening real option pages.
class PauseMenu : public ::testing::Test
{
protected:
    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    FMenuHost Host;
    FRandom Random;
    FSettings Settings;
    int OptionsShown = 0;

    std::optional<EPauseChoice> Run(bool bRetryAllowed)
    {
        // Host is rebuilt from the script on every run, because tests replace Script between runs.
        Script.bGamepadActivity = true;
        Host = Script.Host();
        const FDialogContext Context{Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Random};
        return RunPauseMenu(Context, Settings, bRetryAllowed,
                            [this](const FDialogContext&, FSettings&) { ++OptionsShown; });
    }
};

TEST_F(PauseMenu, TheBackInputsResume)
{
    FScriptFrame PadMenu;
    PadMenu.bPadMenu = true;
    // Escape, Backspace and the pad's menu button each come after one idle frame in a script of
    // their own, and each must resume with no choice.
    const std::vector<FScriptFrame> Backs = {{.Keys = {.bEscape = true}}, {.Keys = {.bBackspace = true}}, PadMenu};
    for (const FScriptFrame& Back : Backs)
    {
        Script = {};
        Script.Wait(1).Then(Back).Wait(2);
        EXPECT_EQ(Run(true), std::nullopt);
    }
}

TEST_F(PauseMenu, RetryAndEndAskFirstAndNoReturnsToThePage)
{
    // Down from "Resume Game": Options, Retry Level.
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter).Wait(2).Tap(&FMenuKeys::bEnter);
    // The second Enter answers the question that Retry Level asks, and the page returns Retry.
    EXPECT_EQ(Run(true), EPauseChoice::Retry);

    // Without retrying the keys skip the spacer from Options to End Game.
    Script = {};
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter).Wait(2).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(false), EPauseChoice::EndGame);

    Script = {};
    // Up from Resume Game reaches End Game. Escape on the question means No and returns to the
    // page, and the next Escape resumes.
    Script.Tap(&FMenuKeys::bUp).Tap(&FMenuKeys::bEnter).Wait(2).Tap(&FMenuKeys::bEscape).Wait(2);
    Script.Tap(&FMenuKeys::bEscape);
    EXPECT_EQ(Run(true), std::nullopt) << "No, then resume";
}

TEST_F(PauseMenu, OptionsOpenAndAClosingWindowQuits)
{
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter).Wait(2);
    // The callback runs once, and the page then reports Quit.
    EXPECT_EQ(Run(true), EPauseChoice::Quit);
    EXPECT_EQ(OptionsShown, 1);
    // Without retry, the third row is the empty spacer the keys skip.
    EXPECT_EQ(BuildPauseMenuPage(false).Items[2].Text, "");
}

TEST(ScreenTransition, FadesToBlackOrWipesEveryRowAndReleasesItsTexture)
{
    for (const bool bColourFade : {true, false})
    {
        FMenuFixture Fixture;
        FScriptedMenuHost Script;
        // Frames of 1 ms, so the pumped frame count reads as milliseconds.
        Script.Wait(400, 1);
        const FMenuHost Host = Script.Host();
        const uint32_t Textures = Fixture.Renderer.LiveTextureCount();
        PlayScreenTransition(Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, bColourFade, false);
        const auto Frames = Fixture.Renderer.GetRecordedFrames();
        ASSERT_EQ(Frames.size(), 5u);
        // Each of the five frames lasts 50 ms for the fade and 25 ms for the wipe, which means at
        // least 250 or 125 one-millisecond pumps.
        const uint32_t FrameMs = bColourFade ? 50 : 25;
        EXPECT_GE(Script.FramesPumped(), 5 * FrameMs) << "each frame lasts its time";
        // The texture count returns to its starting value, so the transition released what it
        // made.
        EXPECT_EQ(Fixture.Renderer.LiveTextureCount(), Textures);
        if (bColourFade)
        {
            EXPECT_EQ(Fixture.Renderer.GetColorOffset(), (FColorOffset{-255, -255, -255}));
        }
        else
        {
            // The background, then 0, 120, 240, 360 and 480 black rows.
            EXPECT_EQ(Frames[0].Draws.size(), 1u);
            EXPECT_EQ(Frames[1].Draws.size(), 1u + 120u);
            EXPECT_EQ(Frames[4].Draws.size(), 1u + 480u);
        }
    }
}

TEST(ScreenTransition, StopsWhenTheWindowCloses)
{
    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    Script.Wait(60, 1);
    const FMenuHost Host = Script.Host();
    // The script holds only sixty 1 ms frames, and the transition stops after two recorded frames.
    PlayScreenTransition(Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, true, true);
    EXPECT_EQ(Fixture.Renderer.GetRecordedFrames().size(), 2u);
}
} // namespace
