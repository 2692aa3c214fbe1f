// Screen effects, the colour offset, the capture and texture lifetimes,
// read back through the screen capture.

#include "Render/Sprites/SpriteAtlas.h"
#include "RenderWindow.h"
#include "Support/BitmapBuilders.h"

namespace
{
using namespace RenderTest;
using Fixture::Rgb555;
using Fixture::SolidBitmap;

class RendererEffect : public FRenderWindow
{
};

TEST_F(RendererEffect, ColourOffsetBrightensAndDarkensTheFinishedFrame)
{
    // Without this the capture is taken before the offset quads, as the Plain capture in the next
    // test shows, and every case would read plain grey.
    Renderer.SetCaptureAfterColorOffset(true);
    // 0x80 / 255 ≈ 0.502, which To5 turns into 16.
    const double Grey = 0x80 / 255.0;
    // The cases expect a positive n to move a channel towards white by n/255 of the gap and a
    // negative n to scale it by 1 − (|n| + 1)/255: green in the third case is 0.502 × (1 −
    // 129/255) = 0.248, so 63 >> 3 = 7.
    const struct
    {
        FColorOffset Offset;
        int Red, Green, Blue;
    } Cases[] = {
        {{255, 0, -255}, 31, To5(Grey), 0},
        {{-1, -1, -1}, To5(Grey * 253 / 255), To5(Grey * 253 / 255), To5(Grey * 253 / 255)},
        {{128, -128, 0}, To5(Grey + 128 / 255.0 * (1 - Grey)), To5(Grey * (1 - 129 / 255.0)), To5(Grey)},
        {{400, -254, -400}, 31, 0, 0},
    };
    for (const auto& Case : Cases)
    {
        Renderer.SetColorOffset(Case.Offset);
        const FPicture Picture = DrawAndCapture([&](FRenderer&) { FillScreen(0x808080); });
        // Each case has a different red offset, so it names the failing one.
        SCOPED_TRACE(Case.Offset[0]);
        EXPECT_RGB5_NEAR(Picture.At(320, 240), Case.Red, Case.Green, Case.Blue);
    }
    // Only the last offset is kept, with 400 and −400 clamped to ±255 and −254 unchanged.
    EXPECT_EQ(Renderer.GetColorOffset(), (FColorOffset{255, -254, -255}));
}

TEST_F(RendererEffect, ColourOffsetSpareTheBarsAndTheUsualCapture)
{
    Renderer.SetBaseColorOffset({255, 255, 255});
    // The usual capture is taken before the offset quads.
    const FPicture Plain = DrawAndCapture([&](FRenderer&) { FillScreen(0x000080, 480); }, 480);
    EXPECT_RGB5_NEAR(Plain.At(320, 240), 0, 0, 16);
    Renderer.SetCaptureAfterColorOffset(true);
    const FPicture Final = DrawAndCapture(
        [&](FRenderer& R)
        {
            // The fill shifts by 30 units, leaving an undrawn strip along the top and left of the
            // logical screen.
            R.SetDrawOffset(30, 30);
            FillScreen(0x000080, 480);
        },
        480);
    EXPECT_RGB5_NEAR(Final.At(320, 240), 31, 31, 31);
    // The draw offset does not move the offset quads.
    EXPECT_RGB5_NEAR(Final.At(81, 1), 31, 31, 31);
    EXPECT_RGB5_NEAR(Final.At(40, 240), 0, 0, 0);
    EXPECT_RGB5_NEAR(Final.At(600, 240), 0, 0, 0);

    Renderer.SetColorOffset({-10, 0, 0});
    // Setting the current offset leaves the base untouched; RestoreColorOffset copies the base
    // back.
    EXPECT_EQ(Renderer.GetBaseColorOffset(), (FColorOffset{255, 255, 255}));
    Renderer.RestoreColorOffset();
    EXPECT_EQ(Renderer.GetColorOffset(), (FColorOffset{255, 255, 255}));
}

TEST_F(RendererEffect, CaptureShrinksToTheRequestedThumbnail)
{
    // Columns alternate white and black; the left half carries a red band.
    const FSpriteSheet Stripes = Renderer.CreateSpriteSheet(std::vector<FBitmap>{SolidBitmap(1, 480, 0x7FFF)});
    const FPicture Thumb = DrawAndCaptureAt(
        [&](FRenderer& R)
        {
            for (int X = 0; X < 640; X += 2)
            {
                R.DrawSprite(Stripes, 0, float(X), 0);
            }
            // The red band covers logical (0, 0)-(320, 84), about 112 x 29 thumbnail pixels, hence
            // the checks at (10, 10) and (111, 28).
            R.DrawSprite(R.GetWhiteSheet(), 0, 0, 0, false, false, EDrawMode::Normal, 320, 84, 0xFFFFFFFF, 0xFF0000);
        },
        224, 168);
    for (uint32_t X = 0; X < 224; ++X)
    {
        // Each thumbnail column averages source columns Begin..End − 1, at least one: X = 0 takes
        // columns 0..1 (one white), 255 × 1 / 2 = 127 >> 3 = 15; X = 1 takes 2..4 (two white), 170
        // >> 3 = 21.
        const uint32_t Begin = 640 * X / 224, End = std::max(Begin + 1, 640 * (X + 1) / 224);
        uint32_t White = 0;
        for (uint32_t Column = Begin; Column < End; ++Column)
        {
            White += Column % 2 == 0;
        }
        const int Expected = int(255 * White / (End - Begin)) >> 3;
        // Row 100 maps to about logical y 286, below the red band, so only the stripes count; the
        // exact equality requires the truncated box average.
        const FRgb5 Got = Thumb.At(X, 100);
        EXPECT_EQ(Got.Red, Expected) << X;
        EXPECT_EQ(Got.Green, Expected) << X;
    }
    EXPECT_RGB5_NEAR(Thumb.At(10, 10), 31, 0, 0);
    EXPECT_RGB5_NEAR(Thumb.At(111, 28), 31, 0, 0);
}

TEST_F(RendererEffect, CaptureRequestLifecycle)
{
    EXPECT_FALSE(Renderer.TakeScreenCapture());
    // A request waits for a frame.
    Renderer.RequestScreenCapture(4, 3);
    // A request is filled only when a later frame ends.
    EXPECT_FALSE(Renderer.TakeScreenCapture());
    ASSERT_TRUE(Renderer.BeginFrame(640));
    FillScreen(0x00FF00);
    Renderer.EndFrame();
    const auto Picture = Renderer.TakeScreenCapture();
    ASSERT_TRUE(Picture);
    // A 4 x 3 request yields 12 values; the last, 31 << 5, is pure green in the layout Unpack
    // reads.
    ASSERT_EQ(Picture->size(), 12u);
    EXPECT_EQ((*Picture)[11], 31 << 5);
    // Taking consumes the capture, so a second take returns nothing.
    EXPECT_FALSE(Renderer.TakeScreenCapture());

    // A zero-width request still yields a capture, but an empty one.
    Renderer.RequestScreenCapture(0, 5);
    ASSERT_TRUE(Renderer.BeginFrame(640));
    Renderer.EndFrame();
    const auto Empty = Renderer.TakeScreenCapture();
    ASSERT_TRUE(Empty);
    EXPECT_TRUE(Empty->empty());
}

TEST_F(RendererEffect, BloomGlowsAroundBrightAdditiveParts)
{
    ASSERT_TRUE(Renderer.AreEffectsSupported());
    // The bright-pass weighs each sample by the frame's alpha, which only
    // additive drawing raises (normal drawing writes alpha 0): lights and
    // flashes glow, plain white scenery does not.
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            // Additive square over 300..339, normal square over 100..139, both on rows 220..259.
            R.DrawSprite(R.GetWhiteSheet(), 0, 300, 220, false, false, EDrawMode::Additive, 40, 40);
            R.DrawSprite(R.GetWhiteSheet(), 0, 100, 220, false, false, EDrawMode::Normal, 40, 40);
            R.ApplyBloom();
        });
    EXPECT_RGB5_NEAR(Picture.At(320, 240), 31, 31, 31);
    // Three pixels right of the additive square the glow is present, grey (red equals blue) and
    // under half brightness.
    const FRgb5 Near = Picture.At(342, 240);
    EXPECT_GT(Near.Red, 0);
    EXPECT_EQ(Near.Red, Near.Blue);
    EXPECT_LT(Near.Red, 16);
    EXPECT_GT(Picture.At(297, 240).Red, 0);
    // Beside the normal square there is no glow, while the square itself stays white.
    EXPECT_RGB5_NEAR(Picture.At(142, 240), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(120, 240), 31, 31, 31);
    EXPECT_RGB5_NEAR(Picture.At(500, 100), 0, 0, 0);
}

