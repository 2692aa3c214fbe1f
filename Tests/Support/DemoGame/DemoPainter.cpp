/*
 * Implements FCanvas, a width-by-height buffer of RGB555 values filled with one value (Transparent
 * unless given). Every drawing call ends in Set, which clips to the canvas, so shapes may hang off
 * its edges. Filled shapes test each pixel's centre (x + 0.5, y + 0.5). Line stamps discs along
 * its length, and Text stamps scaled squares from the pixel glyphs. Bitmap copies the whole buffer
 * with an offset taken from a hot spot, and TrimmedBitmap copies only the box of drawn pixels.
 */
#include "Support/DemoGame/DemoPainter.h"

#include "Support/DemoGame/DemoPixelFont.h"

#include <algorithm>
#include <cmath>

namespace DemoGame
{
// Keeps the top five bits of each 8-bit channel: red in bits 10..14, green in 5..9 and blue in
// 0..4. For example, 0xFF00FF gives red 31, green 0 and blue 31, which is 0x7C1F, the Transparent
// value, so the result is nudged to 0x7C1E.
uint16_t Colour(uint32_t Rgb)
{
    const uint32_t Red = (Rgb >> 19) & 0x1F;
    const uint32_t Green = (Rgb >> 11) & 0x1F;
    const uint32_t Blue = (Rgb >> 3) & 0x1F;
    const auto Value = static_cast<uint16_t>((Red << 10) | (Green << 5) | Blue);
    // Keep drawn colours apart from the see-through value.
    return Value == Transparent ? static_cast<uint16_t>(Value ^ 1) : Value;
}

FCanvas::FCanvas(uint32_t Width, uint32_t Height, uint16_t Fill)
    : CanvasWidth(Width), CanvasHeight(Height), Pixels(static_cast<size_t>(Width) * Height, Fill)
{
}

// Points off the canvas are dropped without notice; the sign tests come first, so the unsigned
// casts only ever see non-negative values.
void FCanvas::Set(int32_t X, int32_t Y, uint16_t Value)
{
    if (X >= 0 && Y >= 0 && static_cast<uint32_t>(X) < CanvasWidth && static_cast<uint32_t>(Y) < CanvasHeight)
    {
        Pixels[static_cast<size_t>(Y) * CanvasWidth + static_cast<size_t>(X)] = Value;
    }
}

// A zero or negative width or height draws nothing.
void FCanvas::FillRect(int32_t X, int32_t Y, int32_t Width, int32_t Height, uint16_t Value)
{
    for (int32_t Row = Y; Row < Y + Height; ++Row)
    {
        for (int32_t Column = X; Column < X + Width; ++Column)
        {
            Set(Column, Row, Value);
        }
    }
}

void FCanvas::FrameRect(int32_t X, int32_t Y, int32_t Width, int32_t Height, uint16_t Value)
{
    FillRect(X, Y, Width, 1, Value);
    FillRect(X, Y + Height - 1, Width, 1, Value);
    FillRect(X, Y, 1, Height, Value);
    FillRect(X + Width - 1, Y, 1, Height, Value);
}

// Scans the bounding square and sets each pixel whose centre lies within Radius. For example,
// centre (7.5, 7.5) with radius 1.5 reaches the diagonal neighbours (distance squared 2 <= 2.25)
// but not pixels two columns away (4 > 2.25), so it fills a 3 x 3 block.
void FCanvas::FillCircle(float CentreX, float CentreY, float Radius, uint16_t Value)
{
    const auto Top = static_cast<int32_t>(std::floor(CentreY - Radius));
    const auto Bottom = static_cast<int32_t>(std::ceil(CentreY + Radius));
    const auto Left = static_cast<int32_t>(std::floor(CentreX - Radius));
    const auto Right = static_cast<int32_t>(std::ceil(CentreX + Radius));
    for (int32_t Y = Top; Y <= Bottom; ++Y)
    {
        for (int32_t X = Left; X <= Right; ++X)
        {
            const float DeltaX = static_cast<float>(X) + 0.5f - CentreX;
            const float DeltaY = static_cast<float>(Y) + 0.5f - CentreY;
            if (DeltaX * DeltaX + DeltaY * DeltaY <= Radius * Radius)
            {
                Set(X, Y, Value);
            }
        }
    }
}

// A pixel is inside when its centre lies on the same side of all three edges; accepting either
// sign makes the winding order irrelevant, and centres exactly on an edge count as inside.
void FCanvas::FillTriangle(FVector2 A, FVector2 B, FVector2 C, uint16_t Value)
{
    const auto Edge = [](FVector2 From, FVector2 To, float X, float Y)
    { return (To.X - From.X) * (Y - From.Y) - (To.Y - From.Y) * (X - From.X); };
    const auto Left = static_cast<int32_t>(std::floor(std::min({A.X, B.X, C.X})));
    const auto Right = static_cast<int32_t>(std::ceil(std::max({A.X, B.X, C.X})));
    const auto Top = static_cast<int32_t>(std::floor(std::min({A.Y, B.Y, C.Y})));
    const auto Bottom = static_cast<int32_t>(std::ceil(std::max({A.Y, B.Y, C.Y})));
    for (int32_t Y = Top; Y <= Bottom; ++Y)
    {
        for (int32_t X = Left; X <= Right; ++X)
        {
            const float PixelX = static_cast<float>(X) + 0.5f;
            const float PixelY = static_cast<float>(Y) + 0.5f;
            const float First = Edge(A, B, PixelX, PixelY);
            const float Second = Edge(B, C, PixelX, PixelY);
            const float Third = Edge(C, A, PixelX, PixelY);
            const bool bAllNonNegative = First >= 0 && Second >= 0 && Third >= 0;
            const bool bAllNonPositive = First <= 0 && Second <= 0 && Third <= 0;
            if (bAllNonNegative || bAllNonPositive)
            {
                Set(X, Y, Value);
            }
        }
    }
}

// Stamps Steps + 1 discs of radius Thickness / 2 evenly from From to To, about two per pixel of
// length so neighbouring discs overlap; a length of 10 gives 20 steps and 21 discs, and a zero
// length still stamps two discs at From.
void FCanvas::Line(FVector2 From, FVector2 To, float Thickness, uint16_t Value)
{
    const float Length = std::hypot(To.X - From.X, To.Y - From.Y);
    const int32_t Steps = std::max(1, static_cast<int32_t>(std::ceil(Length * 2)));
    for (int32_t Step = 0; Step <= Steps; ++Step)
    {
        const float Along = static_cast<float>(Step) / static_cast<float>(Steps);
        FillCircle(From.X + (To.X - From.X) * Along, From.Y + (To.Y - From.Y) * Along, Thickness / 2, Value);
    }
}

// Each glyph row is a byte whose highest bit is column 0; the pen advances by the glyph width plus
// one blank column, times Scale, so drawing on a scratch canvas measures a string.
int32_t FCanvas::Text(int32_t X, int32_t Y, std::string_view Text, uint16_t Value, int32_t Scale)
{
    for (const char Character : Text)
    {
        const FPixelGlyph& Glyph = PixelGlyph(static_cast<uint8_t>(Character));
        for (int32_t Row = 0; Row < PixelFontHeight; ++Row)
        {
            for (int32_t Column = 0; Column < Glyph.Width; ++Column)
            {
                if (Glyph.Rows[static_cast<size_t>(Row)] & (0x80u >> Column))
                {
                    FillRect(X + Column * Scale, Y + Row * Scale, Scale, Scale, Value);
                }
            }
        }
        X += (Glyph.Width + 1) * Scale;
    }
    return X;
}

// The hot spot is the integer half of each size, so a 15 x 15 canvas gets (7, 7).
FBitmap FCanvas::Bitmap() const
{
    return Bitmap(static_cast<int32_t>(CanvasWidth / 2), static_cast<int32_t>(CanvasHeight / 2));
}

// The bitmap's offset is the negated hot spot, placing its top-left corner HotX, HotY up and left
// of the drawing position.
FBitmap FCanvas::Bitmap(int32_t HotX, int32_t HotY) const
{
    FBitmap Result;
    Result.Width = CanvasWidth;
    Result.Height = CanvasHeight;
    Result.X = -HotX;
    Result.Y = -HotY;
    Result.KeyColour = Transparent;
    Result.Pixels = Pixels;
    return Result;
}

// Finds the bounding box of all pixels other than Transparent, then copies only those rows and
// columns.
FBitmap FCanvas::TrimmedBitmap() const
{
    int32_t Left = static_cast<int32_t>(CanvasWidth);
    int32_t Top = static_cast<int32_t>(CanvasHeight);
    int32_t Right = -1;
    int32_t Bottom = -1;
    for (int32_t Y = 0; Y < static_cast<int32_t>(CanvasHeight); ++Y)
    {
        for (int32_t X = 0; X < static_cast<int32_t>(CanvasWidth); ++X)
        {
            if (Pixels[static_cast<size_t>(Y) * CanvasWidth + static_cast<size_t>(X)] != Transparent)
            {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
        }
    }
    // A canvas with nothing drawn falls back to the full, untrimmed picture.
    if (Right < 0)
    {
        return Bitmap();
    }
    FBitmap Result;
    Result.Width = static_cast<uint32_t>(Right - Left + 1);
    Result.Height = static_cast<uint32_t>(Bottom - Top + 1);
    // For example, a 640-wide canvas whose first drawn column is 300 gets X = 300 - 320 = -20, the
    // same place that column holds in Bitmap().
    Result.X = Left - static_cast<int32_t>(CanvasWidth / 2);
    Result.Y = Top - static_cast<int32_t>(CanvasHeight / 2);
    Result.KeyColour = Transparent;
    for (int32_t Y = Top; Y <= Bottom; ++Y)
    {
        const auto Row = Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(Y) * CanvasWidth);
        Result.Pixels.insert(Result.Pixels.end(), Row + Left, Row + Right + 1);
    }
    return Result;
}
} // namespace DemoGame
