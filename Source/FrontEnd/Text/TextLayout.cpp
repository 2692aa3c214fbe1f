/*
 * Lays out text for the game fonts and turns the layout into draw commands. LayoutGlyphs moves a
 * pen across the bytes, handling newlines, tabs and word wrap, and asks GlyphFor and Advance about
 * each character. WordPassesWrap looks ahead over a whole word before its first glyph is placed.
 * AppendTextCommands runs the layout and adds colour, alpha and each bitmap's hot spot.
 */
#include "FrontEnd/Text/TextLayout.h"

#include <algorithm>

namespace
{
constexpr uint8_t Newline = 10;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Tab = 9;
constexpr uint8_t Space = 32;

// Font metrics come from game files: sums wrap around instead of overflowing.
int32_t Plus(int32_t A, int32_t B)
{
    // Example: 2147483647 plus 1 gives -2147483648 instead of undefined behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}

bool IsProportional(const FGafFont& Font)
{
    // Bit 0 of the flags switches on width-based advance and the extra line gap.
    return (Font.Flags & 1) != 0;
}

bool EndsWord(uint8_t Char)
{
    // Control bytes also end a word, so the word after a newline is tested for wrap.
    return Char == Space || Char == Tab || Char < Space;
}

// The glyph that draws a character, or null for one drawn as a space.
const FGafGlyph* GlyphFor(const FGafFont& Font, uint8_t Char)
{
    // The menu fonts have no glyph of their own for the tilde: it shows the
    // per-cent sign, which lets texts show a per-cent after printf.
    const uint8_t Code = Char == '~' ? '%' : Char;
    // Bytes index the table from 1, so code 65 reads Glyphs[64]; space, 0 and codes past the table
    // have no glyph.
    if (Code == Space || Code == 0 || Code > Font.Glyphs.size())
    {
        return nullptr;
    }
    const FGafGlyph& Glyph = Font.Glyphs[Code - 1];
    return Glyph.Bitmap == 0 ? nullptr : &Glyph;
}

int32_t WidthOf(std::span<const uint32_t> Widths, uint32_t Bitmap)
{
    return Bitmap >= 1 && Bitmap <= Widths.size() ? static_cast<int32_t>(Widths[Bitmap - 1]) : 0;
}

int32_t Advance(const FGafFont& Font, const FGafGlyph* Glyph, std::span<const uint32_t> Widths)
{
    // Example: a proportional glyph 9 wide with spacing 1 advances 10. A missing glyph, a zero
    // width or a fixed font uses the font's advance.
    if (Glyph && IsProportional(Font))
    {
        const int32_t Width = WidthOf(Widths, Glyph->Bitmap);
        if (Width != 0)
        {
            return Plus(Width, Font.CharSpacing);
        }
    }
    return Font.Advance;
}

int32_t LineStep(const FGafFont& Font)
{
    return Plus(Font.LineHeight, IsProportional(Font) ? Font.LineGap : 0);
}

// Whether the word starting at Index reaches past the wrap x from the pen.
bool WordPassesWrap(const FGafFont& Font, std::string_view Text, size_t Index, int32_t PenX, int32_t WrapX,
                    std::span<const uint32_t> Widths)
{
    // Right starts one left of the pen, so a glyph whose last pixel lands exactly on the wrap x
    // still fits; with pen 630 and width 10 it ends at 639.
    int32_t Right = Plus(PenX, -1);
    for (; Index < Text.size() && !EndsWord(static_cast<uint8_t>(Text[Index])); ++Index)
    {
        const FGafGlyph* Glyph = GlyphFor(Font, static_cast<uint8_t>(Text[Index]));
        if (!Glyph)
        {
            continue;
        }
        if (int64_t{WrapX} < int64_t{Right} + Glyph->OffsetX + WidthOf(Widths, Glyph->Bitmap))
        {
            return true;
        }
        Right = Plus(Right, Advance(Font, Glyph, Widths));
    }
    return false;
}

struct FPen
{
    int32_t X = 0;
    int32_t Y = 0;
};
} // namespace

std::vector<uint32_t> CollectBitmapWidths(std::span<const FBitmap> Bitmaps)
{
    std::vector<uint32_t> Widths;
    Widths.reserve(Bitmaps.size());
    for (const FBitmap& Bitmap : Bitmaps)
    {
        Widths.push_back(Bitmap.Width);
    }
    return Widths;
}

std::vector<FGlyphPlacement> LayoutGlyphs(const FGafFont& Font, std::string_view Text, int32_t X, int32_t Y,
                                          std::span<const uint32_t> Widths, std::optional<int32_t> WrapX, int32_t* EndX)
{
    std::vector<FGlyphPlacement> Placements;
    Placements.reserve(Text.size());
    FPen Pen{X, Y};
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const uint8_t Char = static_cast<uint8_t>(Text[Index]);
        if (Char == Newline)
        {
            // A newline returns the pen to the starting x, not to 0.
            Pen = {X, Plus(Pen.Y, LineStep(Font))};
            continue;
        }
        if (Char == CarriageReturn)
        {
            continue;
        }
        if (Char == Tab)
        {
            const int64_t Stop = int64_t{8} * Font.Advance;
            if (Stop != 0)
            {
                // Tab stops are measured from 0, not from X. Example: an advance of 8 gives
                // 64-pixel stops, and a pen at 70 moves to 70 + 64 - 6 = 128.
                Pen.X = static_cast<int32_t>(static_cast<uint32_t>(Pen.X + Stop - Pen.X % Stop));
            }
            continue;
        }
        if (Char < Space)
        {
            // Any other control byte ends the layout, and the end x is the pen at that point.
            break;
        }
        const bool bStartsWord = Index == 0 || EndsWord(static_cast<uint8_t>(Text[Index - 1]));
        // Wrap is tested once per word, at its first character, and never for a word that already
        // starts a line, so a word too long for any line stays whole on its own line.
        if (WrapX && Char != Space && bStartsWord && Pen.X != X &&
            WordPassesWrap(Font, Text, Index, Pen.X, *WrapX, Widths))
        {
            Pen = {X, Plus(Pen.Y, LineStep(Font))};
        }
        const FGafGlyph* Glyph = GlyphFor(Font, Char);
        if (Glyph)
        {
            Placements.push_back({Glyph->Bitmap, Plus(Pen.X, Glyph->OffsetX), Plus(Pen.Y, Glyph->OffsetY)});
            if (Glyph->OverlayBitmap != 0)
            {
                Placements.push_back(
                    {Glyph->OverlayBitmap, Plus(Pen.X, Glyph->OverlayOffsetX), Plus(Pen.Y, Glyph->OverlayOffsetY)});
            }
        }
        // Characters without a glyph, including space, still move the pen.
        Pen.X = Plus(Pen.X, Advance(Font, Glyph, Widths));
    }
    if (EndX)
    {
        *EndX = Pen.X;
    }
    return Placements;
}

