#pragma once

// Bitmap fonts of GAF files: the "FNT_" entry's font records and glyph
// tables (the glyph pictures are the same file's "GOB_" bitmaps).

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The file's fonts in record order; a file without "FNT_" has none.
std::optional<std::vector<FGafFont>> DecodeGafFonts(std::span<const uint8_t> File);

// Writes the fonts' metrics and glyphs over the "FNT_" item's records; the
// number of fonts and of glyphs of each font must stay as they are. False
// leaves the fonts before the faulty one written.
bool WriteGafFontMetrics(std::vector<FGafItem>& Items, std::span<const FGafFont> Fonts);
