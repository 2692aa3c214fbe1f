/*
 * Parses and writes the GAF container: a GAF_ chunk head, a HEAD chunk of 52-byte records, and a
 * DATA chunk holding one entry chunk per record. Each HEAD record is a chunk head plus a 36-byte
 * descriptor. Every chunk starts with a 16-byte head of tag, payload size, magic and a word, and
 * ReadFittingChunk checks that the payload fits the bytes after it. An entry's payload is a
 * 96-byte table of four stream descriptors followed by the streams, each stored or LZSS-packed.
 * ParseGaf follows each HEAD record to its entry by file offset and decodes it, FindGafEntry walks
 * DATA for the first entry with a tag, and WriteGaf lays items out again with every stream
 * LZSS-packed.
 */
#include "Resources/Gaf/GafContainer.h"

#include "Core/LittleEndian.h"

namespace
{
// The entry table holds four 24-byte descriptors, with the method at 0, the packed size at 12 and
// the unpacked size at 16.
constexpr size_t ChunkHeadSize = 16;
constexpr size_t StreamTableSize = 96;
constexpr size_t StreamDescriptorSize = 24;
constexpr size_t HeadRecordSize = 52;
constexpr uint32_t DescriptorPayloadSize = 36;

struct FChunkHead
{
    uint32_t Tag = 0;
    uint32_t Size = 0;
    uint32_t Magic = 0;
    uint32_t Word = 0;
};

// The head at Offset; the caller has checked that 16 bytes are there.
FChunkHead ReadChunkHead(std::span<const uint8_t> Bytes, size_t Offset)
{
    return {ReadU32(Bytes, Offset), ReadU32(Bytes, Offset + 4), ReadU32(Bytes, Offset + 8),
            ReadU32(Bytes, Offset + 12)};
}

void AppendChunkHead(std::vector<uint8_t>& Out, uint32_t Tag, uint32_t Size, uint32_t Word)
{
    AppendU32(Out, Tag);
    AppendU32(Out, Size);
    AppendU32(Out, GafChunkMagic);
    AppendU32(Out, Word);
}

uint64_t RoundUpTo4(uint64_t Size)
{
    return (Size + 3) & ~uint64_t{3};
}

// A chunk head at Offset whose payload fits in the bytes after it.
std::optional<FChunkHead> ReadFittingChunk(std::span<const uint8_t> Bytes, uint64_t Offset)
{
    // Offset is checked before anything is subtracted from it, so neither subtraction wraps.
    if (Offset > Bytes.size() || Bytes.size() - Offset < ChunkHeadSize)
    {
        return std::nullopt;
    }
    const FChunkHead Head = ReadChunkHead(Bytes, static_cast<size_t>(Offset));
    if (Head.Magic != GafChunkMagic || Head.Size > Bytes.size() - Offset - ChunkHeadSize)
    {
        return std::nullopt;
    }
    return Head;
}

std::optional<FChunkHead> ReadFileHead(std::span<const uint8_t> File)
{
    const auto Head = ReadFittingChunk(File, 0);
    if (!Head || Head->Tag != GafTagFile)
    {
        return std::nullopt;
    }
    return Head;
}

// The HEAD chunk at 16, behind a valid GAF_ head.
std::optional<FChunkHead> ReadHeadChunk(std::span<const uint8_t> File)
{
    if (!ReadFileHead(File))
    {
        return std::nullopt;
    }
    const auto Head = ReadFittingChunk(File, ChunkHeadSize);
    if (!Head || Head->Tag != GafTagHead)
    {
        return std::nullopt;
    }
    return Head;
}

std::optional<FChunkHead> ReadDataChunk(std::span<const uint8_t> File, uint32_t HeadSize)
{
    // The DATA chunk follows the GAF_ and HEAD heads and the HEAD payload; the sum is 64-bit so a
    // huge HEAD size cannot wrap.
    const uint64_t Offset = uint64_t{2} * ChunkHeadSize + HeadSize;
    const auto Data = ReadFittingChunk(File, Offset);
    if (!Data || Data->Tag != GafTagData)
    {
        return std::nullopt;
    }
    return Data;
}

std::optional<std::vector<uint8_t>> DecodeStream(std::span<const uint8_t> Bytes, uint32_t Method, uint32_t PackedSize,
                                                 uint32_t UnpackedSize)
{
    if (Method == GafMethodStored)
    {
        // A stored stream is taken as is, UnpackedSize bytes, which DecodeGafEntry has checked are
        // there.
        return std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + UnpackedSize);
    }
    if (Method == GafMethodLzss)
    {
        return LzssDecode(Bytes.first(PackedSize), UnpackedSize);
    }
    // Any method besides stored and LZSS makes the entry invalid.
    return std::nullopt;
}

