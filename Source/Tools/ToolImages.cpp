#include "Tools/ToolImages.h"

#include "Resources/Images/Tga.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace
{
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate cannot expand data by more than about 1032 to 1; a header that
// claims more rows than the compressed bytes could give is refused before
// the decoder allocates for it.
constexpr uint64_t MaxDeflateExpansion = 1032;

bool HasPngSignature(std::span<const uint8_t> Bytes)
{
    return Bytes.size() >= sizeof(PngSignature) && std::memcmp(Bytes.data(), PngSignature, sizeof(PngSignature)) == 0;
}

uint32_t ReadBigEndian32(const uint8_t* Bytes)
{
    return uint32_t{Bytes[0]} << 24 | uint32_t{Bytes[1]} << 16 | uint32_t{Bytes[2]} << 8 | uint32_t{Bytes[3]};
}

// Every chunk up to IEND lies within the file. stb_image grows its buffer to
// the length that a data chunk claims before it reads the chunk, so a few
// bytes that claim gigabytes must be refused before they reach it.
bool HasChunksWithinFile(std::span<const uint8_t> Bytes)
{
    constexpr size_t ChunkFrame = 12;
    size_t Offset = sizeof(PngSignature);
    while (Offset < Bytes.size())
    {
        const size_t Left = Bytes.size() - Offset;
        if (Left < ChunkFrame)
        {
            return false;
        }
        const uint32_t Length = ReadBigEndian32(Bytes.data() + Offset);
        if (Length > Left - ChunkFrame)
        {
            return false;
        }
        if (std::memcmp(Bytes.data() + Offset + 4, "IEND", 4) == 0)
        {
            return true;
        }
        Offset += ChunkFrame + Length;
    }
    return true;
}

// The file without its empty data chunks. They add nothing to the picture,
// and stb_image would offset its still-null data buffer by their length.
// Called only on files whose chunks lie within the file.
std::vector<uint8_t> WithoutEmptyDataChunks(std::span<const uint8_t> Bytes)
{
    constexpr size_t ChunkFrame = 12;
    std::vector<uint8_t> Kept(Bytes.begin(), Bytes.begin() + sizeof(PngSignature));
    size_t Offset = sizeof(PngSignature);
    while (Offset + ChunkFrame <= Bytes.size())
    {
        const size_t End = Offset + ChunkFrame + ReadBigEndian32(Bytes.data() + Offset);
        const bool bEmptyData = End == Offset + ChunkFrame && std::memcmp(Bytes.data() + Offset + 4, "IDAT", 4) == 0;
        if (!bEmptyData)
        {
            Kept.insert(Kept.end(), Bytes.begin() + Offset, Bytes.begin() + End);
        }
        if (std::memcmp(Bytes.data() + Offset + 4, "IEND", 4) == 0)
        {
            return Kept;
        }
        Offset = End;
    }
    Kept.insert(Kept.end(), Bytes.begin() + Offset, Bytes.end());
    return Kept;
}

bool IsPlausiblePngSize(uint64_t Width, uint64_t Height, size_t FileSize)
{
    if (Width == 0 || Height == 0 || Width * Height > MaxPngPixels)
    {
        return false;
    }
    // The least a row can take: one filter byte and one bit a pixel.
    const uint64_t LeastRawBytes = Height * (1 + (Width + 7) / 8);
    return LeastRawBytes <= (FileSize + 64) * MaxDeflateExpansion;
}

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

uint8_t Widen5To8(uint32_t Channel)
{
    return static_cast<uint8_t>(Channel << 3 | Channel >> 2);
}
} // namespace

std::optional<FImageRgba> DecodePng(std::span<const uint8_t> Bytes)
{
    if (!HasPngSignature(Bytes) || Bytes.size() > static_cast<size_t>(INT_MAX) || !HasChunksWithinFile(Bytes))
    {
        return std::nullopt;
    }
    const std::vector<uint8_t> Clean = WithoutEmptyDataChunks(Bytes);
    const int Length = static_cast<int>(Clean.size());
    int Width = 0, Height = 0, Channels = 0;
    if (!stbi_info_from_memory(Clean.data(), Length, &Width, &Height, &Channels))
    {
        return std::nullopt;
    }
    if (Width <= 0 || Height <= 0 || !IsPlausiblePngSize(uint64_t(Width), uint64_t(Height), Bytes.size()))
    {
        return std::nullopt;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> Pixels(
        stbi_load_from_memory(Clean.data(), Length, &Width, &Height, &Channels, 4), stbi_image_free);
    if (!Pixels || Width <= 0 || Height <= 0)
    {
        return std::nullopt;
    }
    FImageRgba Image;
    Image.Width = static_cast<uint32_t>(Width);
    Image.Height = static_cast<uint32_t>(Height);
    Image.Pixels.assign(Pixels.get(), Pixels.get() + uint64_t{Image.Width} * Image.Height * 4);
    return Image;
}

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
        for (uint32_t Column = 0; Column < Width; ++Column, Pixel += 4)
        {
            if (Pixel[3] < 128)
            {
                *Out++ = KeyColour;
                continue;
            }
            const uint16_t Word = RgbaToRgb555(Pixel);
            *Out++ = Word == KeyColour ? static_cast<uint16_t>(Word ^ 1) : Word;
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
