// Sprite drawing read back through the screen capture: blend modes, flips,
// scaling, rotation, stencil silhouettes and draw commands.

#include "Render/DrawCommand.h"
#include "RenderWindow.h"
#include "Support/BitmapBuilders.h"

namespace
{
using namespace RenderTest;
using Fixture::Rgb555;
using Fixture::SolidBitmap;

// Destination colour under each blend case; FromRgb turns it into D = (0.4, 0.6, 0.8).
constexpr uint32_t Background = 0x6699CC;
// RGB555 (16, 8, 24) widens to (132, 66, 198).
constexpr uint16_t SpriteValue = (16 << 10) | (8 << 5) | 24;

// Channels as doubles in 0..1, so each expected blend is computed exactly before To5 rounds it to
// the 5-bit value the capture holds.
struct FColour
{
    double Red, Green, Blue;
};

FColour FromRgb(uint32_t Rgb)
{
    return {((Rgb >> 16) & 0xFF) / 255.0, ((Rgb >> 8) & 0xFF) / 255.0, (Rgb & 0xFF) / 255.0};
}

class RendererDraw : public FRenderWindow
{
protected:
    FSpriteSheet Sheet(std::vector<FBitmap> Bitmaps) { return Renderer.CreateSpriteSheet(Bitmaps); }
};

TEST_F(RendererDraw, EveryDrawModeBlendsAsItsFormula)
{
    const FColour D = FromRgb(Background);
    // S is SpriteValue widened to 0..1, the same bytes the comment beside SpriteValue gives.
    const FColour S{132 / 255.0, 66 / 255.0, 198 / 255.0};
    // Alpha goes to DrawSprite, and the same weight is written into Blend, so the expected colour
    // follows from S and D alone.
    struct FCase
    {
        EDrawMode Mode;
        float Alpha;
        std::function<double(double, double)> Blend;
    };
    // Worked red channel for Additive: 132/255 + 0.4 = 0.918, which To5 turns into 234 >> 3 = 29;
    // for InverseSource, 0.4 × (1 − 0.518) = 0.193 gives 49 >> 3 = 6.
    const FCase Cases[] = {
        {EDrawMode::Normal, 1, [](double s, double) { return s; }},
        {EDrawMode::Additive, 1, [](double s, double d) { return s + d; }},
        {EDrawMode::InverseSource, 1, [](double s, double d) { return d * (1 - s); }},
        {EDrawMode::AlphaBlend, 0.25f, [](double s, double d) { return s * 0.25 + d * 0.75; }},
        {EDrawMode::Screen, 1, [](double s, double d) { return s * (1 - d) + d; }},
        {EDrawMode::Brighten, 1, [](double s, double d) { return s * d + d; }},
        {EDrawMode::Soft, 0.5f, [](double s, double d) { return s * 0.5 + d * 0.5; }},
    };
    // 64 x 64, so the sprite drawn at (200, 200) covers 200..263 in both axes.
    const FSpriteSheet Sprites = Sheet({SolidBitmap(64, 64, SpriteValue)});
    for (const FCase& Case : Cases)
    {
        // One frame per case, each starting from a fresh background fill, so no earlier blend lies
        // underneath.
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                FillScreen(Background);
                // White diffuse 0xFFFFFF and specular 0 leave the texel as S, so only the mode and
                // alpha shape the result.
                R.DrawSprite(Sprites, 0, 200, 200, false, false, Case.Mode, 1, 1, 0xFFFFFFFF, 0xFFFFFF, 0, Case.Alpha);
            });
        SCOPED_TRACE(int(Case.Mode));
        EXPECT_RGB5_NEAR(Picture.At(232, 232), To5(Case.Blend(S.Red, D.Red)), To5(Case.Blend(S.Green, D.Green)),
                         To5(Case.Blend(S.Blue, D.Blue)));
        // One pixel left of the sprite and, below, one past its last row and column, the
        // background must stay.
        EXPECT_RGB5_NEAR(Picture.At(199, 232), To5(D.Red), To5(D.Green), To5(D.Blue));
        EXPECT_RGB5_NEAR(Picture.At(264, 264), To5(D.Red), To5(D.Green), To5(D.Blue));
    }
}

