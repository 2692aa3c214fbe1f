/*
 * Tests the video options. ApplyGammaSlider maps a slider value onto the renderer's colour offset,
 * and RunGammaSlider stores the chosen level in the settings and the renderer. The video and
 * details pages set the seven display flags through presets or switches.
 */
#include "OptionsFixture.h"
#include "Render/Renderer.h"

namespace
{
using namespace OptionsTest;

TEST_F(OptionsPages, GammaMovesTheThreeLevelsTogetherUntilALimit)
{
    struct FCase
    {
        FColorOffset Start;
        int32_t Value;
        FColorOffset Expected;
    };
    // Worked numbers: from (198, 248, 253), value 93 raises all three by 21 with the last two held
    // at 255. From (1, 10, 20), value 50 lowers each by 1. The last case expects no change.
    const FCase Cases[] = {
        {{0, 0, 0}, 60, {51, 51, 51}},
        {{198, 248, 253}, 93, {219, 255, 255}},
        {{1, 10, 20}, 50, {0, 9, 19}},
        {{-255, -255, -200}, 0, {-255, -255, -200}},
    };
    for (const FCase& Case : Cases)
    {
        Fixture.Renderer.SetColorOffset(Case.Start);
        ApplyGammaSlider(Fixture.Renderer, Case.Value);
        EXPECT_EQ(Fixture.Renderer.GetColorOffset(), Case.Expected);
    }
}

TEST_F(OptionsPages, GammaSliderOpensAtTheStoredLevelAndKeepsItsLastValue)
{
    struct FCase
    {
        FColorOffset Stored;
        int32_t RightTaps;
        FColorOffset Expected;
    };
    // One Right tap moves the slider by 5: (200, 250, 255) opens at 89.
    const FCase Cases[] = {
        {{0, 0, 0}, 2, {51, 51, 51}},
        {{1, 10, 20}, 0, {0, 9, 19}},
        {{200, 250, 255}, 1, {224, 255, 255}},
    };
    // Each case starts a fresh script and sets the stored gamma, the base offset and the current
    // offset alike, so the slider opens from the stored level.
    for (const FCase& Case : Cases)
    {
        Script = {};
        Settings.Gamma = Case.Stored;
        Fixture.Renderer.SetBaseColorOffset(Case.Stored);
        Fixture.Renderer.SetColorOffset(Case.Stored);
        for (int32_t Tap = 0; Tap < Case.RightTaps; ++Tap)
        {
            Script.Tap(&FMenuKeys::bRight).Wait(12);
        }
        Escape();
        RunGammaSlider(Context(), Settings);
        EXPECT_EQ(Settings.Gamma, Case.Expected);
        EXPECT_EQ(Fixture.Renderer.GetBaseColorOffset(), Case.Expected);
        EXPECT_EQ(Fixture.Renderer.GetColorOffset(), Case.Expected);
    }
}

TEST_F(OptionsPages, DetailPresetsAndCustomSwitches)
{
    // Low keeps the translucent panel as it was; High turns it on.
    Settings.DisplayFlags[DisplayTranslucentPanel] = false;
    Pick(StandardPage(), 0);
    Pick(StandardPage(), 1);
    Escape();
    RunVideoMenu(Context(), Settings);
    // The whole flag array is compared, so any flag a preset leaves alone shows up.
    EXPECT_EQ(Settings.DisplayFlags, (std::array<bool, 7>{false, false, false, false, false, true, false}));
    EXPECT_EQ(GraphicDetailsLabel(Settings), "Current Graphic Details : Low.");

    // Only the script is reset; the settings carry over, so the custom run below starts from the
    // High flags.
    Script = {};
    Pick(StandardPage(), 0);
    Pick(StandardPage(), 0);
    Escape();
    RunVideoMenu(Context(), Settings);
    EXPECT_EQ(Settings.DisplayFlags, (std::array<bool, 7>{true, true, true, true, true, false, true}));
    EXPECT_EQ(GraphicDetailsLabel(Settings), "Current Graphic Details : High.");

    // Custom: "Ground/Smoke details" off is the low-details flag on; "TV
    // Borders" twice is unchanged.
    Script = {};
    Pick(StandardPage(), 2);
    Pick(CompactPage(), 1);
    Pick(CompactPage(), 5);
    Pick(CompactPage(), 5);
    Pick(CompactPage(), 0);
    Pick(CompactPage(), 7);
    Escape();
    RunDetailsMenu(Context(), Settings);
    // Compared with the High array, two flags flip, the first off and the sixth on. The double TV
    // Borders click leaves its flag as it was.
    EXPECT_EQ(Settings.DisplayFlags, (std::array<bool, 7>{false, true, true, true, true, true, true}));
}

TEST_F(OptionsPages, InformationRowsOnlyRunThePageAgain)
{
    const FSettings Before = Settings;
    for (uint64_t Row : {1, 2, 3})
    {
        Pick(StandardPage(), Row);
    }
    Escape();
    RunVideoMenu(Context(), Settings);
    // The rows are for information only, so the formatted settings still match and the page ends
    // by Escape, not by running out of frames.
    EXPECT_EQ(FormatSettingsText(Settings), FormatSettingsText(Before));
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size());
}
} // namespace