uint64_t UnpackedSizeOf(const std::array<std::vector<uint8_t>, 4>& Streams)
{
    uint64_t Total = 0;
    for (const auto& Stream : Streams)
    {
        Total += Stream.size();
    }
    return Total;
}

// No entry unpacks to more than this many times its stored bytes, so a parse
// whose HEAD records lead to far more is pointing many records at one entry.
uint64_t MostUnpackedFrom(uint64_t FileSize)
{
    // Rounds the file size up to a multiple of 17 and allows 144 bytes per 17: a 1,700-byte file
    // may unpack to 14,400 bytes in all.
    return (FileSize + 16) / 17 * 144;
}

std::optional<FGafItem> ParseHeadRecord(std::span<const uint8_t> File, std::span<const uint8_t> Record, uint32_t Tag)
{
    FGafItem Item;
    Item.Tag = Tag;
    for (size_t Word = 0; Word < Item.Descriptor.size(); ++Word)
    {
        // Descriptor words follow the record's own 16-byte chunk head.
        Item.Descriptor[Word] = ReadU32(Record, ChunkHeadSize + 4 * Word);
    }
    // Word 6 is the entry's offset from the start of the file, not from the DATA chunk.
    const uint64_t EntryOffset = Item.Descriptor[6];
    const auto Entry = ReadFittingChunk(File, EntryOffset);
    // The entry must carry the same tag as its record.
    if (!Entry || Entry->Tag != Tag)
    {
        return std::nullopt;
    }
    auto Decoded = DecodeGafEntry(File.subspan(static_cast<size_t>(EntryOffset) + ChunkHeadSize, Entry->Size));
    if (!Decoded)
    {
        return std::nullopt;
    }
    Item.Streams = std::move(Decoded->Streams);
    return Item;
}

struct FPackedItem
{
    std::array<std::vector<uint8_t>, 4> Packed;
    // Starts at the 96-byte stream table; PackItem adds each packed stream rounded up to 4.
    uint32_t PayloadSize = StreamTableSize;
};

FPackedItem PackItem(const FGafItem& Item)
{
    FPackedItem Result;
    for (size_t Stream = 0; Stream < 4; ++Stream)
    {
        Result.Packed[Stream] = LzssEncode(Item.Streams[Stream]);
        Result.PayloadSize += static_cast<uint32_t>(RoundUpTo4(Result.Packed[Stream].size()));
    }
    return Result;
}

void AppendHeadRecord(std::vector<uint8_t>& Out, const FGafItem& Item, uint32_t EntryOffset)
{
    auto Descriptor = Item.Descriptor;
    // Word 1 is the size of a stream-0 record and word 0 their count. A zero size leaves the old
    // count and avoids dividing by zero. Words 4 and 3 do the same for stream 2.
    if (Descriptor[1] != 0)
    {
        Descriptor[0] = static_cast<uint32_t>(Item.Streams[0].size() / Descriptor[1]);
    }
    if (Descriptor[4] != 0)
    {
        Descriptor[3] = static_cast<uint32_t>(Item.Streams[2].size() / Descriptor[4]);
    }
    // Word 6 gets the new entry's file offset, and word 8 the size of stream 3.
    Descriptor[6] = EntryOffset;
    Descriptor[8] = static_cast<uint32_t>(Item.Streams[3].size());
    AppendChunkHead(Out, Item.Tag, DescriptorPayloadSize, 0);
    for (const uint32_t Word : Descriptor)
    {
        AppendU32(Out, Word);
    }
}