TEST_F(RendererDraw, DiffuseMultipliesAndSpecularAdds)
{
    const FSpriteSheet Sprites = Sheet({SolidBitmap(8, 8, SpriteValue)});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        { R.DrawSprite(Sprites, 0, 10, 10, false, false, EDrawMode::Normal, 1, 1, 0xFFFFFFFF, 0x808080, 0x102030); });
    // Diffuse 0x808080 scales by 128/255 and specular 0x102030 adds its bytes over 255: red is
    // 0.518 × 0.502 + 0.063 = 0.323, so 82 >> 3 = 10.
    const double Half = 128 / 255.0;
    EXPECT_RGB5_NEAR(Picture.At(14, 14), To5(132 / 255.0 * Half + 0x10 / 255.0), To5(66 / 255.0 * Half + 0x20 / 255.0),
                     To5(198 / 255.0 * Half + 0x30 / 255.0));
}

// Drawn at (x, y), the bitmap spans x − 10..x + 10 and y − 10..y, as the first checks of the
// mirroring test show.
FBitmap HalvesBitmap(bool bVertical)
{
    // 20 x 10 with pivot (-10, -10): red in the left (top) half, blue in the other.
    FBitmap Bitmap = SolidBitmap(20, 10, Rgb555(0x0000FF), -10, -10);
    for (uint32_t Y = 0; Y < 10; ++Y)
    {
        for (uint32_t X = 0; X < 20; ++X)
        {
            if (bVertical ? Y < 5 : X < 10)
            {
                Bitmap.Pixels[Y * 20 + X] = Rgb555(0xFF0000);
            }
        }
    }
    return Bitmap;
}

TEST_F(RendererDraw, MirroringReflectsAboutTheDrawingPosition)
{
    const FSpriteSheet Sprites = Sheet({HalvesBitmap(false), HalvesBitmap(true)});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            R.DrawSprite(Sprites, 0, 100, 50);
            R.DrawSprite(Sprites, 0, 100, 150, true);
            R.DrawSprite(Sprites, 1, 300, 50);
            R.DrawSprite(Sprites, 1, 300, 150, false, true);
            R.DrawSprite(Sprites, 0, 500, 100, false, false, EDrawMode::Normal, 2, 2);
        });
    // Unmirrored it covers (90, 40)-(110, 50), red on the left.
    EXPECT_RGB5_NEAR(Picture.At(91, 45), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(108, 45), 0, 0, 31);
    // Pixels just outside each edge stay black; (100, 50) shows the box ends on the row above the
    // drawing y.
    EXPECT_RGB5_NEAR(Picture.At(89, 45), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(110, 45), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(100, 50), 0, 0, 0);
    // Mirrored in x: the same box, blue on the left.
    EXPECT_RGB5_NEAR(Picture.At(91, 145), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(108, 145), 31, 0, 0);
    // Vertical halves, and mirrored in y: (290, 150)-(310, 160), blue on top.
    EXPECT_RGB5_NEAR(Picture.At(300, 41), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(300, 48), 0, 0, 31);
    // Mirroring in y reflects rows 140..149 about y = 150, moving the box below the drawing
    // position, so (300, 149) is empty.
    EXPECT_RGB5_NEAR(Picture.At(300, 151), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(300, 158), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(300, 149), 0, 0, 0);
    // Scale 2: (480, 80)-(520, 100).
    EXPECT_RGB5_NEAR(Picture.At(481, 81), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(518, 98), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(479, 90), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(520, 90), 0, 0, 0);
}

TEST_F(RendererDraw, MagnifiedTexelsStayCrisp)
{
    const FSpriteSheet Sprites = Sheet({Fixture::BitmapFromRows({"rb"}, "rb", {Rgb555(0xFF0000), Rgb555(0x0000FF)})});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R) { R.DrawSprite(Sprites, 0, 300, 300, false, false, EDrawMode::Normal, 3, 3); });
    // At scale 3 each texel must fill an exact 3 x 3 block; any filtering would mix red and blue
    // around column 303 and fail these checks, and column 306 is past the 6-pixel width.
    for (uint32_t Y = 300; Y < 303; ++Y)
    {
        for (uint32_t X = 300; X < 303; ++X)
        {
            EXPECT_RGB5_NEAR(Picture.At(X, Y), 31, 0, 0);
        }
        for (uint32_t X = 303; X < 306; ++X)
        {
            EXPECT_RGB5_NEAR(Picture.At(X, Y), 0, 0, 31);
        }
        EXPECT_RGB5_NEAR(Picture.At(306, Y), 0, 0, 0);
    }
}

