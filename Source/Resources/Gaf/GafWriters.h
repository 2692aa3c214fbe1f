#pragma once

// Rewriting the bitmaps, sprites, animations and animation names of a parsed
// GAF file. Everything the game does not read (header words, filler after
// pixels, records of unchanged sprites, an unchanged name group) is kept
// byte for byte, so that an unedited file is written back as it was.

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A new bitmap stream with one BMP_ record per bitmap, each built on the
// head of the old record at its place (or of the first one). The old stream
// must be one that DecodeGafBitmaps accepts.
std::optional<std::vector<uint8_t>> EncodeGafBitmaps(std::span<const uint8_t> OldStream,
                                                     std::span<const FBitmap> Bitmaps);

// New pictures and offsets for the "GOB_" item's sprites; their number must
// stay the same. False changes nothing.
bool ReplaceGafSpriteBitmaps(std::vector<FGafItem>& Items, std::span<const FBitmap> Bitmaps);

// Rewrites the "ANM_" item and, when there is one, the "NAM_" item. On
// false the rebuilt file is to be dropped: the "ANM_" item may have been
// changed already.
bool WriteGafAnimations(std::vector<FGafItem>& Items, std::span<const FGafAnimation> Animations);

// Streams 0 (groups), 2 (name records) and 3 (name bytes) of a "NAM_" item.
struct FGafNameStreams
{
    std::vector<uint8_t> Groups;
    std::vector<uint8_t> Records;
    std::vector<uint8_t> Bytes;
};

// Appends one "ANM_" name group naming every animation with a name; nothing
// when none has one.
void WriteGafNames(std::span<const FGafAnimation> Animations, FGafNameStreams& Out);