void AppendEntry(std::vector<uint8_t>& Out, const FGafItem& Item, const FPackedItem& Packed)
{
    AppendChunkHead(Out, Item.Tag, Packed.PayloadSize, 0);
    for (size_t Stream = 0; Stream < 4; ++Stream)
    {
        // Each descriptor is method, two zero words, packed size, unpacked size and a zero,
        // matching the offsets DecodeGafEntry reads.
        AppendU32(Out, GafMethodLzss);
        AppendU32(Out, 0);
        AppendU32(Out, 0);
        AppendU32(Out, static_cast<uint32_t>(Packed.Packed[Stream].size()));
        AppendU32(Out, static_cast<uint32_t>(Item.Streams[Stream].size()));
        AppendU32(Out, 0);
    }
    for (const auto& Stream : Packed.Packed)
    {
        Out.insert(Out.end(), Stream.begin(), Stream.end());
        // Pads each stream to 4 bytes, since DecodeGafEntry skips RoundUpTo4(PackedSize) for an
        // LZSS stream.
        Out.resize(Out.size() + (RoundUpTo4(Stream.size()) - Stream.size()), 0);
    }
}
} // namespace

std::optional<FGafEntry> DecodeGafEntry(std::span<const uint8_t> Payload)
{
    if (Payload.size() < StreamTableSize)
    {
        return std::nullopt;
    }
    FGafEntry Entry;
    uint64_t Position = StreamTableSize;
    for (size_t Stream = 0; Stream < 4; ++Stream)
    {
        const size_t Descriptor = Stream * StreamDescriptorSize;
        const uint32_t Method = ReadU32(Payload, Descriptor);
        const uint32_t PackedSize = ReadU32(Payload, Descriptor + 12);
        const uint32_t UnpackedSize = ReadU32(Payload, Descriptor + 16);
        // An empty stream uses no payload bytes, whatever its other fields say.
        if (UnpackedSize == 0)
        {
            continue;
        }
        // Stored streams take their exact size, and LZSS streams their packed size rounded to 4: a
        // 10-byte packed stream advances Position by 12.
        const uint64_t Take = Method == GafMethodStored ? UnpackedSize : RoundUpTo4(PackedSize);
        // Take is checked against the size first, so the subtraction cannot wrap.
        if (Take > Payload.size() || Position > Payload.size() - Take)
        {
            return std::nullopt;
        }
        auto Bytes = DecodeStream(Payload.subspan(static_cast<size_t>(Position)), Method, PackedSize, UnpackedSize);
        if (!Bytes)
        {
            return std::nullopt;
        }
        Entry.Streams[Stream] = std::move(*Bytes);
        Position += Take;
    }
    return Entry;
}

