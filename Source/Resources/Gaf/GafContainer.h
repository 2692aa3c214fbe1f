#pragma once

// The GAF container: a file of tagged entries, each carrying up to four byte
// streams, stored plainly or packed with LZSS.

#include "Resources/Gaf/Lzss.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The four-character tag whose bytes, lowest first, spell the name.
constexpr uint32_t MakeGafTag(std::string_view Name)
{
    uint32_t Tag = 0;
    for (size_t Index = 0; Index < 4 && Index < Name.size(); ++Index)
    {
        Tag |= static_cast<uint32_t>(static_cast<uint8_t>(Name[Index])) << (8 * Index);
    }
    return Tag;
}

inline constexpr uint32_t GafChunkMagic = 0x19990208;
inline constexpr uint32_t GafTagFile = MakeGafTag("GAF_");
inline constexpr uint32_t GafTagHead = MakeGafTag("HEAD");
inline constexpr uint32_t GafTagData = MakeGafTag("DATA");
inline constexpr uint32_t GafTagGob = MakeGafTag("GOB_");
inline constexpr uint32_t GafTagAnm = MakeGafTag("ANM_");
inline constexpr uint32_t GafTagNam = MakeGafTag("NAM_");
inline constexpr uint32_t GafTagSmp = MakeGafTag("SMP_");
inline constexpr uint32_t GafTagFnt = MakeGafTag("FNT_");
inline constexpr uint32_t GafTagBlk = MakeGafTag("BLK_");
inline constexpr uint32_t GafTagMap = MakeGafTag("MAP_");
inline constexpr uint32_t GafTagBmp = MakeGafTag("BMP_");
inline constexpr uint32_t GafTagSnd = MakeGafTag("SND_");

inline constexpr uint32_t GafMethodStored = 0;
inline constexpr uint32_t GafMethodLzss = 0x100;

// The four unpacked streams of one entry; all empty when the file lacks it.
struct FGafEntry
{
    std::array<std::vector<uint8_t>, 4> Streams;
};

// One entry of a whole parsed file, as the archive tools rewrite it.
struct FGafItem
{
    uint32_t Tag = 0;
    // The HEAD record's nine words: record count and size of stream 0, a
    // word carried through, record count and size of stream 2, a word
    // carried through, the entry's file offset, a word carried through and
    // the unpacked size of stream 3.
    std::array<uint32_t, 9> Descriptor{};
    std::array<std::vector<uint8_t>, 4> Streams;
};

// The first entry with the tag, unpacked; an absent tag (or tag 0) gives an
// entry of four empty streams, a malformed file an empty optional.
std::optional<FGafEntry> FindGafEntry(std::span<const uint8_t> File, uint32_t Tag);

// Unpacks the four streams of one entry payload (the bytes after its head).
std::optional<FGafEntry> DecodeGafEntry(std::span<const uint8_t> Payload);

// Every entry of the file, in HEAD order.
std::optional<std::vector<FGafItem>> ParseGaf(std::span<const uint8_t> File);

// The whole file, every stream packed with LZSS.
std::vector<uint8_t> WriteGaf(std::span<const FGafItem> Items);
