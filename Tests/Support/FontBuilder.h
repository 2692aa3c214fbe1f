#pragma once

// GAF font files: a "FNT_" entry whose font records and glyph table are
// filled in by the game's own metrics writer, and a "GOB_" entry with the
// glyph pictures.
//
//     const auto Bytes = Fixture::BuildFontFile({Fixture::MakeTestFont(3)}, Fixture::MakeGlyphBitmaps(3));

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Fixture
{
// A font of GlyphCount glyphs, glyph i showing bitmap i + 1, with distinct
// metrics; Flags bit 1 makes it carry its own draw settings.
FGafFont MakeTestFont(uint32_t GlyphCount, uint32_t Flags = 3);

// Small glyph pictures of distinct sizes and offsets.
std::vector<FBitmap> MakeGlyphBitmaps(uint32_t Count);

// The "FNT_" item alone, its records RecordSize bytes long (HEAD word 1).
// Throws when the writer refuses the fonts, such as a value that a short
// record has no room for.
FGafItem BuildFontItem(std::span<const FGafFont> Fonts, uint32_t RecordSize = 72);

// The items of a whole font file: "GOB_" with the glyph bitmaps (when there
// are any), then "FNT_".
std::vector<FGafItem> BuildFontItems(std::span<const FGafFont> Fonts, std::span<const FBitmap> GlyphBitmaps,
                                     uint32_t RecordSize = 72);

std::vector<uint8_t> BuildFontFile(std::span<const FGafFont> Fonts, std::span<const FBitmap> GlyphBitmaps = {},
                                   uint32_t RecordSize = 72);
} // namespace Fixture
