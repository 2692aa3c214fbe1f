// The renderer's pure arithmetic, without a window.

#include "Render/CaptureFilter.h"
#include "Render/DeviceChoice.h"
#include "Render/DrawCommand.h"
#include "Render/Letterbox.h"
#include "Render/Sprites/SpriteAtlas.h"
#include "Render/Sprites/SpriteGeometry.h"
#include "Render/Sprites/SpritePushConstants.h"

#include "Support/BitmapBuilders.h"

#include <vulkan/vulkan.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The expected values imply a logical screen 480 units high. For 1920 x 1080, the scale is 1080 /
// 480 = 2.25, so the picture is 640 x 2.25 = 1440 wide and centred at (1920 - 1440) / 2 = 240. An
// 800 x 600 window has exactly the 4:3 shape, so it is filled with no bars.
TEST(Letterbox, FitsTheLogicalScreenAndCentresIt)
{
    const FLetterbox Wide = ComputeLetterbox(1920, 1080, 640);
    EXPECT_FLOAT_EQ(Wide.Scale, 2.25f);
    EXPECT_FLOAT_EQ(Wide.X, 240);
    EXPECT_FLOAT_EQ(Wide.Y, 0);
    EXPECT_FLOAT_EQ(Wide.Width, 1440);
    EXPECT_FLOAT_EQ(Wide.Height, 1080);

    const FLetterbox Whole = ComputeLetterbox(800, 600, 640);
    EXPECT_FLOAT_EQ(Whole.X, 0);
    EXPECT_FLOAT_EQ(Whole.Y, 0);
    EXPECT_FLOAT_EQ(Whole.Width, 800);
    EXPECT_FLOAT_EQ(Whole.Height, 600);

    // A logical screen wider than the window's shape gets bars above and below.
    const FLetterbox Tall = ComputeLetterbox(640, 480, 854);
    EXPECT_FLOAT_EQ(Tall.X, 0);
    // For a 640 x 480 window and an 854-wide logical screen, the scale is 640 / 854. The picture
    // is about 359.7 high, so each bar is about 60.1.
    EXPECT_NEAR(Tall.Y, (480 - 480 * 640.0 / 854) / 2, 1e-3);
}

TEST(Letterbox, CaptureRegionIsTheMiddle640Units)
{
    // 854 x 2.25 would exceed 1920, so the scale drops to 1920 / 854, about 2.248. The middle 640
    // units become 1438.9 pixels, truncated to 1438, starting at about 240.5, truncated to 240.
    // The 480 units become 1079.2 pixels, truncated to 1079.
    const FPixelRect Region = ComputeCaptureRegion(1920, 1080, 854);
    EXPECT_EQ(Region.X, 240u);
    EXPECT_EQ(Region.Y, 0u);
    EXPECT_EQ(Region.Width, 1438u);
    EXPECT_EQ(Region.Height, 1079u);

    // The effect viewport covers the whole 854-unit logical width rather than the middle 640, so
    // it spans the full window width. It keeps the same truncated height as the capture region.
    const FPixelRect View = ComputeEffectViewport(1920, 1080, 854);
    EXPECT_GE(View.Width, 1919u); // s x 854 is 1920 up to rounding
    EXPECT_LE(View.Width, 1920u);
    EXPECT_EQ(View.Height, 1079u);
    EXPECT_EQ(View.X, 0u);
}