TEST_F(RendererDraw, ShownWidthRotationAndKeyColour)
{
    FBitmap Holed = SolidBitmap(20, 20, Rgb555(0xFFFFFF));
    // Pixels equal to KeyColour draw as transparent, so the 10 x 10 centre (5..14) becomes a hole.
    Holed.KeyColour = 0x1111;
    for (uint32_t Y = 5; Y < 15; ++Y)
    {
        for (uint32_t X = 5; X < 15; ++X)
        {
            Holed.Pixels[Y * 20 + X] = 0x1111;
        }
    }
    const FSpriteSheet Sprites =
        Sheet({SolidBitmap(20, 10, Rgb555(0xFFFFFF)), SolidBitmap(40, 10, Rgb555(0x00FF00)), Holed});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            // The 5 in this slot limits the drawing to five of the 20 texels, which scale 2 widens
            // to 10 pixels: (108, 105) is lit, (111, 105) is not.
            R.DrawSprite(Sprites, 0, 100, 100, false, false, EDrawMode::Normal, 2, 1, 5);
            // A horizontal bar turned 90 degrees about its middle stands upright.
            R.DrawSprite(Sprites, 1, 300, 235, false, false, EDrawMode::Normal, 1, 1, 0xFFFFFFFF, 0xFFFFFF, 0, 1, 90,
                         320, 240);
            // Drawn at (400, 100), the hole lies over 405..414, so (410, 110) is empty while the
            // white rim at (402, 110) shows.
            R.DrawSprite(Sprites, 2, 400, 100);
        });
    EXPECT_RGB5_NEAR(Picture.At(108, 105), 31, 31, 31);
    EXPECT_RGB5_NEAR(Picture.At(111, 105), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(320, 223), 0, 31, 0);
    EXPECT_RGB5_NEAR(Picture.At(320, 257), 0, 31, 0);
    EXPECT_RGB5_NEAR(Picture.At(303, 240), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(402, 110), 31, 31, 31);
    EXPECT_RGB5_NEAR(Picture.At(410, 110), 0, 0, 0);
}

TEST_F(RendererDraw, DrawOffsetMovesLaterSprites)
{
    const FSpriteSheet Sprites = Sheet({SolidBitmap(10, 10, Rgb555(0xFFFFFF))});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            R.SetDrawOffset(50, 20);
            R.DrawSprite(Sprites, 0, 100, 100);
        });
    // (155, 125) is the sprite's middle after the shift; (105, 105), where it would be without the
    // offset, stays black.
    EXPECT_RGB5_NEAR(Picture.At(155, 125), 31, 31, 31);
    EXPECT_RGB5_NEAR(Picture.At(105, 105), 0, 0, 0);
    // The next frame starts without the offset.
    const FPicture Next = DrawAndCapture([&](FRenderer& R) { R.DrawSprite(Sprites, 0, 100, 100); });
    EXPECT_RGB5_NEAR(Next.At(105, 105), 31, 31, 31);
}

TEST_F(RendererDraw, SilhouetteShowsOnlyWhereMarked)
{
    FBitmap Holed = SolidBitmap(40, 40, Rgb555(0xFF0000));
    // The hole at 15..24, drawn at (100, 100), leaves 115..124 unmarked.
    Holed.KeyColour = 0x1111;
    for (uint32_t Y = 15; Y < 25; ++Y)
    {
        for (uint32_t X = 15; X < 25; ++X)
        {
            Holed.Pixels[Y * 40 + X] = 0x1111;
        }
    }
    const FSpriteSheet Sprites = Sheet({Holed, SolidBitmap(40, 40, Rgb555(0xFFFFFF))});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            // Mark records the first sprite's drawn, non-key pixels; the Silhouette draw below is
            // limited to them.
            R.SetStencilMode(EStencilMode::Mark);
            R.DrawSprite(Sprites, 0, 100, 100);
            R.SetStencilMode(EStencilMode::Silhouette);
            // Drawn additively it would turn the overlap yellow; as a silhouette
            // it is a faint alpha-blended green with a stronger rim.
            R.DrawSprite(Sprites, 1, 120, 120, false, false, EDrawMode::Additive, 1, 1, 0xFFFFFFFF, 0x00FF00);
        });
    // Inside the overlap green weighs about 0.12 over the red; on the second sprite's first row
    // and column it reaches 0.55.
    EXPECT_RGB5_NEAR(Picture.At(130, 130), To5(0.88), To5(0.12), 0);
    EXPECT_RGB5_NEAR(Picture.At(120, 132), To5(0.45), To5(0.55), 0);
    EXPECT_RGB5_NEAR(Picture.At(132, 120), To5(0.45), To5(0.55), 0);
    // Outside the marked sprite, and in its transparent hole, nothing.
    EXPECT_RGB5_NEAR(Picture.At(150, 150), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(122, 122), 0, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(105, 105), 31, 0, 0);
}

