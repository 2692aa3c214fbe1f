// Any font metrics, glyph table, wrap width and text as the text and credits
// screens lay them out (both come from game files). Nothing may crash or
// overflow; every command names a bitmap that exists and a character gives
// at most two (its glyph and the glyph's overlay).

#include "FrontEnd/Text/TextLayout.h"
#include "FuzzByteReader.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
int32_t Int(FFuzzByteReader& In)
{
    const uint32_t Low = In.Word();
    return static_cast<int32_t>(Low | uint32_t{In.Word()} << 16);
}

FGafFont ReadFont(FFuzzByteReader& In, size_t BitmapCount)
{
    FGafFont Font;
    Font.Flags = In.Byte();
    Font.LineGap = Int(In);
    Font.CharSpacing = Int(In);
    Font.Advance = Int(In);
    Font.LineHeight = Int(In);
    Font.Baseline = Int(In);
    const size_t Glyphs = In.Byte();
    for (size_t Index = 0; Index < Glyphs; ++Index)
    {
        // Some glyphs name bitmaps the file does not have.
        FGafGlyph Glyph;
        Glyph.Bitmap = In.Byte() % (BitmapCount + 3);
        Glyph.OffsetX = static_cast<int8_t>(In.Byte());
        Glyph.OffsetY = static_cast<int8_t>(In.Byte());
        Glyph.OverlayBitmap = In.Byte() % (BitmapCount + 3);
        Font.Glyphs.push_back(Glyph);
    }
    return Font;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FFuzzByteReader In(Data, Size);
    std::vector<FBitmap> Bitmaps(In.Byte() % 8);
    for (FBitmap& Bitmap : Bitmaps)
    {
        Bitmap.Width = In.Byte();
        Bitmap.Height = 1;
        Bitmap.Pixels.assign(Bitmap.Width, 0x7FFF);
    }
    const FGafFont Font = ReadFont(In, Bitmaps.size());
    const int32_t X = Int(In);
    const int32_t Y = Int(In);
    const uint8_t WrapFlag = In.Byte();
    const int32_t WrapValue = Int(In);
    const std::optional<int32_t> Wrap = (WrapFlag & 1) != 0 ? std::optional(WrapValue) : std::nullopt;
    const std::string_view Text = In.Rest();

    const std::vector<uint32_t> Widths = CollectBitmapWidths(Bitmaps);
    std::vector<FDrawCommand> Commands;
    int32_t EndX = 0;
    AppendTextCommands(Commands, 7, Font, Bitmaps, Widths, X, Y, Text, {}, Wrap, &EndX);
    if (Commands.size() > 2 * Text.size())
    {
        std::abort();
    }
    for (const FDrawCommand& Command : Commands)
    {
        if (Command.Frame.Bitmap == 0 || Command.Frame.Bitmap > Bitmaps.size())
        {
            std::abort();
        }
    }
    const std::vector<FGlyphPlacement> Placed = LayoutGlyphs(Font, Text, X, Y, Widths, Wrap);
    if (Placed.size() < Commands.size())
    {
        std::abort();
    }
    return 0;
}
