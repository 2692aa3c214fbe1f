/*
 * Tests map windows of any size onto a virtual screen of the given logical width and 480 rows. The
 * scale is the smaller of the width over the logical width and the height over 480, and bars
 * centre the picture. Cursor positions go back through the offset and scale, are floored, and are
 * clamped to the screen. Monitor choice takes the monitor holding the window centre.
 */
#include "Flow/Window/Fullscreen.h"
#include "Flow/Window/VirtualScreen.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

namespace
{
TEST(VirtualScreen, TransformCentresThePictureWithBarsOnTheLongerSide)
{
    const struct
    {
        int32_t Width;
        int32_t Height;
        float Logical;
        FVirtualScreenTransform Expected;
    } Cases[] = {
        {1280, 960, 640.0f, {2.0, 0.0, 0.0}},  {1920, 1080, 640.0f, {2.25, 240.0, 0.0}},
        {640, 960, 640.0f, {1.0, 0.0, 240.0}}, {1920, 1080, 960.0f, {2.0, 0.0, 60.0}},
        {0, 0, 640.0f, {1.0, 0.0, 0.0}},       {1280, 0, 640.0f, {1.0, 0.0, 0.0}},
        {1280, 960, 0.0f, {2.0, 640.0, 0.0}},
    };
    for (const auto& Case : Cases)
    {
        const FVirtualScreenTransform Got = VirtualScreenTransformFor(Case.Width, Case.Height, Case.Logical);
        EXPECT_DOUBLE_EQ(Got.Scale, Case.Expected.Scale) << Case.Width << "x" << Case.Height;
        EXPECT_DOUBLE_EQ(Got.OffsetX, Case.Expected.OffsetX) << Case.Width << "x" << Case.Height;
        EXPECT_DOUBLE_EQ(Got.OffsetY, Case.Expected.OffsetY) << Case.Width << "x" << Case.Height;
    }
}

TEST(VirtualScreen, CursorMapsToClampedVirtualPixels)
{
    FScriptedInput Script;
    Script.State().Window.Rect = {0, 0, 1920, 1080};
    const struct
    {
        double X;
        double Y;
        float Logical;
        FVirtualPoint Expected;
    } Cases[] = {
        {240.0, 0.0, 640.0f, {0, 0}},        {100.0, 500.0, 640.0f, {0, 222}},    {242.24, 2.26, 640.0f, {0, 1}},
        {242.25, 2.25, 640.0f, {1, 1}},      {960.0, 1079.9, 640.0f, {320, 479}}, {960.0, 5000.0, 640.0f, {320, 479}},
        {1900.0, 540.0, 640.0f, {639, 240}}, {1900.0, 540.0, 853.0f, {844, 240}}, {-1e300, 1e300, 640.0f, {0, 479}},
    };
    for (const auto& Case : Cases)
    {
        Script.MoveCursor(Case.X, Case.Y);
        const FVirtualPoint Got = GetVirtualCursor(Script.Backend(), Case.Logical);
        EXPECT_EQ(Got.X, Case.Expected.X) << Case.X << "," << Case.Y;
        EXPECT_EQ(Got.Y, Case.Expected.Y) << Case.X << "," << Case.Y;
    }
}

TEST(VirtualScreen, SettingTheCursorAimsAtThePixelCentreAndReadsBack)
{
    FScriptedInput Script;
    Script.State().Window.Rect = {0, 0, 1920, 1080};
    SetVirtualCursor(Script.Backend(), 10, 20);
    ASSERT_EQ(Script.State().CursorMoves.size(), 1u);
    // The cursor aims at the pixel centre, 10.5 virtual pixels in, so reading it back floors to 10
    // exactly.
    EXPECT_DOUBLE_EQ(Script.State().CursorMoves[0].X, 240.0 + 10.5 * 2.25);
    EXPECT_DOUBLE_EQ(Script.State().CursorMoves[0].Y, 20.5 * 2.25);
    const FVirtualPoint Back = GetVirtualCursor(Script.Backend(), 640.0f);
    EXPECT_EQ(Back.X, 10);
    EXPECT_EQ(Back.Y, 20);
}

TEST(WindowMonitor, TheMonitorHoldingTheWindowCentreElseThePrimary)
{
    const std::vector<FMonitorInfo> Monitors = {
        {0, 0, 1920, 1080, 60},
        {1920, 0, std::nullopt, std::nullopt, 0},
        {1920, 0, 1280, 1024, 75},
    };
    const struct
    {
        FWindowRect Window;
        std::optional<size_t> Expected;
    } Cases[] = {
        {{100, 100, 800, 600}, 0},   {{1900, 100, 800, 600}, 2},  {{1519, 0, 801, 600}, 0},  {{1520, 0, 800, 600}, 2},
        {{5000, 5000, 100, 100}, 0}, {{-400, -300, 800, 600}, 0}, {{2000, 1024, 100, 0}, 0},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FindWindowMonitor(Case.Window, Monitors), Case.Expected) << Case.Window.X << "," << Case.Window.Y;
    }
    EXPECT_EQ(FindWindowMonitor({0, 0, 100, 100}, {}), std::nullopt);
}

TEST(WindowMonitor, FullScreenNeedsAMonitorWithAMode)
{
    FScriptedInput Script;
    Script.State().Monitors.clear();
    // With no monitor, or a monitor without a mode, going full screen places nothing. Asking for
    // windowed while already windowed also places nothing.
    SetFullscreen(Script.Backend(), true);
    Script.State().Monitors = {{0, 0, std::nullopt, std::nullopt, 0}};
    SetFullscreen(Script.Backend(), true);
    EXPECT_TRUE(Script.State().Placements.empty());
    SetFullscreen(Script.Backend(), false);
    EXPECT_TRUE(Script.State().Placements.empty()) << "already windowed";
}
} // namespace