TEST_F(RendererDraw, UnmarkAndUnmarkedModes)
{
    const FSpriteSheet Sprites = Sheet({SolidBitmap(40, 40, Rgb555(0xFF0000)), SolidBitmap(10, 10, Rgb555(0x00FF00))});
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            R.SetStencilMode(EStencilMode::Mark);
            R.SetStencilMode(EStencilMode::Mark);
            R.DrawSprite(Sprites, 0, 100, 100);
            // Unmark over 110..119 clears the mark there, and the green sprite leaves no colour,
            // since (115, 115) ends up blue.
            R.SetStencilMode(EStencilMode::Unmark);
            R.DrawSprite(Sprites, 1, 110, 110);
            // Unmarked limits the blue fill to pixels without a mark: everywhere except the red
            // square outside 110..119.
            R.SetStencilMode(EStencilMode::Unmarked);
            FillScreen(0x0000FF);
            R.SetStencilMode(EStencilMode::Off);
        });
    EXPECT_RGB5_NEAR(Picture.At(102, 102), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(115, 115), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(50, 50), 0, 0, 31);
}

// Frame one leaves a mark on 100..139; if it survived into later frames, the blue Silhouette fill
// would replace the green at (110, 110).
TEST_F(RendererDraw, StencilIsClearedEachFrame)
{
    const FSpriteSheet Sprites = Sheet({SolidBitmap(40, 40, Rgb555(0xFF0000))});
    DrawAndCapture(
        [&](FRenderer& R)
        {
            R.SetStencilMode(EStencilMode::Mark);
            R.DrawSprite(Sprites, 0, 100, 100);
        });
    // Both images of the next two frames start with a clear stencil and mode Off.
    for (int Frame = 0; Frame < 2; ++Frame)
    {
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                FillScreen(0x00FF00);
                R.SetStencilMode(EStencilMode::Silhouette);
                FillScreen(0x0000FF);
            });
        EXPECT_RGB5_NEAR(Picture.At(110, 110), 0, 31, 0);
    }
}

TEST_F(RendererDraw, DrawCommandsPickModeOffsetAndFrame)
{
    const FSpriteSheet Sprites = Sheet({SolidBitmap(10, 10, Rgb555(0xFF0000))});
    FDrawCommand Faded;
    // Bitmap 1 draws the sheet's single red bitmap; Bitmap 0 draws nothing, as the Nothing command
    // shows.
    Faded.Frame.Bitmap = 1;
    Faded.Frame.DrawFlags = 6;
    Faded.X = 100;
    Faded.Y = 100;
    // With DrawFlags 6, alpha 0.5 gives an even mix of red and blue (0.5, 0, 0.5), while Added at
    // alpha 1 gives their sum (1, 0, 1).
    Faded.Alpha = 0.5f;
    FDrawCommand Added = Faded;
    Added.Alpha = 1;
    Added.X = 200;
    FDrawCommand Scaled = Added;
    Scaled.Frame.DrawFlags = 0;
    Scaled.Frame.OffsetX = 5;
    Scaled.Frame.OffsetY = 3;
    // With the scaled offsets this places the 20 x 15 box at x 310..329 and y 104..118, checked at
    // its corners and one pixel outside.
    Scaled.ScaleX = 2;
    Scaled.ScaleY = 1.5f;
    Scaled.X = 300;
    FDrawCommand Nothing = Added;
    // Nothing keeps Added's flags but picks bitmap 0, so (405, 105) keeps the blue fill.
    Nothing.Frame.Bitmap = 0;
    Nothing.X = 400;
    const FPicture Picture = DrawAndCapture(
        [&](FRenderer& R)
        {
            FillScreen(0x0000FF);
            for (const FDrawCommand& Command : {Faded, Added, Scaled, Nothing})
            {
                SubmitDrawCommand(R, Sprites, Command);
            }
        });
    EXPECT_RGB5_NEAR(Picture.At(105, 105), To5(0.5), 0, To5(0.5));
    EXPECT_RGB5_NEAR(Picture.At(205, 105), 31, 0, 31);
    // Offsets scale and truncate: dx = 10, dy = trunc(4.5) = 4; size 20 x 15.
    EXPECT_RGB5_NEAR(Picture.At(310, 104), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(329, 118), 31, 0, 0);
    EXPECT_RGB5_NEAR(Picture.At(309, 110), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(330, 110), 0, 0, 31);
    EXPECT_RGB5_NEAR(Picture.At(405, 105), 0, 0, 31);
}
} // namespace