TEST(DeviceChoice, PicksVulkan13DiscreteFirstAmongEquals)
{
    struct FCase
    {
        const char* Name;
        std::vector<FDeviceCandidate> Candidates;
        std::optional<size_t> Expected;
    };
    const uint32_t V12 = VK_API_VERSION_1_2, V13 = VK_API_VERSION_1_3;
    // Each candidate lists its API version, whether it is discrete, and an optional present queue.
    // The cases show that a device needs 1.3 and a present queue before anything else counts.
    // Among those, a discrete device wins, and ties go to the earlier index. So a 1.2 discrete
    // device loses to a 1.3 integrated one.
    const FCase Cases[] = {
        {"only a 1.2 discrete GPU", {{V12, true, 0}}, std::nullopt},
        {"integrated then discrete", {{V13, false, 0}, {V13, true, 0}}, 1},
        {"discrete then integrated", {{V13, true, 0}, {V13, false, 0}}, 0},
        {"two discrete", {{V13, true, 0}, {V13, true, 1}}, 0},
        {"1.2 discrete beside 1.3 integrated", {{V12, true, 0}, {V13, false, 0}}, 1},
        {"no present queue", {{V13, true, std::nullopt}, {V13, false, 2}}, 1},
        {"nothing", {}, std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ChooseDevice(Case.Candidates), Case.Expected) << Case.Name;
    }
}

// Builds a row-major BGRA byte buffer, four bytes per pixel. The callback gives each pixel's
// colour as 0xRRGGBB, and alpha is always 255.
std::vector<uint8_t> BgraPixels(uint32_t Width, uint32_t Height, const std::function<uint32_t(uint32_t, uint32_t)>& Rgb)
{
    std::vector<uint8_t> Bytes;
    for (uint32_t Y = 0; Y < Height; ++Y)
    {
        for (uint32_t X = 0; X < Width; ++X)
        {
            const uint32_t Colour = Rgb(X, Y);
            // The low byte of the colour (blue) is stored first, so red lands in byte 2 of each
            // pixel.
            Bytes.insert(Bytes.end(), {uint8_t(Colour), uint8_t(Colour >> 8), uint8_t(Colour >> 16), 255});
        }
    }
    return Bytes;
}

TEST(CaptureFilter, AveragesBoxesAndPacksRgb555)
{
    // Columns alternate white and black: a 2:1 shrink averages to 127.
    const auto Bytes = BgraPixels(4, 2, [](uint32_t X, uint32_t) { return X % 2 ? 0 : 0xFFFFFF; });
    // A 4 x 2 source shrunk to 2 x 1 gives 2 x 2 boxes. Each box holds two 255 pixels and two 0
    // pixels, which average to 127. Then 127 >> 3 = 15 in each 5-bit field.
    const auto Out = ShrinkToRgb555(Bytes, 4, 2, 2, 1, 2);
    ASSERT_EQ(Out.size(), 2u);
    EXPECT_EQ(Out[0], (15 << 10) | (15 << 5) | 15);

    // Red in byte 2 of a BGRA pixel, byte 0 otherwise.
    const auto Red = BgraPixels(1, 1, [](uint32_t, uint32_t) { return 0xFF0000; });
    EXPECT_EQ(ShrinkToRgb555(Red, 1, 1, 1, 1, 2).at(0), 31 << 10);
    // The last argument chooses which byte is red. With 0, the red comes from byte 0, which is
    // zero here. The 255 in byte 2 then shows up in the low, blue field as 31.
    EXPECT_EQ(ShrinkToRgb555(Red, 1, 1, 1, 1, 0).at(0), 31);
}

TEST(CaptureFilter, ThumbnailBoxesAreSixOrSevenPixels)
{
    // 1438 x 1079 into 224 x 168: every box is 6 or 7 wide and 6 or 7 high;
    // a picture whose value counts the box sizes shows it.
    const uint32_t Width = 1438, Height = 1079;
    for (uint32_t Out = 0; Out < 224; ++Out)
    {
        // Box edges are found by integer division, and the max keeps every box at least one pixel
        // wide. For example, box 2 runs from 1438 x 2 / 224 = 12 to 4314 / 224 = 19, which is 7
        // pixels. Box 1 runs from 6 to 12, which is 6 pixels.
        const uint32_t Begin = Width * Out / 224, End = std::max(Begin + 1, Width * (Out + 1) / 224);
        EXPECT_TRUE(End - Begin == 6 || End - Begin == 7) << Out;
    }
    for (uint32_t Out = 0; Out < 168; ++Out)
    {
        const uint32_t Begin = Height * Out / 168, End = std::max(Begin + 1, Height * (Out + 1) / 168);
        EXPECT_TRUE(End - Begin == 6 || End - Begin == 7) << Out;
    }
    // Left half red, right half blue survive the shrink at their own sides.
    const auto Bytes = BgraPixels(Width, Height, [](uint32_t X, uint32_t) { return X < 719 ? 0xFF0000 : 0x0000FF; });
    const auto Thumb = ShrinkToRgb555(Bytes, Width, Height, 224, 168, 2);
    ASSERT_EQ(Thumb.size(), 224u * 168u);
    EXPECT_EQ(Thumb[0], 31 << 10);
    EXPECT_EQ(Thumb[223], 31);
}

