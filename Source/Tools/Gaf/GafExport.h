#pragma once

// A GAF entry as a folder of editable files: the JSON description, the
// animation sheet, a page and a BMFont file per font, a page of the bitmaps
// that nothing else shows, and a WAV file per sound.

#include "Resources/Gaf/GafTypes.h"
#include "Tools/CodePage.h"
#include "Tools/Extract/ExtractTypes.h"
#include "Tools/Gaf/SheetPages.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

bool ExportGaf(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
               std::span<const uint8_t> Bytes, const FCodePageTable& Table);

// "Additive", "InverseSource" or "Normal", from the draw mode (flags & 0xFE).
std::string_view BlendName(uint32_t DrawFlags);

// The Unicode code point of a font's character byte (taken modulo 256).
uint32_t GlyphCodePoint(uint32_t CharacterByte, const FCodePageTable& Table);

// The font's BMFont text; Places holds the page place of each number of
// PageList, in that order.
std::string BuildBmFontText(const FGafFont& Font, std::string_view GafName, uint32_t FontNumber,
                            std::string_view PageFileName, std::span<const FBitmap> Bitmaps,
                            std::span<const uint32_t> PageList, std::span<const FSheetPlace> Places,
                            const FCodePageTable& Table);
