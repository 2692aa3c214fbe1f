// Whole scenes compared with reference pictures kept beside the tests
// (Reference/*.png, 160 x 120 thumbnails through the renderer's own
// capture). Set TALOX_WRITE_REFERENCE=1 to write them anew, then look at
// them before keeping them.

#include "ReferencePicture.h"
#include "Render/Sprites/SpriteAtlas.h"
#include "RenderWindow.h"
#include "Support/BitmapBuilders.h"

#include <filesystem>

namespace
{
using namespace RenderTest;
using Fixture::Rgb555;
using Fixture::SolidBitmap;

// Captures are taken at this size, and the asserts in CompareWithReference require the reference
// PNG to match it.
constexpr uint32_t ThumbWidth = 160;
constexpr uint32_t ThumbHeight = 120;

// FRenderWindow supplies the Renderer and DrawAndCaptureAt. Each test draws a scene through a
// lambda and compares its thumbnail with the PNG of the given name.
class RendererReference : public FRenderWindow
{
protected:
    void CompareWithReference(const char* Name, const std::function<void(FRenderer&)>& Draw)
    {
        // Draws the scene, captures it at thumbnail size and converts it to 8-bit RGB for the
        // comparison with Tests/Render/Reference/<Name>.png under the source directory.
        const std::vector<uint8_t> Rgb = ToRgb8(DrawAndCaptureAt(Draw, ThumbWidth, ThumbHeight));
        const std::filesystem::path Path =
            std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/Render/Reference" / (std::string(Name) + ".png");
        const FReferenceComparison Result = CompareWithReferencePng(Path, Rgb, ThumbWidth, ThumbHeight);
        // When the reference was written instead of read, nothing is compared and the test passes.
        if (Result.bWritten)
        {
            return;
        }
        // A missing or unreadable PNG fails here, printing its path, before the size checks run.
        ASSERT_TRUE(Result.bLoaded) << Path;
        ASSERT_EQ(Result.Width, int(ThumbWidth));
        ASSERT_EQ(Result.Height, int(ThumbHeight));
        const size_t Different = Result.Different;
        // Any pixel counted as different fails the test; one step of difference per channel is
        // allowed.
        EXPECT_EQ(Different, 0u) << Name << ": channels off by more than one step";
    }
};

TEST_F(RendererReference, DrawModesAndSilhouette)
{
    // A 48 x 48 orange square with key colour 0, cut to a disc by the loop below.
    FBitmap Ball = SolidBitmap(48, 48, Rgb555(0xE08040));
    Ball.KeyColour = 0;
    for (int Y = 0; Y < 48; ++Y)
    {
        for (int X = 0; X < 48; ++X)
        {
            // Pixels farther than 23.5 from the centre (23.5, 23.5) become key colour 0. For
            // example, corner (0, 0) lies about 33.2 away, so it is cut.
            if ((X - 23.5) * (X - 23.5) + (Y - 23.5) * (Y - 23.5) > 23.5 * 23.5)
            {
                Ball.Pixels[Y * 48 + X] = 0;
            }
        }
    }
    const FSpriteSheet Sprites =
        Renderer.CreateSpriteSheet(std::vector<FBitmap>{Ball, SolidBitmap(80, 80, Rgb555(0x3060A0))});
    CompareWithReference("DrawModes",
                         [&](FRenderer& R)
                         {
                             // A band of grey steps behind the seven modes, one ball each.
                             for (int Step = 0; Step < 8; ++Step)
                             {
                                 // Eight white-sheet blocks 80 apart in x. The last argument grows
                                 // by 0x202020 a step, so step 0 is black and step 7 is 0xE0E0E0.
                                 R.DrawSprite(R.GetWhiteSheet(), 0, float(Step * 80), 0, false, false,
                                              EDrawMode::Normal, 80, 240, 0xFFFFFFFF, 0x202020 * uint32_t(Step));
                             }
                             for (int Mode = 0; Mode < 7; ++Mode)
                             {
                                 // Modes 0 to 6 are cast straight to EDrawMode, with one ball
                                 // every 88 pixels from x 20 (mode 6 at 548). Modes 3 and 6 get
                                 // 0.5 as the last argument instead of 1.
                                 R.DrawSprite(Sprites, 0, float(20 + Mode * 88), 96, false, false, EDrawMode(Mode), 1,
                                              1, 0xFFFFFFFF, 0xFFFFFF, 0, Mode == 3 || Mode == 6 ? 0.5f : 1.0f);
                             }
                             // A wall marks the stencil; a ball behind it shows as a silhouette.
                             R.SetStencilMode(EStencilMode::Mark);
                             R.DrawSprite(Sprites, 1, 280, 300);
                             // The ball at (300, 320) overlaps the 80 x 80 wall marked at (280,
                             // 300) and is drawn under Silhouette with colour argument 0xFFFF00.
                             R.SetStencilMode(EStencilMode::Silhouette);
                             R.DrawSprite(Sprites, 0, 300, 320, false, false, EDrawMode::Normal, 1, 1, 0xFFFFFFFF,
                                          0xFFFF00);
                             // Stencil is set back to Off, so the last ball is drawn without the
                             // stencil.
                             R.SetStencilMode(EStencilMode::Off);
                             R.DrawSprite(Sprites, 0, 100, 330, false, false, EDrawMode::Normal, 2, 2, 0xFFFFFFFF,
                                          0xFFFFFF, 0, 1, 30, 148, 378);
                         });
}

// The order of the steps shapes the picture: bloom comes after the five additive blocks and before
// the two strips, and chromatic aberration at strength 1 comes last.
TEST_F(RendererReference, BloomAndAberration)
{
    CompareWithReference("Effects",
                         [&](FRenderer& R)
                         {
                             for (int Index = 0; Index < 5; ++Index)
                             {
                                 // Blocks stand 110 apart from x 60, and each halves the colour of
                                 // the one before. For example, Index 2 uses 0xFFFFFF >> 2 =
                                 // 0x3FFFFF.
                                 R.DrawSprite(R.GetWhiteSheet(), 0, float(60 + Index * 110), 200, false, false,
                                              EDrawMode::Additive, 40, 40 + 20.0f * float(Index), 0xFFFFFFFF,
                                              0xFFFFFF >> Index);
                             }
                             R.ApplyBloom();
                             R.DrawSprite(R.GetWhiteSheet(), 0, 0, 40, false, false, EDrawMode::Normal, 640, 10);
                             R.DrawSprite(R.GetWhiteSheet(), 0, 0, 430, false, false, EDrawMode::Normal, 640, 10);
                             R.ApplyChromaticAberration(1);
                         });
}

TEST_F(RendererReference, ProgressRing)
{
    // The ring sheet is made once, before drawing, from MakeRingFrames(27, 29.5f) at
    // RingFrameWidth x RingFrameHeight per frame.
    const FSpriteSheet Rings = Renderer.CreateFrameSheet(RingFrameWidth, RingFrameHeight, MakeRingFrames(27, 29.5f));
    CompareWithReference("Ring",
                         [&](FRenderer& R)
                         {
                             // The Soft-mode rings are laid over a screen filled with dark red
                             // rather than black.
                             FillScreen(0x402020);
                             R.DrawSprite(Rings, 0, 0, 0, false, false, EDrawMode::Soft);
                             R.DrawSprite(Rings, 12, 220, 0, false, false, EDrawMode::Soft);
                             R.DrawSprite(Rings, 32, 420, 0, false, false, EDrawMode::Soft);
                             R.DrawSprite(Rings, 24, 100, 200, false, false, EDrawMode::Soft, 2, 2);
                         });
}
} // namespace