std::optional<FGafEntry> FindGafEntry(std::span<const uint8_t> File, uint32_t Tag)
{
    const auto Head = ReadHeadChunk(File);
    if (!Head)
    {
        return std::nullopt;
    }
    const auto Data = ReadDataChunk(File, Head->Size);
    if (!Data)
    {
        return std::nullopt;
    }
    // The entries start after three chunk heads and the HEAD payload; ReadDataChunk made sure that
    // Data->Size bytes are there.
    const auto Entries = File.subspan(3 * ChunkHeadSize + Head->Size, Data->Size);
    uint64_t Offset = 0;
    // The DATA head's word gives the number of entries to walk.
    for (uint32_t Index = 0; Index < Data->Word; ++Index)
    {
        const auto Entry = ReadFittingChunk(Entries, Offset);
        if (!Entry)
        {
            return std::nullopt;
        }
        if (Entry->Tag == Tag)
        {
            // A zero tag only reports that such an entry exists, without decoding it.
            if (Tag == 0)
            {
                return FGafEntry{};
            }
            return DecodeGafEntry(Entries.subspan(static_cast<size_t>(Offset) + ChunkHeadSize, Entry->Size));
        }
        Offset += ChunkHeadSize + Entry->Size;
    }
    // A tag that is not found gives an empty entry rather than nothing, so only a malformed file
    // fails.
    return FGafEntry{};
}

std::optional<std::vector<FGafItem>> ParseGaf(std::span<const uint8_t> File)
{
    const auto Head = ReadHeadChunk(File);
    if (!Head)
    {
        return std::nullopt;
    }
    const auto Records = File.subspan(2 * ChunkHeadSize, Head->Size);
    const uint64_t UnpackedLimit = MostUnpackedFrom(File.size());
    uint64_t Unpacked = 0;
    std::vector<FGafItem> Items;
    uint64_t Offset = 0;
    while (Offset < Records.size())
    {
        const auto Record = ReadFittingChunk(Records, Offset);
        // Records shorter than their 36-byte descriptor are refused. Longer records are read for
        // 52 bytes, and their extra bytes are skipped.
        if (!Record || Record->Size < DescriptorPayloadSize)
        {
            return std::nullopt;
        }
        auto Item = ParseHeadRecord(File, Records.subspan(static_cast<size_t>(Offset), HeadRecordSize), Record->Tag);
        if (!Item)
        {
            return std::nullopt;
        }
        // Summed over all items so far and checked after each one, before the next entry is
        // decoded.
        Unpacked += UnpackedSizeOf(Item->Streams);
        if (Unpacked > UnpackedLimit)
        {
            return std::nullopt;
        }
        Items.push_back(std::move(*Item));
        Offset += ChunkHeadSize + Record->Size;
    }
    return Items;
}

std::vector<uint8_t> WriteGaf(std::span<const FGafItem> Items)
{
    std::vector<FPackedItem> Packed;
    Packed.reserve(Items.size());
    uint64_t EntriesSize = 0;
    for (const FGafItem& Item : Items)
    {
        Packed.push_back(PackItem(Item));
        EntriesSize += ChunkHeadSize + Packed.back().PayloadSize;
    }
    const uint32_t Count = static_cast<uint32_t>(Items.size());
    const uint32_t HeadSize = static_cast<uint32_t>(HeadRecordSize * Items.size());

    std::vector<uint8_t> Out;
    Out.reserve(3 * ChunkHeadSize + HeadSize + EntriesSize);
    // The GAF_ payload covers the HEAD and DATA heads, the head records and the entries; its word
    // is 2.
    AppendChunkHead(Out, GafTagFile, static_cast<uint32_t>(HeadSize + 2 * ChunkHeadSize + EntriesSize), 2);
    AppendChunkHead(Out, GafTagHead, HeadSize, Count);
    // Example: two items give a 104-byte HEAD payload, so the first entry starts at 152.
    uint32_t EntryOffset = HeadSize + 3 * ChunkHeadSize;
    for (size_t Index = 0; Index < Items.size(); ++Index)
    {
        AppendHeadRecord(Out, Items[Index], EntryOffset);
        EntryOffset += ChunkHeadSize + Packed[Index].PayloadSize;
    }
    // The DATA word holds the entry count that FindGafEntry walks by.
    AppendChunkHead(Out, GafTagData, static_cast<uint32_t>(EntriesSize), Count);
    for (size_t Index = 0; Index < Items.size(); ++Index)
    {
        AppendEntry(Out, Items[Index], Packed[Index]);
    }
    return Out;
}