TEST_F(RendererEffect, DimmedBackgroundDarkensAndLaterSpritesStayOnTop)
{
    const FSpriteSheet Sprites =
        Renderer.CreateSpriteSheet(std::vector<FBitmap>{SolidBitmap(10, 10, Rgb555(0xFF0000))});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            FillScreen(0xFFFFFF);
            R.SetStencilMode(EStencilMode::Mark);
            R.DrawDimmedBackground();
            R.DrawSprite(Sprites, 0, 100, 100);
        });
    // Dimming the white fill gives 0x70, 0x70, 0x78, that is 14, 14, 15 in five bits; the red
    // sprite drawn afterwards keeps its full colour.
    EXPECT_RGB5_NEAR(Picture.At(320, 240), 0x70 >> 3, 0x70 >> 3, 0x78 >> 3);
    EXPECT_RGB5_NEAR(Picture.At(105, 105), 31, 0, 0);
}

TEST_F(RendererEffect, ChromaticAberrationSplitsTowardsTheEdges)
{
    // One white square near the top-left corner (20..59) and one near the middle (300..339,
    // 220..259).
    const auto DrawSquares = [](FRenderer& R)
    {
        R.DrawSprite(R.GetWhiteSheet(), 0, 20, 20, false, false, EDrawMode::Normal, 40, 40);
        R.DrawSprite(R.GetWhiteSheet(), 0, 300, 220, false, false, EDrawMode::Normal, 40, 40);
    };
    for (float Strength : {1.0f, 3.0f})
    {
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                DrawSquares(R);
                R.ApplyChromaticAberration(Strength);
            });
        SCOPED_TRACE(Strength);
        // Near the corner red moves outwards (left) and blue inwards (right).
        EXPECT_EQ(Picture.At(18, 40).Red, 31);
        EXPECT_EQ(Picture.At(18, 40).Blue, 0);
        EXPECT_EQ(Picture.At(61, 40).Red, 0);
        EXPECT_EQ(Picture.At(61, 40).Blue, 31);
        // The middle barely moves.
        EXPECT_RGB5_NEAR(Picture.At(300, 240), 31, 31, 31);
        EXPECT_RGB5_NEAR(Picture.At(299, 240), 0, 0, 0);
    }
    // Zero and negative strengths leave the corner square unsplit.
    for (float Strength : {0.0f, -1.0f})
    {
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                DrawSquares(R);
                R.ApplyChromaticAberration(Strength);
            });
        EXPECT_RGB5_NEAR(Picture.At(18, 40), 0, 0, 0);
        EXPECT_RGB5_NEAR(Picture.At(21, 40), 31, 31, 31);
    }
}

