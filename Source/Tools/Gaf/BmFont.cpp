/*
 * Writes one GAF font as a BMFont text descriptor over a single page image. The page size is the
 * largest extent of the page's bitmaps at their sheet places. Each glyph with a bitmap becomes a
 * char line whose id is the code point of its character byte in the given code page. The header
 * lines are built last because they need the char count.
 */
#include "Tools/Gaf/GafExport.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
constexpr size_t SpaceGlyph = 31;

bool IsValidBitmap(uint32_t Number, size_t Count)
{
    // Bitmap numbers are 1-based; 0 means the glyph has none.
    return Number != 0 && Number <= Count;
}

const FSheetPlace* PlaceOf(uint32_t Number, std::span<const uint32_t> PageList, std::span<const FSheetPlace> Places)
{
    const auto Found = std::find(PageList.begin(), PageList.end(), Number);
    // A bitmap that is on the page list but has no matching place counts as not placed.
    if (Found == PageList.end() || static_cast<size_t>(Found - PageList.begin()) >= Places.size())
    {
        return nullptr;
    }
    return &Places[static_cast<size_t>(Found - PageList.begin())];
}
} // namespace

uint32_t GlyphCodePoint(uint32_t CharacterByte, const FCodePageTable& Table)
{
    const uint32_t Byte = CharacterByte % 256;
    // Bytes below 0x80 keep their value, and higher ones index the table from 0x80, so byte 0xC0
    // reads Table[0x40].
    return Byte < 0x80 ? Byte : Table[Byte - 0x80];
}

std::string BuildBmFontText(const FGafFont& Font, std::string_view GafName, uint32_t FontNumber,
                            std::string_view PageFileName, std::span<const FBitmap> Bitmaps,
                            std::span<const uint32_t> PageList, std::span<const FSheetPlace> Places,
                            const FCodePageTable& Table)
{
    uint64_t ScaleWidth = 0;
    uint64_t ScaleHeight = 0;
    // PageList and Places pair by index, and only the length of the shorter one is walked.
    for (size_t Index = 0; Index < PageList.size() && Index < Places.size(); ++Index)
    {
        const FBitmap& Bitmap = Bitmaps[PageList[Index] - 1];
        ScaleWidth = std::max<uint64_t>(ScaleWidth, uint64_t{Places[Index].X} + Bitmap.Width);
        ScaleHeight = std::max<uint64_t>(ScaleHeight, uint64_t{Places[Index].Y} + Bitmap.Height);
    }
    std::string Chars;
    uint32_t CharCount = 0;
    const bool bProportional = (Font.Flags & 1) != 0;
    for (size_t Index = 0; Index < Font.Glyphs.size(); ++Index)
    {
        const FGafGlyph& Glyph = Font.Glyphs[Index];
        // The glyph at Index holds character byte Index + 1.
        const uint32_t Id = GlyphCodePoint(static_cast<uint32_t>(Index + 1), Table);
        if (IsValidBitmap(Glyph.Bitmap, Bitmaps.size()))
        {
            const FBitmap& Bitmap = Bitmaps[Glyph.Bitmap - 1];
            const FSheetPlace* Place = PlaceOf(Glyph.Bitmap, PageList, Places);
            // Bit 0 of Flags selects proportional spacing: e.g. CharSpacing 1 and a 7-pixel-wide
            // bitmap give an advance of 8. Otherwise every glyph advances by Font.Advance.
            const int64_t Advance = bProportional ? int64_t{Font.CharSpacing} + Bitmap.Width : int64_t{Font.Advance};
            // A glyph whose bitmap has no place on the page is written at 0,0.
            Chars += fmt::format("char id={} x={} y={} width={} height={} xoffset={} yoffset={} xadvance={} page=0 "
                                 "chnl=15\n",
                                 Id, Place ? Place->X : 0, Place ? Place->Y : 0, Bitmap.Width, Bitmap.Height,
                                 Glyph.OffsetX, Glyph.OffsetY, static_cast<int32_t>(Advance));
            ++CharCount;
        }
        else if (Index == SpaceGlyph)
        {
            Chars += fmt::format("char id=32 x=0 y=0 width=0 height=0 xoffset={} yoffset={} xadvance={} page=0 "
                                 "chnl=15\n",
                                 Glyph.OffsetX, Glyph.OffsetY, Font.Advance);
            ++CharCount;
        }
    }
    std::string Text = fmt::format("info face=\"{} {}\" size={} bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
                                   "smooth=0 aa=1 padding=0,0,0,0 spacing=1,1\n",
                                   GafName, FontNumber, Font.LineHeight);
    Text += fmt::format("common lineHeight={} base={} scaleW={} scaleH={} pages=1 packed=0\npage id=0 file=\"{}\"\n",
                        Font.LineHeight, Font.Baseline, ScaleWidth, ScaleHeight, PageFileName);
    Text += fmt::format("chars count={}\n", CharCount);
    Text += Chars;
    return Text;
}
