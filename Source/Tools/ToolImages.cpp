#include "Tools/ToolImages.h"

#include "Resources/Images/Tga.h"

#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace
{
bool HasAllPixels(const FImageRgba& Image)
{
    return Image.Pixels.size() == uint64_t{Image.Width} * Image.Height * 4;
}

void AppendToVector(void* Context, void* Data, int Size)
{
    auto* Out = static_cast<std::vector<uint8_t>*>(Context);
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    Out->insert(Out->end(), Bytes, Bytes + Size);
}

uint16_t RgbaToRgb555(const uint8_t* Pixel)
{
    return static_cast<uint16_t>((Pixel[0] >> 3) << 10 | (Pixel[1] >> 3) << 5 | (Pixel[2] >> 3));
}

// A bitmap word after widening to RGBA and cutting back: its unused top bit
// is lost, and an opaque word that then equals the key colour moves off it.
uint16_t WordAsCut(uint16_t Word, uint16_t KeyColour)
{
    if (Word == KeyColour)
    {
        return KeyColour;
    }
    const uint16_t Kept = Word & 0x7FFF;
    return Kept == KeyColour ? static_cast<uint16_t>(Kept ^ 1) : Kept;
}

uint8_t Widen5To8(uint32_t Channel)
{
    return static_cast<uint8_t>(Channel << 3 | Channel >> 2);
}
} // namespace

std::optional<std::vector<uint8_t>> EncodePng(const FImageRgba& Image)
{
    if (Image.Width == 0 || Image.Height == 0 || !HasAllPixels(Image))
    {
        return std::nullopt;
    }
    if (Image.Width > INT_MAX / 4 || Image.Height > INT_MAX)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> Out;
    const int Width = static_cast<int>(Image.Width);
    if (!stbi_write_png_to_func(AppendToVector, &Out, Width, static_cast<int>(Image.Height), 4, Image.Pixels.data(),
                                Width * 4))
    {
        return std::nullopt;
    }
    return Out;
}

std::optional<FBitmap> CropToBitmap(const FImageRgba& Image, uint32_t X, uint32_t Y, uint32_t Width, uint32_t Height,
                                    uint16_t KeyColour)
{
    if (X > Image.Width || Image.Width - X < Width || Y > Image.Height || Image.Height - Y < Height)
    {
        return std::nullopt;
    }
    if (!HasAllPixels(Image))
    {
        return std::nullopt;
    }
    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.KeyColour = KeyColour;
    // Sized once and written in place: a push per pixel cost more than the
    // conversion itself.
    Bitmap.Pixels.resize(uint64_t{Width} * Height);
    uint16_t* Out = Bitmap.Pixels.data();
    for (uint32_t Row = 0; Row < Height; ++Row)
    {
        const uint8_t* Pixel = Image.Pixels.data() + (uint64_t{Y + Row} * Image.Width + X) * 4;
        // Without branches: transparent and opaque pixels mix unpredictably.
        for (uint32_t Column = 0; Column < Width; ++Column, Pixel += 4)
        {
            const uint16_t Word = RgbaToRgb555(Pixel);
            const uint16_t Opaque = Word == KeyColour ? static_cast<uint16_t>(Word ^ 1) : Word;
            *Out++ = Pixel[3] < 128 ? KeyColour : Opaque;
        }
    }
    return Bitmap;
}

FImageRgba BitmapToRgba(const FBitmap& Bitmap)
{
    FImageRgba Image;
    Image.Width = Bitmap.Width;
    Image.Height = Bitmap.Height;
    const uint64_t PixelCount = uint64_t{Bitmap.Width} * Bitmap.Height;
    Image.Pixels.assign(PixelCount * 4, 0);
    const uint64_t Filled = std::min<uint64_t>(PixelCount, Bitmap.Pixels.size());
    for (uint64_t I = 0; I < Filled; ++I)
    {
        const uint16_t Word = Bitmap.Pixels[I];
        if (Word == Bitmap.KeyColour)
        {
            continue;
        }
        uint8_t* Pixel = Image.Pixels.data() + I * 4;
        Pixel[0] = Widen5To8((Word >> 10) & 0x1F);
        Pixel[1] = Widen5To8((Word >> 5) & 0x1F);
        Pixel[2] = Widen5To8(Word & 0x1F);
        Pixel[3] = 255;
    }
    return Image;
}

