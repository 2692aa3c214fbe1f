// Sprite sheets too large for one texture of the device, drawn with the
// validation layer on: every frame as its picture, or the sheet left out with
// a message, never a validation error or an abort.

#include "RenderWindow.h"
#include "Support/BitmapBuilders.h"

#include <string>
#include <vector>

namespace
{
using namespace RenderTest;

struct FDrawnFrame
{
    uint64_t Frame = 0;
    uint32_t X = 0;
    uint32_t Y = 0;
};

struct FSheetCase
{
    std::string Name;
    std::vector<FBitmap> Bitmaps;
    std::vector<FDrawnFrame> Drawn;
};

// A picture of its own colour, its top-left pixel white, so that a frame
// taken from the wrong place or the wrong texture shows.
FBitmap MarkedPicture(uint32_t Width, uint32_t Height, uint32_t Index)
{
    const uint16_t Colour = uint16_t(((4 + Index % 24) << 10) | ((4 + Index * 7 % 24) << 5) | (4 + Index * 13 % 24));
    FBitmap Bitmap = Fixture::SolidBitmap(Width, Height, Colour);
    Bitmap.Pixels[0] = 0x7FFF;
    return Bitmap;
}

std::vector<FBitmap> MarkedPictures(size_t Count, uint32_t Width, uint32_t Height)
{
    std::vector<FBitmap> Bitmaps;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Bitmaps.push_back(MarkedPicture(Width, Height, uint32_t(Index)));
    }
    return Bitmaps;
}

std::vector<FSheetCase> OversizedSheets()
{
    std::vector<FBitmap> Pairs;
    for (uint32_t Pair = 0; Pair < 4; ++Pair)
    {
        Pairs.push_back(MarkedPicture(1, 4096, 2 * Pair));
        Pairs.push_back(MarkedPicture(4096, 1, 2 * Pair + 1));
    }
    return {
        {"200 of 500 x 100", MarkedPictures(200, 500, 100), {{0, 10, 10}, {137, 10, 130}, {199, 10, 250}}},
        {"four pairs of 1 x 4096 and 4096 x 1", Pairs, {{0, 600, 0}, {6, 620, 0}, {1, 0, 300}, {7, 0, 470}}},
        {"64 of 256 x 256", MarkedPictures(64, 256, 256), {{0, 10, 10}, {63, 300, 10}}},
    };
}

// Pixels whose 5-bit channels differ by more than one step from the frames'
// own pixels on a black screen.
size_t CountWrongPixels(const FPicture& Picture, const FSheetCase& Case)
{
    std::vector<uint16_t> Expected(Picture.Pixels.size(), 0);
    for (const FDrawnFrame& Drawn : Case.Drawn)
    {
        const FBitmap& Bitmap = Case.Bitmaps[Drawn.Frame];
        for (uint32_t Y = Drawn.Y; Y < std::min(Picture.Height, Drawn.Y + Bitmap.Height); ++Y)
        {
            for (uint32_t X = Drawn.X; X < std::min(Picture.Width, Drawn.X + Bitmap.Width); ++X)
            {
                Expected[size_t(Y) * Picture.Width + X] =
                    Bitmap.Pixels[size_t(Y - Drawn.Y) * Bitmap.Width + (X - Drawn.X)];
            }
        }
    }
    size_t Wrong = 0;
    for (size_t Index = 0; Index < Expected.size(); ++Index)
    {
        const FRgb5 Got = Unpack(Picture.Pixels[Index]), Want = Unpack(Expected[Index]);
        Wrong += std::abs(Got.Red - Want.Red) > 1 || std::abs(Got.Green - Want.Green) > 1 ||
                 std::abs(Got.Blue - Want.Blue) > 1;
    }
    return Wrong;
}

class RendererSheets : public FRenderWindow
{
};

TEST_F(RendererSheets, OversizedSheetsDrawEveryFrameAsItsPicture)
{
    for (const FSheetCase& Case : OversizedSheets())
    {
        SCOPED_TRACE(Case.Name);
        const FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Case.Bitmaps);
        ASSERT_EQ(Sheet.Frames.size(), Case.Bitmaps.size());
        const FPicture Picture = DrawAndCapture(
            [&](FRenderer& R)
            {
                for (const FDrawnFrame& Drawn : Case.Drawn)
                {
                    R.DrawSprite(Sheet, Drawn.Frame, float(Drawn.X), float(Drawn.Y));
                }
            });
        EXPECT_EQ(CountWrongPixels(Picture, Case), 0u);
        Renderer.ReleaseTextures();
    }
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
}

TEST_F(RendererSheets, APictureLargerThanAnyTextureLeavesItsSheetOut)
{
    const std::vector<FBitmap> Bitmaps = {MarkedPicture(8, 8, 0),
                                          MarkedPicture(Renderer.GetMaxTextureSide() - 1, 1, 1)};
    testing::internal::CaptureStderr();
    FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Bitmaps, "hitek\\mods\\huge.gaf");
    const std::string Printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Sheet.Texture, NoTexture);
    EXPECT_TRUE(Sheet.Frames.empty());
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
    const std::string Side = std::to_string(Renderer.GetMaxTextureSide());
    EXPECT_EQ(Printed, "hitek\\mods\\huge.gaf: sprite sheet of 2 pictures left out: a picture of " +
                           std::to_string(Bitmaps[1].Width) + " x 1 pixels does not fit a texture of at most " + Side +
                           " x " + Side + "\n");
    // Drawn as any sheet without pictures: nothing.
    const FPicture Picture = DrawAndCapture([&](FRenderer& R) { R.DrawSprite(Sheet, 0, 10, 10); });
    EXPECT_RGB5_NEAR(Picture.At(12, 12), 0, 0, 0);
}
} // namespace
