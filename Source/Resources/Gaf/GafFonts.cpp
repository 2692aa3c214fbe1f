/*
 * Reads the fonts of a GAF file from its "FNT_" entry: stream 0 holds fixed-size font records,
 * stream 2 the glyph records of all fonts back to back. The record size is not in the entry but in
 * the HEAD chunk's "FNT_" descriptor, which FindFontRecordSize finds in the raw file.
 * DecodeGafFonts copies each record into a zero-padded 72-byte working record, turns it into an
 * FGafFont, and takes its glyphs from a cursor shared across fonts.
 */
#include "Resources/Gaf/GafFonts.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafFontLayout.h"

#include <algorithm>

using namespace GafFontLayout;

namespace
{
constexpr size_t ChunkHeadSize = 16;
constexpr size_t HeadChunkAt = 16;
constexpr size_t DescriptorWordsAt = 16;
constexpr uint32_t DescriptorSize = 36;

bool IsChunkHead(std::span<const uint8_t> Bytes, size_t At, uint32_t Tag)
{
    return ReadU32(Bytes, At) == Tag && ReadU32(Bytes, At + 8) == GafChunkMagic;
}

// Walks the HEAD records only as far as they are intact; the record size of
// a file without a usable "FNT_" record is the default.
uint32_t FindFontRecordSize(std::span<const uint8_t> File)
{
    // The HEAD chunk's 16-byte head sits at byte 16, with the tag at +0, the payload size at +4
    // and the magic at +8; its records start at byte 32.
    if (File.size() < HeadChunkAt + ChunkHeadSize || !IsChunkHead(File, HeadChunkAt, GafTagHead))
    {
        return DefaultRecordSize;
    }
    const uint64_t HeadSize = ReadU32(File, HeadChunkAt + 4);
    // The first check guarantees at least 32 bytes, so this subtraction cannot wrap.
    if (HeadSize == 0 || HeadSize > File.size() - 32)
    {
        return DefaultRecordSize;
    }
    const auto Head = File.subspan(32, HeadSize);
    size_t Pos = 0;
    // Each HEAD record is a 16-byte head followed by RecordSize bytes. The walk stops at the first
    // head without the magic, or at one whose payload runs past the HEAD chunk.
    while (Head.size() - Pos >= ChunkHeadSize && ReadU32(Head, Pos + 8) == GafChunkMagic)
    {
        const uint64_t RecordSize = ReadU32(Head, Pos + 4);
        if (RecordSize > Head.size() - Pos - ChunkHeadSize)
        {
            break;
        }
        if (ReadU32(Head, Pos) == GafTagFnt)
        {
            // Reads descriptor word 1 at +20, the stream-0 record size. A payload shorter than the
            // nine 36-byte words falls back to 72.
            return RecordSize >= DescriptorSize ? ReadU32(Head, Pos + DescriptorWordsAt + 4) : DefaultRecordSize;
        }
        Pos += ChunkHeadSize + RecordSize;
    }
    return DefaultRecordSize;
}

FGafFont FontFromRecord(const FFontRecord& Record)
{
    FGafFont Font;
    Font.Flags = Word(Record, EFontWord::Flags);
    Font.LineGap = static_cast<int32_t>(Word(Record, EFontWord::LineGap));
    Font.CharSpacing = static_cast<int32_t>(Word(Record, EFontWord::CharSpacing));
    Font.Advance = static_cast<int32_t>(Word(Record, EFontWord::Advance));
    Font.LineHeight = static_cast<int32_t>(Word(Record, EFontWord::LineHeight));
    Font.Baseline = static_cast<int32_t>(Word(Record, EFontWord::Baseline));
    // Without flag bit 1 the draw settings keep FGafFont's defaults, and record words 8 to 11 are
    // ignored.
    if (Font.Flags & OwnDrawSettingsFlag)
    {
        Font.DrawMode = Word(Record, EFontWord::DrawMode);
        Font.Alpha = Word(Record, EFontWord::Alpha);
        Font.Diffuse = Word(Record, EFontWord::Diffuse);
        Font.Specular = Word(Record, EFontWord::Specular);
    }
    return Font;
}

FGafGlyph ReadGlyph(std::span<const uint8_t> Bytes)
{
    return FGafGlyph{ReadU32(Bytes, 0),  ReadI32(Bytes, 4),  ReadI32(Bytes, 8),
                     ReadU32(Bytes, 12), ReadI32(Bytes, 16), ReadI32(Bytes, 20)};
}
} // namespace

std::optional<std::vector<FGafFont>> DecodeGafFonts(std::span<const uint8_t> File)
{
    const auto Entry = FindGafEntry(File, GafTagFnt);
    const uint32_t RecordSize = FindFontRecordSize(File);
    // An absent "FNT_" still gives an entry of empty streams, so such a file yields an empty font
    // list. Records under 32 bytes are refused.
    if (!Entry || RecordSize < MinimumRecordSize)
    {
        return std::nullopt;
    }
    const auto& Records = Entry->Streams[0];
    const std::span<const uint8_t> Glyphs = Entry->Streams[2];
    if (Records.size() % RecordSize != 0)
    {
        return std::nullopt;
    }

    std::vector<FGafFont> Fonts;
    size_t GlyphCursor = 0;
    for (size_t RecordAt = 0; RecordAt < Records.size(); RecordAt += RecordSize)
    {
        const FFontRecord Record = CopyRecord(std::span(Records).subspan(RecordAt, RecordSize));
        const uint32_t GlyphCount = Word(Record, EFontWord::GlyphCount);
        // Glyphs are consumed in order across fonts: if font 0 has 3 glyphs, font 1's first glyph
        // starts at byte 72 of stream 2.
        if (GlyphCount > MaxGlyphs || Glyphs.size() - GlyphCursor < size_t{GlyphCount} * GlyphRecordSize)
        {
            return std::nullopt;
        }
        FGafFont Font = FontFromRecord(Record);
        for (uint32_t Glyph = 0; Glyph < GlyphCount; ++Glyph, GlyphCursor += GlyphRecordSize)
        {
            Font.Glyphs.push_back(ReadGlyph(Glyphs.subspan(GlyphCursor, GlyphRecordSize)));
        }
        Fonts.push_back(std::move(Font));
    }
    return Fonts;
}
