/*
 * Reads an uncompressed or run-length true-colour TGA file into a top-to-bottom RGBA image, and
 * from that into an RGB555 bitmap. ReadHeader accepts only 16, 24 and 32-bit pictures with no
 * colour map and sides of 1 to 4096. ReadTga then checks that the bytes after the header and ID
 * field could hold the pixels before it allocates anything. It decodes the pixels in file row
 * order with DecodeRaw or DecodeRunLength, then flips the rows when the descriptor does not mark
 * the file top-down. StoreRgba is where each stored value becomes four output bytes.
 */
#include "Resources/Images/Tga.h"

#include "Core/LittleEndian.h"
#include "Resources/Images/TgaLayout.h"

#include <algorithm>

using namespace TgaLayout;

namespace
{
// What ReadHeader takes from the 18 header bytes; DataStart is the first pixel byte, just past the
// image ID field.
struct FTgaHeader
{
    uint8_t Type = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BytesPerPixel = 0;
    bool bTopDown = false;
    size_t DataStart = 0;
};

std::optional<FTgaHeader> ReadHeader(std::span<const uint8_t> File)
{
    if (File.size() < HeaderSize)
    {
        return std::nullopt;
    }
    FTgaHeader Header;
    Header.Type = File[ImageTypeAt];
    Header.Width = ReadU16(File, WidthAt);
    Header.Height = ReadU16(File, HeightAt);
    const uint8_t Depth = File[DepthAt];
    // 16, 24 and 32 bits give 2, 3 and 4 bytes a value; every other depth is turned away below.
    Header.BytesPerPixel = Depth / 8u;
    Header.bTopDown = (File[DescriptorAt] & DescriptorTopDown) != 0;
    Header.DataStart = HeaderSize + File[IdLengthAt];
    const bool bKnownType = Header.Type == TypeTrueColour || Header.Type == TypeRunLength;
    const bool bKnownDepth = Depth == 16 || Depth == 24 || Depth == 32;
    // DataStart may equal the file size here; whether the pixels fit is left to ReadTga's size
    // check.
    if (File[ColourMapTypeAt] != 0 || !bKnownType || !bKnownDepth || !IsValidSide(Header.Width) ||
        !IsValidSide(Header.Height) || File.size() < Header.DataStart)
    {
        return std::nullopt;
    }
    return Header;
}

// The fewest file bytes that can hold the pixels, so that nothing is
// allocated for a picture whose data cannot be there.
uint64_t MinimumDataSize(const FTgaHeader& Header)
{
    const uint64_t PixelCount = uint64_t{Header.Width} * Header.Height;
    if (Header.Type == TypeTrueColour)
    {
        return PixelCount * Header.BytesPerPixel;
    }
    // Each packet covers at most 128 pixels and holds its header byte and at least one value.
    // Example: 300 pixels at 24 bits need at least 3 packets of 4 bytes, so 12 bytes.
    const uint64_t Packets = (PixelCount + MaxPacketCount - 1) / MaxPacketCount;
    return Packets * (1 + Header.BytesPerPixel);
}

// Writes red, green, blue and 255 from one stored value. Sixteen-bit values hold five bits each of
// red, green and blue at shifts 10, 5 and 0, and their top bit is dropped. Wider values are stored
// blue, green, red, and the fourth byte of a 32-bit value is ignored.
void StoreRgba(std::span<const uint8_t> Value, uint32_t BytesPerPixel, uint8_t* Out)
{
    if (BytesPerPixel == 2)
    {
        const uint32_t Packed = Value[0] | (Value[1] << 8);
        for (int Shift : {10, 5, 0})
        {
            // Widening repeats the top bits in the low ones, so 31 becomes 255 and 16 becomes 132.
            const uint32_t Component = (Packed >> Shift) & 0x1F;
            *Out++ = static_cast<uint8_t>((Component << 3) | (Component >> 2));
        }
    }
    else
    {
        *Out++ = Value[2];
        *Out++ = Value[1];
        *Out++ = Value[0];
    }
    *Out = 255;
}

// Fills Out (file order, four bytes a pixel) from the pixel data.
// The caller has checked that every value is present.
void DecodeRaw(std::span<const uint8_t> Data, const FTgaHeader& Header, std::vector<uint8_t>& Out)
{
    const size_t PixelCount = Out.size() / 4;
    for (size_t Pixel = 0; Pixel < PixelCount; ++Pixel)
    {
        StoreRgba(Data.subspan(Pixel * Header.BytesPerPixel, Header.BytesPerPixel), Header.BytesPerPixel,
                  &Out[Pixel * 4]);
    }
}

bool DecodeRunLength(std::span<const uint8_t> Data, const FTgaHeader& Header, std::vector<uint8_t>& Out)
{
    const size_t PixelCount = Out.size() / 4;
    const size_t ValueSize = Header.BytesPerPixel;
    size_t Pos = 0;
    size_t Pixel = 0;
    while (Pixel < PixelCount)
    {
        if (Pos >= Data.size())
        {
            return false;
        }
        const uint8_t PacketHeader = Data[Pos++];
        // A packet that reaches past the last pixel is cut to the pixels left, and only the values
        // for the cut count are read.
        const size_t Count = std::min<size_t>((PacketHeader & 0x7F) + 1u, PixelCount - Pixel);
        // A run packet stores one value for all Count pixels; a raw packet stores Count values one
        // after another.
        const bool bRun = (PacketHeader & RunPacketBit) != 0;
        const size_t PacketBytes = bRun ? ValueSize : Count * ValueSize;
        if (Data.size() - Pos < PacketBytes)
        {
            return false;
        }
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const size_t ValueAt = Pos + (bRun ? 0 : Index * ValueSize);
            StoreRgba(Data.subspan(ValueAt, ValueSize), Header.BytesPerPixel, &Out[(Pixel + Index) * 4]);
        }
        Pos += PacketBytes;
        Pixel += Count;
    }
    return true;
}

