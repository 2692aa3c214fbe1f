// Device, swapchain and frames on a real window (Xvfb + lavapipe).

#include "RenderWindow.h"

namespace
{
using namespace RenderTest;

using RendererFrame = FRenderWindow;

TEST_F(RendererFrame, OpensAndPresentsFrames)
{
    EXPECT_EQ(Renderer.GetSwapchainWidth(), 640u);
    EXPECT_EQ(Renderer.GetSwapchainHeight(), 480u);
    EXPECT_TRUE(Renderer.HasStencil());
    EXPECT_EQ(Renderer.GetSwapchainCreations(), 1u);
    // More frames than slots and images, so every slot and fence is reused.
    for (int Frame = 0; Frame < 6; ++Frame)
    {
        ASSERT_TRUE(Renderer.BeginFrame(640));
        FillScreen(0x204060);
        const EFrameResult Result = Renderer.EndFrame();
        EXPECT_TRUE(Result == EFrameResult::Presented || Result == EFrameResult::Suboptimal)
            << static_cast<int>(Result);
    }
    EXPECT_EQ(Renderer.GetSwapchainCreations(), 1u);
    // Ending a frame that was never begun changes nothing.
    EXPECT_EQ(Renderer.EndFrame(), EFrameResult::NotStarted);
}

TEST_F(RendererFrame, ResizeRecreatesTheSwapchainOnce)
{
    ASSERT_TRUE(Renderer.BeginFrame(640));
    Renderer.EndFrame();
    glfwSetWindowSize(Window, 800, 600);
    ASSERT_TRUE(WaitForFramebuffer(800, 600));
    const uint32_t Before = Renderer.GetSwapchainCreations();
    const FPicture Picture = DrawAndCapture([&](FRenderer&) { FillScreen(0xFFFFFF); });
    EXPECT_EQ(Renderer.GetSwapchainCreations(), Before + 1);
    EXPECT_EQ(Renderer.GetSwapchainWidth(), 800u);
    EXPECT_EQ(Renderer.GetSwapchainHeight(), 600u);
    // 640 x 480 scaled by 1.25 fills the window.
    ASSERT_EQ(Picture.Width, 800u);
    EXPECT_RGB5_NEAR(Picture.At(0, 0), 31, 31, 31);
    EXPECT_RGB5_NEAR(Picture.At(799, 599), 31, 31, 31);
    for (int Frame = 0; Frame < 3; ++Frame)
    {
        ASSERT_TRUE(Renderer.BeginFrame(640));
        Renderer.EndFrame();
    }
    EXPECT_EQ(Renderer.GetSwapchainCreations(), Before + 1);
}

TEST_F(RendererFrame, WindowWithoutAreaSkipsFramesUntilRestored)
{
    ASSERT_TRUE(Renderer.BeginFrame(640));
    Renderer.EndFrame();
    Renderer.SetFramebufferSizeOverride(std::pair{0, 0});
    const uint32_t Before = Renderer.GetSwapchainCreations();
    for (int Frame = 0; Frame < 3; ++Frame)
    {
        EXPECT_FALSE(Renderer.BeginFrame(640));
    }
    EXPECT_EQ(Renderer.GetSwapchainCreations(), Before);
    // Drawing outside a frame is ignored.
    Renderer.DrawSprite(Renderer.GetWhiteSheet(), 0, 0, 0);
    Renderer.SetFramebufferSizeOverride(std::nullopt);
    const FPicture Picture = DrawAndCapture([&](FRenderer&) { FillScreen(0x00FF00); });
    EXPECT_EQ(Renderer.GetSwapchainCreations(), Before + 1);
    EXPECT_RGB5_NEAR(Picture.At(320, 240), 0, 31, 0);
}

TEST_F(RendererFrame, NarrowLogicalScreenShowsBlackBars)
{
    // A logical screen 480 wide in a 640-wide window: s = 1, bars of 80
    // pixels at both sides, inside the 640-unit capture region.
    const FPicture Picture = DrawAndCapture([&](FRenderer&) { FillScreen(0xFFFFFF, 480); }, 480);
    ASSERT_EQ(Picture.Width, 640u);
    for (uint32_t Y : {0u, 240u, 479u})
    {
        EXPECT_RGB5_NEAR(Picture.At(79, Y), 0, 0, 0);
        EXPECT_RGB5_NEAR(Picture.At(80, Y), 31, 31, 31);
        EXPECT_RGB5_NEAR(Picture.At(559, Y), 31, 31, 31);
        EXPECT_RGB5_NEAR(Picture.At(560, Y), 0, 0, 0);
    }
}

TEST_F(RendererFrame, WideLogicalScreenScalesDown)
{
    // 1280 units in 640 pixels: s = 0.5, the view is 640 x 240 at y = 120;
    // the capture keeps the middle 640 units, 320 x 240 pixels at (160, 120).
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            FillScreen(0x0000FF, 1280);
            R.DrawSprite(R.GetWhiteSheet(), 0, 320, 0, false, false, EDrawMode::Normal, 320, 480, 0xFFFFFFFF, 0xFF0000);
        },
        1280);
    ASSERT_EQ(Picture.Width, 320u);
    ASSERT_EQ(Picture.Height, 240u);
    EXPECT_RGB5_NEAR(Picture.At(0, 120), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(159, 120), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(160, 120), 0, 0, 31);
}
} // namespace