TEST_F(RendererEffect, EffectsOnAWideScreenUseTheViewport)
{
    // Effect targets follow the viewport; a second size re-makes them.
    for (float Width : {854.0f, 640.0f})
    {
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                FillScreen(0xFFFFFF, Width);
                R.ApplyBloom();
                R.ApplyChromaticAberration(0.5f);
                R.DrawDimmedBackground();
            },
            Width);
        // The fill is drawn normally, so bloom adds nothing, and the middle pixel shows only the
        // dimmed white.
        EXPECT_RGB5_NEAR(Picture.At(Picture.Width / 2, Picture.Height / 2), 0x70 >> 3, 0x70 >> 3, 0x78 >> 3);
    }
}

TEST_F(RendererEffect, SheetsLiveUntilReleased)
{
    FSpriteSheet Blank = Renderer.CreateBlankSheet(2, 2);
    const uint32_t Red = 0xFF0000FF;
    // Four 0xFF0000FF values fill the 2 x 2 sheet, which the draw at scale 10 shows as red over
    // 10..29.
    Renderer.UpdateSheetPixels(Blank, std::vector<uint32_t>(4, Red));
    Renderer.UpdateSheetPixels(Blank, std::vector<uint32_t>(3, 0xFFFFFFFF)); // wrong size: ignored
    FPicture Picture =
        DrawAndCapture([&](FRenderer& R) { R.DrawSprite(Blank, 0, 10, 10, false, false, EDrawMode::Normal, 10, 10); });
    EXPECT_RGB5_NEAR(Picture.At(15, 15), 31, 0, 0);

    // A released texture's slot is handed out again; drawing a released
    // sheet draws nothing.
    const uint32_t OldTexture = Blank.Texture;
    // Copy keeps the texture index after Blank is released, so drawing it shows that a released
    // texture draws nothing.
    FSpriteSheet Copy = Blank;
    Renderer.ReleaseSheet(Blank);
    EXPECT_EQ(Blank.Texture, NoTexture);
    Picture = DrawAndCapture([&](FRenderer& R) { R.DrawSprite(Copy, 0, 10, 10); });
    EXPECT_RGB5_NEAR(Picture.At(11, 11), 0, 0, 0);
    // The next texture created takes the released index.
    const FSpriteSheet Radial = Renderer.CreateRadialSheet([](float) { return 1.0f; });
    EXPECT_EQ(Radial.Texture, OldTexture);

    const uint32_t Live = Renderer.LiveTextureCount();
    // ReleaseTextures drops every live texture, Radial's included, so drawing Radial below leaves
    // no mark.
    Renderer.ReleaseTextures();
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
    EXPECT_GT(Live, 0u);
    Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            R.DrawSprite(Radial, 0, 0, 0);
            // Width 320 fills only the left half of the 640-unit screen, hence blue at x 100 and
            // black at x 400.
            FillScreen(0x0000FF, 320);
        });
    EXPECT_RGB5_NEAR(Picture.At(100, 100), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(400, 100), 0, 0, 0);
    const FSpriteSheet Empty = Renderer.CreateSpriteSheet({});
    EXPECT_EQ(Empty.Texture, NoTexture);
}