void FlipRows(FImageRgba& Image)
{
    const size_t RowBytes = size_t{Image.Width} * 4;
    // Height is at least 1, so Bottom never wraps; in an odd height the middle row stays where it
    // is.
    for (size_t Top = 0, Bottom = Image.Height - 1; Top < Bottom; ++Top, --Bottom)
    {
        std::swap_ranges(Image.Pixels.begin() + Top * RowBytes, Image.Pixels.begin() + (Top + 1) * RowBytes,
                         Image.Pixels.begin() + Bottom * RowBytes);
    }
}
} // namespace

std::optional<FImageRgba> ReadTga(std::span<const uint8_t> File)
{
    const auto Header = ReadHeader(File);
    if (!Header)
    {
        return std::nullopt;
    }
    const auto Data = File.subspan(Header->DataStart);
    // This check comes before the pixel buffer is sized, so a header that claims 4096 by 4096
    // pixels over a few bytes allocates nothing.
    if (Data.size() < MinimumDataSize(*Header))
    {
        return std::nullopt;
    }

    FImageRgba Image;
    Image.Width = Header->Width;
    Image.Height = Header->Height;
    Image.Pixels.resize(size_t{Image.Width} * Image.Height * 4);
    if (Header->Type == TypeTrueColour)
    {
        DecodeRaw(Data, *Header, Image.Pixels);
    }
    else if (!DecodeRunLength(Data, *Header, Image.Pixels))
    {
        return std::nullopt;
    }
    if (!Header->bTopDown)
    {
        FlipRows(Image);
    }
    return Image;
}

std::optional<FBitmap> LoadTgaBitmap(std::span<const uint8_t> File)
{
    const auto Image = ReadTga(File);
    if (!Image)
    {
        return std::nullopt;
    }
    FBitmap Bitmap;
    Bitmap.Width = Image->Width;
    Bitmap.Height = Image->Height;
    Bitmap.Pixels.resize(size_t{Image->Width} * Image->Height);
    for (size_t Pixel = 0; Pixel < Bitmap.Pixels.size(); ++Pixel)
    {
        const uint8_t* Rgba = &Image->Pixels[Pixel * 4];
        // Each component keeps only its top five bits, and alpha is dropped.
        Bitmap.Pixels[Pixel] = PackRgb555(Rgba[0], Rgba[1], Rgba[2]);
    }
    return Bitmap;
}
