/*
 * Replaces the bitmaps of a GAF's sprite item and keeps its sprite records in step.
 * ReplaceGafSpriteBitmaps checks the GOB item's record layout and bitmap counts. EncodeGafBitmaps
 * splits the old bitmap stream into head and data records and writes one record per new bitmap on
 * an old head. WriteSpriteRecord then updates each sprite record, and its frame record, when the
 * size or position changed. All checks run before Items is touched, so a false leaves Items as it
 * was.
 */
#include "Resources/Gaf/GafWriters.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafSprites.h"

#include <algorithm>

namespace
{
// Each bitmap record is a 68-byte head, beginning with the BMP tag, followed by as many data bytes
// as the word at 4 says. The other constants are word offsets within that head.
constexpr size_t BmpHeadSize = 68;
constexpr size_t BmpDataSizeAt = 4;
constexpr size_t BmpWidthAt = 32;
constexpr size_t BmpHeightAt = 36;
constexpr size_t BmpStrideAt = 40;
constexpr size_t BmpLastColumnAt = 52;
constexpr size_t BmpLastRowAt = 56;
constexpr size_t BmpKeyColourAt = 60;
// With sides of at most 4096, 2 * width * height is at most 33,554,432, so the 32-bit arithmetic
// in RebuildHead cannot overflow.
constexpr uint32_t MaxBitmapSide = 4096;

constexpr size_t SpriteMinimumRecordSize = 44;
constexpr size_t SpriteFrameRecordSize = 20;

struct FOldBitmapRecord
{
    std::span<const uint8_t> Head;
    std::span<const uint8_t> Data;
};

std::optional<std::vector<FOldBitmapRecord>> SplitBitmapRecords(std::span<const uint8_t> Stream)
{
    std::vector<FOldBitmapRecord> Records;
    size_t Pos = 0;
    while (Pos < Stream.size())
    {
        const size_t Left = Stream.size() - Pos;
        if (Left < BmpHeadSize || ReadU32(Stream, Pos) != GafTagBmp)
        {
            return std::nullopt;
        }
        const uint32_t DataSize = ReadU32(Stream, Pos + BmpDataSizeAt);
        // Written as a comparison with the bytes left, so a huge DataSize cannot wrap.
        if (DataSize > Left - BmpHeadSize)
        {
            return std::nullopt;
        }
        Records.push_back({Stream.subspan(Pos, BmpHeadSize), Stream.subspan(Pos + BmpHeadSize, DataSize)});
        Pos += BmpHeadSize + DataSize;
    }
    // An empty stream gives no record to serve as a template, so it is refused.
    if (Records.empty())
    {
        return std::nullopt;
    }
    return Records;
}

bool IsValidBitmap(const FBitmap& Bitmap)
{
    const auto ValidSide = [](uint32_t Side) { return Side >= 1 && Side <= MaxBitmapSide; };
    return ValidSide(Bitmap.Width) && ValidSide(Bitmap.Height) &&
           Bitmap.Pixels.size() == uint64_t{Bitmap.Width} * Bitmap.Height;
}

void RebuildHead(std::span<uint8_t> Head, const FBitmap& Bitmap)
{
    const uint32_t PixelBytes = 2 * Bitmap.Width * Bitmap.Height;
    WriteU32At(Head, BmpWidthAt, Bitmap.Width);
    WriteU32At(Head, BmpHeightAt, Bitmap.Height);
    // Example: a 3 by 3 bitmap has 18 pixel bytes, a data size of 20 and a stride of 8.
    WriteU32At(Head, BmpDataSizeAt, (PixelBytes + 3) & ~3u);
    WriteU32At(Head, BmpLastColumnAt, Bitmap.Width - 1);
    WriteU32At(Head, BmpLastRowAt, Bitmap.Height - 1);
    WriteU32At(Head, BmpStrideAt, (2 * Bitmap.Width + 7) & ~7u);
}

// One record for the bitmap on the old record's head; false when an old
// record of the same size holds fewer pixel bytes than its size needs.
bool AppendBitmapRecord(std::vector<uint8_t>& Out, const FOldBitmapRecord* Old, const FOldBitmapRecord& Template,
                        const FBitmap& Bitmap)
{
    std::array<uint8_t, BmpHeadSize> Head{};
    std::copy(Template.Head.begin(), Template.Head.end(), Head.begin());
    // The old head is kept only for a bitmap at an old index with unchanged size. Otherwise the
    // head is rebuilt on the template, which for new indices is the first old record.
    const bool bRebuilt =
        Old == nullptr || ReadU32(Head, BmpWidthAt) != Bitmap.Width || ReadU32(Head, BmpHeightAt) != Bitmap.Height;
    const size_t PixelBytes = size_t{2} * Bitmap.Pixels.size();
    if (bRebuilt)
    {
        RebuildHead(Head, Bitmap);
    }
    else if (Old->Data.size() < PixelBytes)
    {
        return false;
    }
    // The key colour goes in as two little-endian bytes at 60, whichever way the head was made.
    Head[BmpKeyColourAt] = static_cast<uint8_t>(Bitmap.KeyColour);
    Head[BmpKeyColourAt + 1] = static_cast<uint8_t>(Bitmap.KeyColour >> 8);

    Out.insert(Out.end(), Head.begin(), Head.end());
    for (uint16_t Pixel : Bitmap.Pixels)
    {
        AppendU16(Out, Pixel);
    }
    if (bRebuilt)
    {
        // Zero padding up to the rounded data size: 2 bytes in the 3 by 3 example.
        Out.insert(Out.end(), ReadU32(Head, BmpDataSizeAt) - PixelBytes, 0);
    }
    else
    {
        // A kept head also keeps whatever old bytes followed the pixels.
        Out.insert(Out.end(), Old->Data.begin() + PixelBytes, Old->Data.end());
    }
    return true;
}

struct FSpriteSize
{
    uint32_t Width = 0;
    uint32_t Height = 0;
};

void WriteSpriteRecord(FGafItem& Gob, size_t RecordSize, size_t Index, const FBitmap& Bitmap, const FSpriteSize& Old)
{
    const auto Record = std::span(Gob.Streams[0]).subspan(RecordSize * Index, RecordSize);
    // Width and height are compared with the decoded old bitmap, while X and Y are compared with
    // the record itself.
    if (Bitmap.Width == Old.Width && Bitmap.Height == Old.Height && ReadI32(Record, 16) == Bitmap.X &&
        ReadI32(Record, 20) == Bitmap.Y)
    {
        return;
    }
    // The stored right and bottom edges wrap like the 32-bit sums they are.
    const auto Negated = [](int64_t Value) { return static_cast<uint32_t>(-Value); };
    WriteU32At(Record, 4, Bitmap.Width);
    WriteU32At(Record, 8, Bitmap.Height);
    WriteU32At(Record, 16, static_cast<uint32_t>(Bitmap.X));
    WriteU32At(Record, 20, static_cast<uint32_t>(Bitmap.Y));
    // Example: X of -10 and width 30 sum to 20, which is stored as 0xFFFFFFEC.
    WriteU32At(Record, 28, Negated(int64_t{Bitmap.X} + Bitmap.Width));
    WriteU32At(Record, 32, Negated(int64_t{Bitmap.Height} + Bitmap.Y));

    auto& Frames = Gob.Streams[2];
    // Frame records are touched only when the descriptor says they are 20 bytes and one exists for
    // this index.
    if (Gob.Descriptor[4] != SpriteFrameRecordSize || Frames.size() / SpriteFrameRecordSize <= Index)
    {
        return;
    }
    const auto Frame = std::span(Frames).subspan(SpriteFrameRecordSize * Index, SpriteFrameRecordSize);
    // The frame record is cleared, and then only width at 8 and height at 12 are set.
    std::fill(Frame.begin(), Frame.end(), 0);
    WriteU32At(Frame, 8, Bitmap.Width);
    WriteU32At(Frame, 12, Bitmap.Height);
}
} // namespace