TEST(CaptureFilter, ZeroSizeOrShortSourceGivesEmpty)
{
    const std::vector<uint8_t> Bytes(16, 255);
    EXPECT_TRUE(ShrinkToRgb555(Bytes, 2, 2, 0, 5, 2).empty());
    EXPECT_TRUE(ShrinkToRgb555(Bytes, 2, 2, 5, 0, 2).empty());
    // A 4 x 4 source needs 64 bytes but only 16 are given, so the result is empty rather than an
    // over-read.
    EXPECT_TRUE(ShrinkToRgb555(Bytes, 4, 4, 2, 2, 2).empty());
    // Growing repeats source pixels.
    EXPECT_EQ(ShrinkToRgb555(Bytes, 2, 2, 5, 3, 2).size(), 15u);
}

// The pivot of -10, -10 puts the placement point 10 units inside the frame's left and top edges.
FSpriteFrame TwentyByTen()
{
    FSpriteFrame Frame;
    Frame.U0 = 0.1f;
    Frame.V0 = 0.2f;
    Frame.U1 = 0.5f;
    Frame.V1 = 0.6f;
    Frame.Width = 20;
    Frame.Height = 10;
    Frame.PivotX = -10;
    Frame.PivotY = -10;
    return Frame;
}

TEST(SpriteGeometry, PivotMirrorAndScale)
{
    struct FCase
    {
        const char* Name;
        FSpritePlacement Placement;
        float Left, Top, Width, Height;
    };
    // Placement fields are X, Y, flip X, flip Y, scale X and scale Y. Without flipping, left is
    // 100 + (-10) = 90. Flipping X mirrors the pivot across the width: 100 + 10 - 20 = 90. This is
    // the same here because the pivot sits at half the width. Flipping Y gives 50 + 10 - 10 = 50.
    // Scale 2 doubles the pivot and size, giving 100 - 20 = 80.
    const FCase Cases[] = {
        {"plain", {100, 50}, 90, 40, 20, 10},
        {"mirrored x", {100, 50, true}, 90, 40, 20, 10},
        {"mirrored y", {100, 50, false, true}, 90, 50, 20, 10},
        {"scale 2", {100, 50, false, false, 2, 2}, 80, 30, 40, 20},
    };
    for (const FCase& Case : Cases)
    {
        const auto Quad = PlaceSprite(TwentyByTen(), Case.Placement, 0, 0, 640);
        ASSERT_TRUE(Quad) << Case.Name;
        EXPECT_FLOAT_EQ(Quad->Left, Case.Left) << Case.Name;
        EXPECT_FLOAT_EQ(Quad->Top, Case.Top) << Case.Name;
        EXPECT_FLOAT_EQ(Quad->Width, Case.Width) << Case.Name;
        EXPECT_FLOAT_EQ(Quad->Height, Case.Height) << Case.Name;
    }
    const auto Mirrored = PlaceSprite(TwentyByTen(), {100, 50, true}, 0, 0, 640);
    // Mirroring swaps the U ends, so the left vertex samples U1 and the right one samples U0.
    EXPECT_FLOAT_EQ(Mirrored->Uv[0], 0.5f);
    EXPECT_FLOAT_EQ(Mirrored->Uv[2], 0.1f);
}

