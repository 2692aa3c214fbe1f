/*
 * Builds GAF bitmap fonts from the pixel font. BuildFontSet draws printable ASCII once for each
 * distinct scale and points every style's font record at that run of glyph bitmaps. WriteFontGaf
 * then adds those glyphs first, so the 1-based bitmap numbers in the records match their order in
 * the archive. The extra bitmaps, the animations and one font item come after the glyphs.
 */
#include "Support/DemoGame/DemoFonts.h"

#include "Support/DemoGame/DemoPainter.h"
#include "Support/DemoGame/DemoPixelFont.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"

#include <map>

namespace DemoGame
{
namespace
{
constexpr uint8_t FirstPrintable = 33;
constexpr uint8_t LastPrintable = 126;

FBitmap GlyphBitmap(uint8_t Character, int32_t Scale)
{
    const FPixelGlyph& Glyph = PixelGlyph(Character);
    FCanvas Canvas(static_cast<uint32_t>(Glyph.Width * Scale), static_cast<uint32_t>(PixelFontHeight * Scale));
    const char Text[2] = {static_cast<char>(Character), 0};
    Canvas.Text(0, 0, Text, Colour(0xFFFFFF), Scale);
    return Canvas.Bitmap(0, 0);
}

FGafFont MakeFont(const FFontStyle& Style, uint32_t FirstBitmap)
{
    FGafFont Font;
    // Proportional, with its own draw settings.
    Font.Flags = 3;
    Font.LineGap = Style.Scale;
    Font.CharSpacing = Style.Scale;
    Font.Advance = 4 * Style.Scale;
    Font.LineHeight = (PixelFontHeight + 3) * Style.Scale;
    Font.Baseline = PixelFontHeight * Style.Scale;
    Font.DrawMode = 1;
    Font.Alpha = 255;
    Font.Diffuse = Style.Rgb;
    Font.Specular = 0;
    Font.Glyphs.resize(Style.GlyphEntries);
    for (uint32_t Code = FirstPrintable; Code <= LastPrintable; ++Code)
    {
        // Entry Code - 1 holds character Code, so entry 0 is character 1. For example, '!' (33)
        // sits at index 32 and uses FirstBitmap + 0. Entries outside 33..126 keep their default
        // values.
        FGafGlyph& Glyph = Font.Glyphs[Code - 1];
        Glyph.Bitmap = FirstBitmap + Code - FirstPrintable;
        // The offset is the negative of Baseline, the glyph's full scaled height.
        Glyph.OffsetY = -PixelFontHeight * Style.Scale;
    }
    return Font;
}
} // namespace

FFontSet BuildFontSet(std::span<const FFontStyle> Styles)
{
    FFontSet Set;
    std::map<int32_t, uint32_t> FirstBitmapOfScale;
    for (const FFontStyle& Style : Styles)
    {
        // Only the first style of a given scale adds a run, starting one past the bitmaps added so
        // far, and later styles of that scale reuse the run. For example, scales 1, 2, 1 give runs
        // starting at 1 and 95 (94 glyphs each), and the third font uses 1.
        auto [Found, bAdded] =
            FirstBitmapOfScale.try_emplace(Style.Scale, static_cast<uint32_t>(Set.Bitmaps.size() + 1));
        if (bAdded)
        {
            for (uint32_t Code = FirstPrintable; Code <= LastPrintable; ++Code)
            {
                Set.Bitmaps.push_back(GlyphBitmap(static_cast<uint8_t>(Code), Style.Scale));
            }
        }
        Set.Fonts.push_back(MakeFont(Style, Found->second));
    }
    return Set;
}

std::vector<uint8_t> WriteFontGaf(std::span<const FFontStyle> Styles, std::span<const FBitmap> ExtraBitmaps,
                                  std::span<const FGafAnimation> Animations)
{
    const FFontSet Set = BuildFontSet(Styles);
    Fixture::FGafBuilder Gaf;
    for (const FBitmap& Bitmap : Set.Bitmaps)
    {
        Gaf.AddBitmap(Bitmap);
    }
    for (const FBitmap& Bitmap : ExtraBitmaps)
    {
        Gaf.AddBitmap(Bitmap);
    }
    for (const FGafAnimation& Animation : Animations)
    {
        Gaf.AddAnimation(Animation);
    }
    // A call with no styles writes no font item.
    if (!Set.Fonts.empty())
    {
        Gaf.AddItem(Fixture::BuildFontItem(Set.Fonts));
    }
    return Gaf.Build();
}
} // namespace DemoGame
