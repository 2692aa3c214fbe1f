#pragma once

// A real window with a renderer on it, the Khronos validation layer on, and
// helpers that draw one frame and read it back through the screen capture.

#include "Render/Renderer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace RenderTest
{
inline constexpr int WindowWidth = 640;
inline constexpr int WindowHeight = 480;

// An RGB555 pixel as three 5-bit channels.
struct FRgb5
{
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};

inline FRgb5 Unpack(uint16_t Value)
{
    return {(Value >> 10) & 31, (Value >> 5) & 31, Value & 31};
}

// A channel value 0..1 as the capture stores it.
inline int To5(double Channel)
{
    const int Byte = static_cast<int>(std::lround(std::clamp(Channel, 0.0, 1.0) * 255.0));
    return Byte >> 3;
}

// Frames are drawn into a whole capture of the window's middle 640 x 480
// logical units, one value a pixel.
struct FPicture
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint16_t> Pixels;

    FRgb5 At(uint32_t X, uint32_t Y) const { return Unpack(Pixels.at(size_t(Y) * Width + X)); }
};

class FRenderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests pin lavapipe unless the caller chose a driver.
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        ASSERT_EQ(glfwInit(), GLFW_TRUE) << "no display: run the renderer tests under xvfb-run";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        Window = glfwCreateWindow(WindowWidth, WindowHeight, "Talox test", nullptr, nullptr);
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(Renderer.Init(Window, &ValidationErrors));
    }

    void TearDown() override
    {
        if (Window)
        {
            Renderer.Shutdown();
            glfwDestroyWindow(Window);
        }
        glfwTerminate();
        for (const std::string& Message : ValidationErrors)
        {
            ADD_FAILURE() << "validation: " << Message;
        }
    }

    // Draws one frame and returns the capture at the capture region's own
    // size (one value a pixel).
    FPicture DrawAndCapture(const std::function<void(FRenderer&)>& Draw, float LogicalWidth = 640)
    {
        int FramebufferWidth = 0, FramebufferHeight = 0;
        glfwGetFramebufferSize(Window, &FramebufferWidth, &FramebufferHeight);
        const uint32_t Width = uint32_t(FramebufferWidth), Height = uint32_t(FramebufferHeight);
        const float Scale = std::min(float(Height) / 480.0f, float(Width) / LogicalWidth);
        FPicture Picture;
        Picture.Width = std::min<uint32_t>(Width, uint32_t(Scale * 640));
        Picture.Height = uint32_t(Scale * 480);
        return DrawAndCaptureAt(Draw, Picture.Width, Picture.Height, LogicalWidth);
    }

    FPicture DrawAndCaptureAt(const std::function<void(FRenderer&)>& Draw, uint32_t Width, uint32_t Height,
                              float LogicalWidth = 640)
    {
        Renderer.RequestScreenCapture(Width, Height);
        EXPECT_TRUE(Renderer.BeginFrame(LogicalWidth));
        Draw(Renderer);
        Renderer.EndFrame();
        FPicture Picture;
        Picture.Width = Width;
        Picture.Height = Height;
        if (auto Pixels = Renderer.TakeScreenCapture())
        {
            Picture.Pixels = std::move(*Pixels);
        }
        EXPECT_EQ(Picture.Pixels.size(), size_t(Width) * Height);
        Picture.Pixels.resize(size_t(Width) * Height);
        return Picture;
    }

    // The X server applies a resize asynchronously.
    bool WaitForFramebuffer(int Width, int Height)
    {
        for (int Attempt = 0; Attempt < 200; ++Attempt)
        {
            glfwPollEvents();
            int W = 0, H = 0;
            glfwGetFramebufferSize(Window, &W, &H);
            if (W == Width && H == Height)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The whole logical screen in one colour.
    void FillScreen(uint32_t Rgb, float LogicalWidth = 640)
    {
        Renderer.DrawSprite(Renderer.GetWhiteSheet(), 0, 0, 0, false, false, EDrawMode::Normal, LogicalWidth, 480,
                            0xFFFFFFFF, Rgb);
    }

    GLFWwindow* Window = nullptr;
    FRenderer Renderer;
    std::vector<std::string> ValidationErrors;
};
} // namespace RenderTest

#define EXPECT_RGB5_NEAR(Pixel, R, G, B)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        const ::RenderTest::FRgb5 Got = (Pixel);                                                                       \
        EXPECT_NEAR(Got.Red, (R), 1);                                                                                  \
        EXPECT_NEAR(Got.Green, (G), 1);                                                                                \
        EXPECT_NEAR(Got.Blue, (B), 1);                                                                                 \
    } while (false)