TEST(SpriteGeometry, ShownWidthCutsTheLeftPart)
{
    FSpritePlacement Placement{100, 50};
    Placement.ShownWidth = 5;
    Placement.ScaleX = 2;
    const auto Quad = PlaceSprite(TwentyByTen(), Placement, 0, 0, 640);
    ASSERT_TRUE(Quad);
    // Five of the 20 units are shown, doubled to 10. The U range ends at 0.1 + 5/20 x 0.4 = 0.2.
    EXPECT_FLOAT_EQ(Quad->Width, 10);
    EXPECT_FLOAT_EQ(Quad->Uv[2], 0.2f);
    Placement.bFlipX = true;
    const auto Mirrored = PlaceSprite(TwentyByTen(), Placement, 0, 0, 640);
    // When flipped, the shown part keeps the right edge of the full mirrored box: 100 + 10 x 2 -
    // 40 + 40 = 120. Its U range is reversed, running from 0.2 to 0.1.
    EXPECT_FLOAT_EQ(Mirrored->Left + Mirrored->Width, 100 + 20);
    EXPECT_FLOAT_EQ(Mirrored->Uv[0], 0.2f);
    EXPECT_FLOAT_EQ(Mirrored->Uv[2], 0.1f);
    Placement.ShownWidth = 0;
    // A zero shown width yields no quad at all.
    EXPECT_FALSE(PlaceSprite(TwentyByTen(), Placement, 0, 0, 640));
}

TEST(SpriteGeometry, CullsAgainstTheLogicalScreen)
{
    FSpriteFrame Frame = TwentyByTen();
    Frame.PivotX = Frame.PivotY = 0;
    // The screen runs from 0 to 640 by 0 to 480, with edges exclusive. A box starting at 640, or
    // ending exactly at 0 (at -20 with width 20), is culled. At 639.99 it still overlaps the
    // screen.
    EXPECT_FALSE(PlaceSprite(Frame, {640, 100}, 0, 0, 640));
    EXPECT_TRUE(PlaceSprite(Frame, {639.99f, 100}, 0, 0, 640));
    EXPECT_FALSE(PlaceSprite(Frame, {-20, 100}, 0, 0, 640));
    EXPECT_FALSE(PlaceSprite(Frame, {100, 480}, 0, 0, 640));
    EXPECT_FALSE(PlaceSprite(Frame, {100, -10}, 0, 0, 640));
    // The draw offset moves the sprite on screen.
    EXPECT_FALSE(PlaceSprite(Frame, {630, 100}, 10, 0, 640));

    // Off screen as a box, but turned about a centre inside the screen its
    // corners reach in.
    FSpritePlacement Turned{-30, 100};
    Turned.Rotation = 45;
    Turned.CentreX = 5;
    Turned.CentreY = 105;
    EXPECT_TRUE(PlaceSprite(Frame, Turned, 0, 0, 640));
    Turned.CentreX = -100;
    // With the turning centre far to the left, the turned corners stay off screen and the sprite
    // is culled.
    EXPECT_FALSE(PlaceSprite(Frame, Turned, 0, 0, 640));
}