FBitmap DrawBitmapAsCut(const FBitmap& Bitmap, uint32_t Width, uint32_t Height, uint64_t X, uint64_t Y, bool bMirrorX,
                        bool bMirrorY)
{
    FBitmap Cut;
    Cut.Width = Width;
    Cut.Height = Height;
    Cut.KeyColour = Bitmap.KeyColour;
    Cut.Pixels.assign(uint64_t{Width} * Height, Bitmap.KeyColour);
    if (X >= Width || Y >= Height)
    {
        return Cut;
    }
    const uint32_t Columns = static_cast<uint32_t>(std::min<uint64_t>(Bitmap.Width, Width - X));
    const uint32_t Rows = static_cast<uint32_t>(std::min<uint64_t>(Bitmap.Height, Height - Y));
    const uint64_t Filled = std::min<uint64_t>(uint64_t{Bitmap.Width} * Bitmap.Height, Bitmap.Pixels.size());
    for (uint32_t Row = 0; Row < Rows; ++Row)
    {
        const uint64_t SourceRow = bMirrorY ? Bitmap.Height - 1 - Row : Row;
        uint16_t* Out = Cut.Pixels.data() + (Y + Row) * Width + X;
        for (uint32_t Column = 0; Column < Columns; ++Column)
        {
            const uint64_t Index = SourceRow * Bitmap.Width + (bMirrorX ? Bitmap.Width - 1 - Column : Column);
            if (Index < Filled)
            {
                Out[Column] = WordAsCut(Bitmap.Pixels[Index], Bitmap.KeyColour);
            }
        }
    }
    return Cut;
}

void BlitRgba(FImageRgba& Sheet, const FImageRgba& Source, uint32_t X, uint32_t Y, bool bMirrorX, bool bMirrorY)
{
    if (!HasAllPixels(Sheet) || !HasAllPixels(Source) || X >= Sheet.Width || Y >= Sheet.Height)
    {
        return;
    }
    const uint32_t Columns = std::min(Source.Width, Sheet.Width - X);
    const uint32_t Rows = std::min(Source.Height, Sheet.Height - Y);
    for (uint32_t Row = 0; Row < Rows; ++Row)
    {
        const uint32_t SourceRow = bMirrorY ? Source.Height - 1 - Row : Row;
        uint8_t* To = Sheet.Pixels.data() + (uint64_t{Y + Row} * Sheet.Width + X) * 4;
        const uint8_t* FromRow = Source.Pixels.data() + uint64_t{SourceRow} * Source.Width * 4;
        if (!bMirrorX)
        {
            std::memcpy(To, FromRow, uint64_t{Columns} * 4);
            continue;
        }
        for (uint32_t Column = 0; Column < Columns; ++Column)
        {
            std::memcpy(To + uint64_t{Column} * 4, FromRow + uint64_t{Source.Width - 1 - Column} * 4, 4);
        }
    }
}

FFrameCorner PlaceMirrored(const FGafFrame& Frame, const FBitmap& Bitmap)
{
    // Wrap-around arithmetic, as the sheets were always laid out with it.
    const uint32_t FrameX = static_cast<uint32_t>(Frame.OffsetX);
    const uint32_t FrameY = static_cast<uint32_t>(Frame.OffsetY);
    const uint32_t HotX = static_cast<uint32_t>(Bitmap.X);
    const uint32_t HotY = static_cast<uint32_t>(Bitmap.Y);
    const uint32_t Left = Frame.bMirrorX ? FrameX - Bitmap.Width - HotX : FrameX + HotX;
    const uint32_t Top = Frame.bMirrorY ? FrameY - Bitmap.Height - HotY : FrameY + HotY;
    return {static_cast<int32_t>(Left), static_cast<int32_t>(Top)};
}

std::optional<std::vector<uint8_t>> PngToTga(std::span<const uint8_t> Png, std::span<const uint8_t> PresentTga)
{
    const auto Image = DecodePng(Png);
    if (!Image)
    {
        return std::nullopt;
    }
    return EncodeTgaLikeSource(*Image, PresentTga);
}
