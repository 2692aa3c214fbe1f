#pragma once

// The font record and glyph record of the "FNT_" entry, shared by the font
// reader and the metrics writer.

#include "Core/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace GafFontLayout
{
// Only the first 48 bytes of a record mean anything; a record read or
// written in memory is padded to this size with zeros.
inline constexpr size_t WorkingRecordSize = 72;
inline constexpr uint32_t DefaultRecordSize = 72;
inline constexpr uint32_t MinimumRecordSize = 32;
inline constexpr size_t GlyphRecordSize = 24;
inline constexpr uint32_t MaxGlyphs = 256;
inline constexpr uint32_t OwnDrawSettingsFlag = 2;

enum class EFontWord : size_t
{
    GlyphCount = 0,
    Flags = 1,
    LineGap = 2,
    CharSpacing = 3,
    Baseline = 5,
    Advance = 6,
    LineHeight = 7,
    DrawMode = 8,
    Alpha = 9,
    Diffuse = 10,
    Specular = 11,
};

inline constexpr size_t OffsetOf(EFontWord Word)
{
    return static_cast<size_t>(Word) * 4;
}

using FFontRecord = std::array<uint8_t, WorkingRecordSize>;

// The record's first bytes, the words past its end read as 0.
inline FFontRecord CopyRecord(std::span<const uint8_t> Record)
{
    FFontRecord Copy{};
    std::copy_n(Record.begin(), std::min(Record.size(), Copy.size()), Copy.begin());
    return Copy;
}

inline uint32_t Word(const FFontRecord& Record, EFontWord Which)
{
    return ReadU32(Record, OffsetOf(Which));
}
} // namespace GafFontLayout