TEST(SpritePushConstants, ColoursRotationAndOutline)
{
    FSpriteQuad Quad;
    Quad.CentreX = 7;
    Quad.CentreY = 9;
    FSpriteLook Look;
    Look.Diffuse = 0xFF8000;
    Look.Specular = 0x000080;
    Look.Alpha = 0.5f;
    Look.Rotation = 90;
    Look.OutlineWidth = 512;
    Look.OutlineHeight = 4;
    // Colours are 0xRRGGBB scaled to 0 to 1: 0x80 becomes 128/255. Diffuse alpha comes from the
    // look, while specular alpha is 1. A 90-degree rotation gives cosine 0 and sine 1, followed by
    // the quad's centre X. The screen height is 480 whatever the width. The outline texel is the
    // reciprocal of each outline size.
    const FSpritePushConstants Push = MakeSpritePushConstants(Quad, Look, 854);
    EXPECT_FLOAT_EQ(Push.Diffuse[0], 1);
    EXPECT_FLOAT_EQ(Push.Diffuse[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(Push.Diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(Push.Specular[2], 128.0f / 255);
    EXPECT_FLOAT_EQ(Push.Specular[3], 1);
    EXPECT_NEAR(Push.Rotation[0], 0, 1e-6);
    EXPECT_FLOAT_EQ(Push.Rotation[1], 1);
    EXPECT_FLOAT_EQ(Push.Rotation[2], 7);
    EXPECT_FLOAT_EQ(Push.ScreenSize[0], 854);
    EXPECT_FLOAT_EQ(Push.ScreenSize[1], 480);
    EXPECT_FLOAT_EQ(Push.OutlineTexel[0], 1.0f / 512);
    EXPECT_FLOAT_EQ(Push.OutlineTexel[1], 0.25f);

    // With a default look, the rotation is the identity and carries a centre of 0, even though the
    // quad's centre X is 7. An outline size of 0 gives a texel of 0, not a division by zero.
    const FSpritePushConstants Plain = MakeSpritePushConstants(Quad, FSpriteLook{}, 640);
    EXPECT_FLOAT_EQ(Plain.Rotation[0], 1);
    EXPECT_FLOAT_EQ(Plain.Rotation[2], 0);
    EXPECT_FLOAT_EQ(Plain.OutlineTexel[0], 0);
}

// The layout the tests on the software driver see.
FAtlas PackOnSoftwareDriver(std::span<const FBitmap> Bitmaps)
{
    // .value() throws if packing fails. That can only happen here if the bitmaps cannot fit within
    // 16384.
    return PackSpriteAtlas(Bitmaps, 16384).value();
}

TEST(SpriteAtlas, OneWideBitmapSetsTheWidth)
{
    const FBitmap Wide = Fixture::SolidBitmap(600, 10, 0x7FFF);
    const FAtlas Atlas = PackOnSoftwareDriver(std::span(&Wide, 1));
    ASSERT_EQ(Atlas.Pages.size(), 1u);
    // Each bitmap gets a one-pixel border on every side. So a 600-wide bitmap makes the page 602
    // wide, wider than the 512 the smaller cases get, and the UVs are inset by one pixel.
    EXPECT_EQ(Atlas.Pages[0].Width, 602u);
    EXPECT_EQ(Atlas.Pages[0].Height, 12u);
    ASSERT_EQ(Atlas.Frames.size(), 1u);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].U0, 1.0f / 602);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].V0, 1.0f / 12);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].U1, 601.0f / 602);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].V1, 11.0f / 12);
}

TEST(SpriteAtlas, ShelvesBreakWhenTheRowIsFull)
{
    const std::vector<FBitmap> Bitmaps = {Fixture::SolidBitmap(300, 10, 1), Fixture::SolidBitmap(210, 10, 2),
                                          Fixture::SolidBitmap(100, 4, 3)};
    const FAtlas Atlas = PackOnSoftwareDriver(Bitmaps);
    const FAtlasPage& Page = Atlas.Pages.at(0);
    EXPECT_EQ(Page.Width, 512u);
    // 300 + 2 + 210 + 2 = 514 > 512: the second bitmap opens a shelf at 12;
    // the third fits beside it.
    EXPECT_FLOAT_EQ(Atlas.Frames[1].V0, 13.0f / Page.Height);
    EXPECT_FLOAT_EQ(Atlas.Frames[1].U0, 1.0f / 512);
    // The second cell spans 210 + 2 = 212 columns, so the third cell starts at 212 and its first
    // pixel is at 213. The 4-high third bitmap shares the second 12-row shelf, making the page 24
    // rows high.
    EXPECT_FLOAT_EQ(Atlas.Frames[2].U0, 213.0f / 512);
    EXPECT_EQ(Page.Height, 24u);
}