uint32_t TextDiffuse(const FGafFont& Font, const FTextColour& Colour)
{
    return MultiplyColor(Font.Diffuse, Colour.Multiply);
}

uint32_t TextSpecular(const FGafFont& Font, const FTextColour& Colour)
{
    uint32_t Result = 0;
    for (uint32_t Shift : {16u, 8u, 0u})
    {
        // Each colour byte is added separately and capped at 255, and the top byte stays 0.
        // Example: 200 + 100 gives 255.
        const uint32_t Sum = ((Font.Specular >> Shift) & 0xFF) + ((Colour.Add >> Shift) & 0xFF);
        Result |= std::min<uint32_t>(255, Sum) << Shift;
    }
    return Result;
}

void AppendTextCommands(std::vector<FDrawCommand>& Commands, uint8_t Source, const FGafFont& Font,
                        std::span<const FBitmap> Bitmaps, std::span<const uint32_t> Widths, int32_t X, int32_t Y,
                        std::string_view Text, const FTextColour& Colour, std::optional<int32_t> WrapX, int32_t* EndX)
{
    const uint32_t Diffuse = TextDiffuse(Font, Colour);
    const uint32_t Specular = TextSpecular(Font, Colour);
    // Draw modes 4 and 5 get half alpha, 128/255; every other mode draws opaque.
    const float Alpha = (Font.DrawMode & ~1u) == 4 ? 128.0f / 255.0f : 1.0f;
    for (const FGlyphPlacement& Placement : LayoutGlyphs(Font, Text, X, Y, Widths, WrapX, EndX))
    {
        // Layout only yields non-zero bitmap numbers, so once this check passes, Bitmap - 1 below
        // is in range.
        if (Placement.Bitmap > Bitmaps.size())
        {
            continue;
        }
        const FBitmap& Bitmap = Bitmaps[Placement.Bitmap - 1];
        FDrawCommand Command;
        Command.Source = Source;
        Command.Frame.Bitmap = Placement.Bitmap;
        // The hot spot is negated because the sheet adds it back when drawing, so the bitmap's top
        // left lands on the placement.
        Command.Frame.OffsetX = -Bitmap.X;
        Command.Frame.OffsetY = -Bitmap.Y;
        Command.Frame.DrawFlags = Font.DrawMode;
        Command.X = static_cast<float>(Placement.X);
        Command.Y = static_cast<float>(Placement.Y);
        Command.Diffuse = Diffuse;
        Command.Specular = Specular;
        Command.Alpha = Alpha;
        Commands.push_back(Command);
    }
}
