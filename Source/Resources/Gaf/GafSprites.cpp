/*
 * Decodes the 16-bit bitmaps of GAF files and places them as sprites. DecodeGafBitmaps walks the
 * back-to-back BMP_ records of one stream, each a 68-byte head followed by pixel data.
 * DecodeGafSprites takes these from "GOB_" stream 1 and sets their X and Y from the 44-byte sprite
 * records of stream 0. LoadGafSprites pairs those bitmaps with the file's animations.
 */
#include "Resources/Gaf/GafSprites.h"

#include "Core/LittleEndian.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafContainer.h"

#include <algorithm>

namespace
{
constexpr size_t BitmapHeadSize = 68;
constexpr uint32_t MaxBitmapSide = 4096;
constexpr size_t SpriteRecordSize = 44;

// One BMP_ record at Offset; Next receives the offset of the record after it.
std::optional<FBitmap> DecodeBitmapRecord(std::span<const uint8_t> Stream, size_t Offset, size_t& Next)
{
    // Head fields used are the tag at +0, the data size at +4, the width at +32, the height at +36
    // and the 16-bit key colour at +60.
    if (Stream.size() - Offset < BitmapHeadSize || ReadU32(Stream, Offset) != GafTagBmp)
    {
        return std::nullopt;
    }
    const uint32_t DataSize = ReadU32(Stream, Offset + 4);
    const uint32_t Width = ReadU32(Stream, Offset + 32);
    const uint32_t Height = ReadU32(Stream, Offset + 36);
    // With sides of 1 to 4096, PixelCount is at most 16,777,216, so twice it cannot overflow
    // below.
    if (Width < 1 || Width > MaxBitmapSide || Height < 1 || Height > MaxBitmapSide)
    {
        return std::nullopt;
    }
    const size_t PixelCount = size_t{Width} * Height;
    // The data must hold two bytes per pixel and fit in the stream. Any bytes past the pixels are
    // skipped through DataSize.
    if (DataSize < 2 * PixelCount || DataSize > Stream.size() - Offset - BitmapHeadSize)
    {
        return std::nullopt;
    }

    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.KeyColour = ReadU16(Stream, Offset + 60);
    Bitmap.Pixels.resize(PixelCount);
    const auto Data = Stream.subspan(Offset + BitmapHeadSize, 2 * PixelCount);
    for (size_t Index = 0; Index < PixelCount; ++Index)
    {
        Bitmap.Pixels[Index] = ReadU16(Data, 2 * Index);
    }
    Next = Offset + BitmapHeadSize + DataSize;
    return Bitmap;
}

void ApplySpriteOffsets(std::vector<FBitmap>& Bitmaps, std::span<const uint8_t> Records)
{
    // Only as many bitmaps as there are whole sprite records get offsets; extra bitmaps keep 0 and
    // extra records are ignored.
    const size_t Count = std::min(Bitmaps.size(), Records.size() / SpriteRecordSize);
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Bitmaps[Index].X = ReadI32(Records, SpriteRecordSize * Index + 16);
        Bitmaps[Index].Y = ReadI32(Records, SpriteRecordSize * Index + 20);
    }
}
} // namespace

std::optional<std::vector<FBitmap>> DecodeGafBitmaps(std::span<const uint8_t> Stream)
{
    std::vector<FBitmap> Bitmaps;
    // One failing record fails the whole stream, including trailing bytes too short for a head. An
    // empty stream gives no bitmaps.
    for (size_t Offset = 0; Offset < Stream.size();)
    {
        auto Bitmap = DecodeBitmapRecord(Stream, Offset, Offset);
        if (!Bitmap)
        {
            return std::nullopt;
        }
        Bitmaps.push_back(std::move(*Bitmap));
    }
    return Bitmaps;
}

std::optional<std::vector<FBitmap>> DecodeGafSprites(std::span<const uint8_t> File)
{
    const auto Entry = FindGafEntry(File, GafTagGob);
    if (!Entry)
    {
        return std::nullopt;
    }
    // An absent "GOB_" gives empty streams, and so no bitmaps.
    auto Bitmaps = DecodeGafBitmaps(Entry->Streams[1]);
    if (!Bitmaps)
    {
        return std::nullopt;
    }
    ApplySpriteOffsets(*Bitmaps, Entry->Streams[0]);
    return Bitmaps;
}

std::optional<FGafSprites> LoadGafSprites(const FResourceArchive& Archive, std::string_view Name)
{
    const auto File = Archive.Read(Name);
    if (!File)
    {
        return std::nullopt;
    }
    auto Bitmaps = DecodeGafSprites(*File);
    if (!Bitmaps)
    {
        return std::nullopt;
    }
    auto Animations = DecodeGafAnimations(*File, Bitmaps->size());
    if (!Animations)
    {
        return std::nullopt;
    }
    return FGafSprites{std::move(*Bitmaps), std::move(*Animations)};
}