TEST(SpriteAtlas, BorderRepeatsEdgesAndKeyIsTransparent)
{
    const uint16_t Red = 0x7C00, Key = 0x1234;
    const FBitmap Bitmap = Fixture::BitmapFromRows({"rk", "rr"}, "rk", {Red, Key}, Key);
    const FAtlas Atlas = PackOnSoftwareDriver(std::span(&Bitmap, 1));
    const FAtlasPage& Page = Atlas.Pages.at(0);
    ASSERT_EQ(Page.Width, 512u);
    ASSERT_EQ(Page.Height, 4u);
    const uint32_t Opaque = PackRgba(255, 0, 0, 255);
    auto At = [&](uint32_t X, uint32_t Y) { return Page.Pixels[Y * Page.Width + X]; };
    // The 2 x 2 bitmap plus its border makes a 4 x 4 cell. Bitmap pixel (x, y) sits at page (x +
    // 1, y + 1).
    EXPECT_EQ(At(0, 0), Opaque); // corner repeats the top-left pixel
    EXPECT_EQ(At(1, 1), Opaque);
    EXPECT_EQ(At(2, 1), 0u); // the key pixel
    EXPECT_EQ(At(3, 0), 0u); // and its repeated border
    EXPECT_EQ(At(3, 1), 0u);
    EXPECT_EQ(At(3, 3), Opaque);
    EXPECT_EQ(At(4, 0), 0u); // outside the cell
}

TEST(SpriteAtlas, PixelConversionWidensFiveBits)
{
    EXPECT_EQ(ConvertRgb555(0x7FFF, 0xFFFF), PackRgba(255, 255, 255, 255));
    EXPECT_EQ(ConvertRgb555(0xFFFF, 0x7FFF), PackRgba(255, 255, 255, 255)); // bit 15 ignored, key compared whole
    // Each field of 0x0421 is 1. It widens to (1 << 3) | (1 >> 2) = 8.
    EXPECT_EQ(ConvertRgb555(0x0421, 0xFFFF), PackRgba(8, 8, 8, 255));
    // A value equal to the key becomes fully transparent black.
    EXPECT_EQ(ConvertRgb555(0, 0), 0u);
}

TEST(SpriteAtlas, WhiteSheetShapeAndShortPixelLists)
{
    FBitmap White = Fixture::SolidBitmap(1, 1, 0x7FFF);
    White.KeyColour = 0;
    const FAtlas Atlas = PackOnSoftwareDriver(std::span(&White, 1));
    EXPECT_EQ(Atlas.Pages.at(0).Width, 512u);
    EXPECT_EQ(Atlas.Pages.at(0).Height, 3u);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].U0, 1.0f / 512);
    EXPECT_FLOAT_EQ(Atlas.Frames[0].U1, 2.0f / 512);

    // A bitmap whose pixel list is shorter than its size copies nothing but
    // keeps its cell; an empty bitmap reserves a cell too.
    FBitmap Short = Fixture::SolidBitmap(4, 4, 0x7FFF);
    Short.Pixels.resize(3);
    const std::vector<FBitmap> Odd = {Short, FBitmap{}};
    const FAtlas OddAtlas = PackOnSoftwareDriver(Odd);
    EXPECT_EQ(OddAtlas.Frames.size(), 2u);
    for (uint32_t Pixel : OddAtlas.Pages.at(0).Pixels)
    {
        EXPECT_EQ(Pixel, 0u);
    }
    EXPECT_TRUE(PackOnSoftwareDriver({}).Frames.empty());
}