std::optional<std::vector<uint8_t>> EncodeGafBitmaps(std::span<const uint8_t> OldStream,
                                                     std::span<const FBitmap> Bitmaps)
{
    const auto OldRecords = SplitBitmapRecords(OldStream);
    if (!OldRecords)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> Out;
    Out.reserve(OldStream.size());
    for (size_t Index = 0; Index < Bitmaps.size(); ++Index)
    {
        // Bitmaps past the old records get the first old record's head as template.
        const FOldBitmapRecord* Old = Index < OldRecords->size() ? &(*OldRecords)[Index] : nullptr;
        const FOldBitmapRecord& Template = Old != nullptr ? *Old : OldRecords->front();
        // Any invalid bitmap fails the whole stream.
        if (!IsValidBitmap(Bitmaps[Index]) || !AppendBitmapRecord(Out, Old, Template, Bitmaps[Index]))
        {
            return std::nullopt;
        }
    }
    return Out;
}

bool ReplaceGafSpriteBitmaps(std::vector<FGafItem>& Items, std::span<const FBitmap> Bitmaps)
{
    const auto Gob =
        std::find_if(Items.begin(), Items.end(), [](const FGafItem& Item) { return Item.Tag == GafTagGob; });
    if (Gob == Items.end())
    {
        return false;
    }
    // Descriptor word 1 is the sprite record size; at least 44 bytes keeps WriteSpriteRecord's
    // writes, which end at offset 36, inside each record.
    const size_t RecordSize = Gob->Descriptor[1];
    const size_t SpriteBytes = Gob->Streams[0].size();
    if (RecordSize < SpriteMinimumRecordSize || SpriteBytes % RecordSize != 0 ||
        SpriteBytes / RecordSize != Bitmaps.size())
    {
        return false;
    }
    // Decoded before the stream is replaced, so WriteSpriteRecord compares against the old sizes.
    const auto OldBitmaps = DecodeGafBitmaps(Gob->Streams[1]);
    if (!OldBitmaps || OldBitmaps->size() != Bitmaps.size())
    {
        return false;
    }
    auto NewStream = EncodeGafBitmaps(Gob->Streams[1], Bitmaps);
    if (!NewStream)
    {
        return false;
    }

    Gob->Streams[1] = std::move(*NewStream);
    for (size_t Index = 0; Index < Bitmaps.size(); ++Index)
    {
        WriteSpriteRecord(*Gob, RecordSize, Index, Bitmaps[Index],
                          {(*OldBitmaps)[Index].Width, (*OldBitmaps)[Index].Height});
    }
    return true;
}
