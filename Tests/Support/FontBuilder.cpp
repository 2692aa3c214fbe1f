/*
 * Builds test fonts and whole GAF font files. MakeTestFont and MakeGlyphBitmaps supply the fonts
 * and the pictures. BuildFontItem lays out zeroed FNT_ records and a zeroed glyph table and has
 * WriteGafFontMetrics fill them. BuildFontItems puts the glyph bitmaps before that item, and
 * BuildFontFile writes them all with WriteGaf.
 */
#include "Support/FontBuilder.h"

#include "Resources/Gaf/GafFonts.h"
#include "Support/GafBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace Fixture
{
FGafFont MakeTestFont(uint32_t GlyphCount, uint32_t Flags)
{
    FGafFont Font;
    Font.Flags = Flags;
    Font.LineGap = 2;
    Font.CharSpacing = -1;
    Font.Advance = 9;
    Font.LineHeight = 14;
    Font.Baseline = 11;
    // Flags value 2 is the bit that gives the font its own draw settings.
    if (Flags & 2)
    {
        Font.DrawMode = 3;
        Font.Alpha = 200;
        Font.Diffuse = 0x80C0FF;
        Font.Specular = 0x102030;
    }
    for (uint32_t Index = 0; Index < GlyphCount; ++Index)
    {
        const auto Signed = static_cast<int32_t>(Index);
        // Glyph i gets i + 1, then -1, 0, 1 cycling, then -i, then 0 for even i or i for odd i,
        // then 1 and -2. For example, i = 4 gives {5, 0, -4, 0, 1, -2}.
        Font.Glyphs.push_back({Index + 1, Signed % 3 - 1, -Signed, Index % 2 == 0 ? 0 : Index, 1, -2});
    }
    return Font;
}

std::vector<FBitmap> MakeGlyphBitmaps(uint32_t Count)
{
    std::vector<FBitmap> Bitmaps;
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        // Widths cycle through 1 to 5 and heights through 2 to 4, while the third value steps by
        // 16.
        Bitmaps.push_back(CountingBitmap(1 + Index % 5, 2 + Index % 3, static_cast<uint16_t>(Index * 16)));
    }
    return Bitmaps;
}

FGafItem BuildFontItem(std::span<const FGafFont> Fonts, uint32_t RecordSize)
{
    // Records start zeroed. Each font's glyph count goes little-endian into the first four bytes
    // of its record (fewer when RecordSize is smaller), so 3 glyphs are written as 03 00 00 00.
    std::vector<uint8_t> Records(size_t{RecordSize} * Fonts.size(), 0);
    size_t GlyphCount = 0;
    for (size_t Index = 0; Index < Fonts.size(); ++Index)
    {
        // The glyph count is the one word the metrics writer never changes.
        const auto Count = static_cast<uint32_t>(Fonts[Index].Glyphs.size());
        for (size_t Byte = 0; Byte < std::min<size_t>(4, RecordSize); ++Byte)
        {
            Records[Index * RecordSize + Byte] = static_cast<uint8_t>(Count >> (8 * Byte));
        }
        GlyphCount += Count;
    }
    std::vector<FGafItem> Items = {
        MakeGafItem(GafTagFnt, std::move(Records), RecordSize, {}, std::vector<uint8_t>(GlyphCount * 24, 0), 24)};
    // A refusal throws, so no partly filled item is returned.
    if (!WriteGafFontMetrics(Items, Fonts))
    {
        throw std::runtime_error("FontBuilder: the metrics writer refused the fonts");
    }
    return std::move(Items.front());
}

std::vector<FGafItem> BuildFontItems(std::span<const FGafFont> Fonts, std::span<const FBitmap> GlyphBitmaps,
                                     uint32_t RecordSize)
{
    FGafBuilder Gaf;
    for (const FBitmap& Bitmap : GlyphBitmaps)
    {
        Gaf.AddBitmap(Bitmap);
    }
    Gaf.AddItem(BuildFontItem(Fonts, RecordSize));
    // The bitmaps are added before the font item, so they come first in the item list.
    return Gaf.Items();
}

std::vector<uint8_t> BuildFontFile(std::span<const FGafFont> Fonts, std::span<const FBitmap> GlyphBitmaps,
                                   uint32_t RecordSize)
{
    return WriteGaf(BuildFontItems(Fonts, GlyphBitmaps, RecordSize));
}
} // namespace Fixture