TEST(SpriteAtlas, FrameGrid)
{
    // The cells are 218 x 116 including the border. The page is 18 x 218 = 3924 wide and 4 x 116 =
    // 464 high. Frame 19 is in row 1, column 1, whose inner corner is at (219, 117).
    const std::vector<std::vector<uint32_t>> Many(66, std::vector<uint32_t>(216 * 114, 0xFFFFFFFF));
    const FAtlas Grid = PackFrameAtlas(216, 114, Many);
    ASSERT_EQ(Grid.Pages.size(), 1u);
    EXPECT_EQ(Grid.Pages[0].Width, 3924u);
    EXPECT_EQ(Grid.Pages[0].Height, 464u);
    EXPECT_FLOAT_EQ(Grid.Frames[19].U0, 219.0f / 3924);
    EXPECT_FLOAT_EQ(Grid.Frames[19].V0, 117.0f / 464);

    const std::vector<std::vector<uint32_t>> One = {std::vector<uint32_t>(4, 0xFFFFFFFF)};
    const FAtlas Single = PackFrameAtlas(216, 114, One);
    EXPECT_EQ(Single.Pages.at(0).Width, 218u);
    EXPECT_EQ(Single.Pages.at(0).Height, 116u);
    // Too few pixels: the cell stays empty.
    for (uint32_t Pixel : Single.Pages.at(0).Pixels)
    {
        EXPECT_EQ(Pixel, 0u);
    }

    const std::vector<std::vector<uint32_t>> Tiny = {{1, 2, 3, 4}};
    const FAtlas Gap = PackFrameAtlas(2, 2, Tiny);
    const std::vector<uint32_t>& GapPixels = Gap.Pages.at(0).Pixels;
    // Unlike sprite cells, the frame grid leaves its border transparent rather than repeating edge
    // pixels.
    EXPECT_EQ(GapPixels[0], 0u);
    EXPECT_EQ(GapPixels[1 * 4 + 1], 1u);
    EXPECT_EQ(GapPixels[2 * 4 + 2], 4u);
}

TEST(SheetPictures, RadialAndRing)
{
    const auto Spot = MakeRadialPixels([](float D) { return std::pow(std::max(0.0f, 1 - D), 2.0f); });
    // The centre pixel lies 0.0055 from the middle, so (1 - 0.0055)^2 x 255 = 252.2, truncated to
    // 252.
    EXPECT_EQ(Spot[128 * 256 + 128] & 0xFF, 252u); // d = 0.0055
    EXPECT_EQ(Spot[0] & 0xFF, 0u);
    EXPECT_EQ(Spot[0] >> 24, 255u);

    const auto Frames = MakeRingFrames(27, 29.5f);
    ASSERT_EQ(Frames.size(), 33u);
    for (const auto& Frame : Frames)
    {
        ASSERT_EQ(Frame.size(), 216u * 114u);
        EXPECT_EQ(Frame[57 * 216 + 108] >> 24, 0u); // centre
        EXPECT_EQ(Frame[0] >> 24, 0u);              // corners
        EXPECT_EQ(Frame[113 * 216 + 215] >> 24, 0u);
    }
    for (uint32_t Pixel : Frames[0])
    {
        EXPECT_EQ(Pixel & 0xFF, 0u);
    }
    // The top of the ring (px = 0, py = -28.25 units) is lit in the full
    // ring and dark in the empty one.
    const size_t Top = size_t(57 - 43) * 216 + 108;
    EXPECT_GT(Frames[32][Top] & 0xFF, 200u);
    EXPECT_EQ(Frames[0][Top] & 0xFF, 0u);
}

TEST(DrawCommands, ModesFromFlagsAndColourProduct)
{
    const std::pair<uint32_t, EDrawMode> Cases[] = {
        {0, EDrawMode::Normal},        {6, EDrawMode::Additive},     {7, EDrawMode::Additive},
        {8, EDrawMode::InverseSource}, {0x106, EDrawMode::Additive}, {2, EDrawMode::Normal},
    };
    for (const auto& [Flags, Mode] : Cases)
    {
        FGafFrame Frame;
        Frame.DrawFlags = Flags;
        EXPECT_EQ(DrawModeFromFlags(Frame), Mode) << Flags;
    }
    // Channels are multiplied and divided by 255: 0x80 x 0x80 / 255 = 64 = 0x40, and 0x80 x 0xFF /
    // 255 = 0x80. The top byte is always cleared.
    EXPECT_EQ(MultiplyColor(0x808080, 0xFF8000), 0x804000u);
    EXPECT_EQ(MultiplyColor(0xABCDEF, 0xFFFFFF), 0xABCDEFu);
    EXPECT_EQ(MultiplyColor(0xABCDEF, 0), 0u);
    EXPECT_EQ(MultiplyColor(0xFFABCDEF, 0xFFFFFFFF) >> 24, 0u);
}
} // namespace
