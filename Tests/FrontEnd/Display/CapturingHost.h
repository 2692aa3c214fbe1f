#pragma once

// A menu host for a screen or page drawn in a real window: it asks the
// renderer for a capture of the second frame and gives the screen an input
// in the third, which ends a text screen and backs out of a menu page.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "Render/ReferencePicture.h"
#include "Render/RenderWindow.h"

#include <functional>

namespace RenderTest
{
inline constexpr uint32_t ThumbWidth = 160;
inline constexpr uint32_t ThumbHeight = 120;

// Runs the screen with such a host; the clock of frame n reads n times
// FrameMs. The second frame's picture at thumbnail size, 8-bit RGB; empty
// when none was captured.
inline std::vector<uint8_t> CaptureSecondFrame(FRenderer& Renderer,
                                               const std::function<void(const FMenuHost&)>& RunScreen,
                                               int64_t FrameMs = 16)
{
    int32_t Frame = 0;
    FMenuHost Host;
    Host.Pump = [&]
    {
        glfwPollEvents();
        if (++Frame == 2)
        {
            Renderer.RequestScreenCapture(ThumbWidth, ThumbHeight);
        }
    };
    Host.Read = [&]
    {
        FMenuFrameInput Input;
        Input.NowMs = Frame * FrameMs;
        Input.bAnyNewInput = Frame >= 3;
        Input.Keys.bEscape = Frame >= 3;
        // Away from every row and picture.
        Input.CursorX = 630;
        Input.CursorY = 10;
        return Input;
    };
    Host.SetCursor = [](int32_t, int32_t) {};
    RunScreen(Host);
    EXPECT_EQ(Frame, 3) << "the screen ran other frames than three";
    std::optional<std::vector<uint16_t>> Pixels = Renderer.TakeScreenCapture();
    if (!Pixels || Pixels->size() != size_t(ThumbWidth) * ThumbHeight)
    {
        return {};
    }
    return ToRgb8(FPicture{ThumbWidth, ThumbHeight, std::move(*Pixels)});
}

// Up to one channel in two hundred may differ from the reference
// Tests/FrontEnd/Display/Reference/Name.png.
inline void ExpectDisplayReference(const char* Name, const std::vector<uint8_t>& Rgb)
{
    ASSERT_FALSE(Rgb.empty()) << Name << ": nothing captured";
    ExpectMatchesReference("Tests/FrontEnd/Display/Reference", Name, Rgb, ThumbWidth, ThumbHeight, 0.005);
}
} // namespace RenderTest