TEST_F(RendererEffect, RingSheetDrawsItsFrames)
{
    // Frames 32 and 0 are drawn 300 units apart, so (108, 14) and (408, 14) are the same spot in
    // each.
    const auto Frames = MakeRingFrames(27, 29.5f);
    const FSpriteSheet Rings = Renderer.CreateFrameSheet(RingFrameWidth, RingFrameHeight, Frames);
    ASSERT_EQ(Rings.Frames.size(), 33u);
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            R.DrawSprite(Rings, 32, 0, 0, false, false, EDrawMode::Soft);
            R.DrawSprite(Rings, 0, 300, 0, false, false, EDrawMode::Soft);
        });
    // The top of the full ring is lit; the empty ring only shows a faint band.
    EXPECT_GT(Picture.At(108, 14).Red, 20);
    EXPECT_LT(Picture.At(408, 14).Red, 4);
}

TEST(RendererTextureLimit, The1025thTextureEndsTheProgram)
{
    // The threadsafe style runs the child in a freshly started process, so the glfw and Vulkan
    // state it builds is its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto FillToLimit = []
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        if (!glfwInit())
        {
            // Exit codes 3 and 4 mark setup failures, distinct from the 1 the test expects.
            std::exit(3);
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        GLFWwindow* Window = glfwCreateWindow(64, 48, "Talox test", nullptr, nullptr);
        FRenderer Renderer;
        Renderer.Init(Window);
        const uint32_t Pixel = 0xFFFFFFFF;
        for (uint32_t Index = 0; Index < TextureLimit; ++Index)
        {
            Renderer.CreateTexture(1, 1, std::span(&Pixel, 1));
        }
        // Releasing one makes room again.
        Renderer.ReleaseTexture(17);
        if (Renderer.CreateTexture(1, 1, std::span(&Pixel, 1)) != 17)
        {
            std::exit(4);
        }
        // All slots are full again, so this create must end the program with code 1 and the limit
        // message; reaching exit(0) fails the test.
        Renderer.CreateTexture(1, 1, std::span(&Pixel, 1));
        std::exit(0);
    };
    // The parentheses are escaped because the message is matched as a regular expression.
    EXPECT_EXIT(FillToLimit(), ::testing::ExitedWithCode(1), "Texture limit \\(1024\\) reached\n");
}
} // namespace
