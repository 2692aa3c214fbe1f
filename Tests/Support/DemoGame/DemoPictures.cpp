/*
 * Paints the demo's title pictures on a canvas and turns a canvas into a run-length TGA file.
 * TitlePicture draws a sky gradient, a ground band, two peaks, a sun disc, a frame and a caption
 * into a new FCanvas. CanvasToTga reads the canvas as a bitmap of 16-bit pixels, widens each 5-bit
 * channel to 8 bits, and passes the RGBA image to the TGA builder.
 */
#include "Support/DemoGame/DemoPictures.h"

#include "Support/TgaBuilder.h"

namespace DemoGame
{
namespace
{
// Copies the top bits into the low bits so the full range maps end to end: 31 gives
// (31<<3)|(31>>2) = 248|7 = 255, and 0 stays 0. Inputs above 31 are not masked here.
uint8_t Expand(uint32_t Five)
{
    return static_cast<uint8_t>((Five << 3) | (Five >> 2));
}

// Mixes only the low three bytes of each colour; the top byte of the result is always zero. Step 0
// gives From and Step == Steps gives To. Steps must not be zero.
uint32_t Blend(uint32_t From, uint32_t To, uint32_t Step, uint32_t Steps)
{
    uint32_t Result = 0;
    for (const uint32_t Shift : {0u, 8u, 16u})
    {
        const uint32_t A = (From >> Shift) & 0xFF;
        const uint32_t B = (To >> Shift) & 0xFF;
        Result |= ((A * (Steps - Step) + B * Step) / Steps) << Shift;
    }
    return Result;
}
} // namespace

std::vector<uint8_t> CanvasToTga(const FCanvas& Canvas)
{
    const FBitmap Bitmap = Canvas.Bitmap(0, 0);
    FImageRgba Image;
    Image.Width = Bitmap.Width;
    Image.Height = Bitmap.Height;
    Image.Pixels.reserve(Bitmap.Pixels.size() * 4);
    for (const uint16_t Pixel : Bitmap.Pixels)
    {
        // The channels come from bits 10-14, 5-9 and 0-4 and go into the first, second and third
        // bytes in that order.
        const bool bSeeThrough = Pixel == Transparent;
        Image.Pixels.push_back(bSeeThrough ? 0 : Expand((Pixel >> 10) & 0x1F));
        Image.Pixels.push_back(bSeeThrough ? 0 : Expand((Pixel >> 5) & 0x1F));
        Image.Pixels.push_back(bSeeThrough ? 0 : Expand(Pixel & 0x1F));
        Image.Pixels.push_back(255);
    }
    Fixture::FTgaOptions Options;
    // In the TGA format, image type 10 is run-length packed true colour.
    Options.Type = 10;
    Options.Depth = 24;
    return Fixture::BuildTga(Image, Options);
}

FCanvas TitlePicture(uint32_t Width, uint32_t Height, std::string_view Caption, uint32_t Hue)
{
    FCanvas Canvas(Width, Height, Colour(0));
    // At a height of 300 the horizon is row 200, and row 100 of the sky is halfway between the
    // dark blue and Hue.
    const uint32_t Horizon = Height * 2 / 3;
    for (uint32_t Row = 0; Row < Horizon; Row += 2)
    {
        Canvas.FillRect(0, static_cast<int32_t>(Row), static_cast<int32_t>(Width), 2,
                        Colour(Blend(0x000010, Hue, Row, Horizon)));
    }
    Canvas.FillRect(0, static_cast<int32_t>(Horizon), static_cast<int32_t>(Width),
                    static_cast<int32_t>(Height - Horizon), Colour(0x302418));
    const auto Ground = static_cast<float>(Horizon);
    const auto Across = static_cast<float>(Width);
    Canvas.FillTriangle({Across * 0.15f, Ground}, {Across * 0.3f, Ground * 0.55f}, {Across * 0.45f, Ground},
                        Colour(0x404850));
    Canvas.FillTriangle({Across * 0.4f, Ground}, {Across * 0.6f, Ground * 0.4f}, {Across * 0.8f, Ground},
                        Colour(0x505860));
    Canvas.FillCircle(Across * 0.8f, Ground * 0.25f, static_cast<float>(Height) / 12, Colour(0xF0E0A0));
    Canvas.FrameRect(0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height), Colour(Hue));
    // The caption font is doubled from 320 pixels wide upward; at 400x300 the caption starts at y
    // = 300 - 24 - 4 = 272.
    const int32_t Scale = Width >= 320 ? 2 : 1;
    Canvas.Text(12, static_cast<int32_t>(Height) - 12 * Scale - 4, Caption, Colour(0xFFFFFF), Scale);
    return Canvas;
}
} // namespace DemoGame
