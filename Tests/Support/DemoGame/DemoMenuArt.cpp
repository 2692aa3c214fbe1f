#include "Support/DemoGame/DemoMenuArt.h"

#include "Support/DemoGame/DemoFonts.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoPainter.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

namespace DemoGame
{
namespace
{
// Font 1 plain text, 2 the chosen line, 3 small notes, 4 credits lines, 5
// titles.
constexpr std::array<FFontStyle, 5> MenuFontStyles{{
    {1, 0xE0E0E0},
    {1, 0xFFD040},
    {1, 0x80C0FF},
    {1, 0xFFFFFF},
    {2, 0xFFA040},
}};

FBitmap FlashBitmap(int32_t Step)
{
    FCanvas Canvas(64, 16);
    const uint32_t Level = 0x40 + static_cast<uint32_t>(Step) * 0x30;
    Canvas.FillRect(Step * 4, 0, 64 - Step * 8, 16, Colour(Level << 16 | Level << 8 | Level));
    return Canvas.Bitmap();
}

std::vector<uint8_t> MenuFontGaf()
{
    const uint32_t GlyphCount = static_cast<uint32_t>(BuildFontSet(MenuFontStyles).Bitmaps.size());
    std::vector<FBitmap> Flash;
    for (int32_t Step = 0; Step < 4; ++Step)
    {
        Flash.push_back(FlashBitmap(Step));
    }
    // Only the sixth animation, the flash, is used; the ones before it show
    // a single glyph each so they are valid too.
    std::vector<FGafAnimation> Animations;
    for (uint32_t Index = 1; Index <= 5; ++Index)
    {
        Animations.push_back(Fixture::SimpleAnimation(fmt::format("glyph-{}", Index), {Index}, 10));
    }
    Animations.push_back(Fixture::SimpleAnimation(
        "flash", {GlyphCount + 1, GlyphCount + 2, GlyphCount + 3, GlyphCount + 4, GlyphCount + 3, GlyphCount + 2}, 3));
    return WriteFontGaf(MenuFontStyles, Flash, Animations);
}
} // namespace

void AddMenuArt(FEntrySet& Entries)
{
    Entries.Add(MenuFontGafEntry, MenuFontGaf());
}
} // namespace DemoGame
