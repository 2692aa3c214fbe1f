/*
 * Writes edited font metrics and glyph tables back over the "FNT_" item of a parsed file, matching
 * what DecodeGafFonts reads. The record size comes from the item's HEAD descriptor. Stream 0 is
 * walked one record per font and stream 2 one 24-byte glyph record after another. Bytes are only
 * overwritten in place, so no stream changes size.
 */
#include "Resources/Gaf/GafFonts.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafFontLayout.h"

#include <algorithm>

using namespace GafFontLayout;

namespace
{
void SetWord(FFontRecord& Record, EFontWord Which, uint32_t Value)
{
    WriteU32At(Record, OffsetOf(Which), Value);
}

// Draw settings are written only when the font's flag bit 1 is set; otherwise the words already in
// the record stay as they were.
void WriteMetrics(FFontRecord& Record, const FGafFont& Font)
{
    SetWord(Record, EFontWord::Flags, Font.Flags);
    SetWord(Record, EFontWord::LineGap, static_cast<uint32_t>(Font.LineGap));
    SetWord(Record, EFontWord::CharSpacing, static_cast<uint32_t>(Font.CharSpacing));
    SetWord(Record, EFontWord::Advance, static_cast<uint32_t>(Font.Advance));
    SetWord(Record, EFontWord::LineHeight, static_cast<uint32_t>(Font.LineHeight));
    SetWord(Record, EFontWord::Baseline, static_cast<uint32_t>(Font.Baseline));
    if (Font.Flags & OwnDrawSettingsFlag)
    {
        SetWord(Record, EFontWord::DrawMode, Font.DrawMode);
        SetWord(Record, EFontWord::Alpha, Font.Alpha);
        SetWord(Record, EFontWord::Diffuse, Font.Diffuse);
        SetWord(Record, EFontWord::Specular, Font.Specular);
    }
}

// A record shorter than the words written can keep only what the reader
// takes for its missing words, zeros; any other value would be lost.
bool FitsInRecord(const FFontRecord& Record, size_t RecordSize)
{
    // A record of 72 bytes or more holds every word written, and its bytes past 72 are never
    // touched.
    if (RecordSize >= Record.size())
    {
        return true;
    }
    return std::all_of(Record.begin() + RecordSize, Record.end(), [](uint8_t Byte) { return Byte == 0; });
}

void WriteGlyph(std::span<uint8_t> Out, const FGafGlyph& Glyph)
{
    WriteU32At(Out, 0, Glyph.Bitmap);
    WriteU32At(Out, 4, static_cast<uint32_t>(Glyph.OffsetX));
    WriteU32At(Out, 8, static_cast<uint32_t>(Glyph.OffsetY));
    WriteU32At(Out, 12, Glyph.OverlayBitmap);
    WriteU32At(Out, 16, static_cast<uint32_t>(Glyph.OverlayOffsetX));
    WriteU32At(Out, 20, static_cast<uint32_t>(Glyph.OverlayOffsetY));
}
} // namespace

bool WriteGafFontMetrics(std::vector<FGafItem>& Items, std::span<const FGafFont> Fonts)
{
    const auto Item =
        std::find_if(Items.begin(), Items.end(), [](const FGafItem& Each) { return Each.Tag == GafTagFnt; });
    if (Item == Items.end())
    {
        return false;
    }
    // Descriptor word 1 is the size of one stream-0 record, the same word FindFontRecordSize reads
    // from the raw HEAD.
    const size_t RecordSize = Item->Descriptor[1];
    auto& Records = Item->Streams[0];
    const std::span<uint8_t> Glyphs = Item->Streams[2];
    // The records must split evenly into exactly one per font, e.g. 144 bytes of 72-byte records
    // for two fonts; zero is rejected before it can divide.
    if (RecordSize == 0 || Records.size() / RecordSize != Fonts.size() || Records.size() % RecordSize != 0)
    {
        return false;
    }

    size_t GlyphCursor = 0;
    for (size_t Index = 0; Index < Fonts.size(); ++Index)
    {
        const FGafFont& Font = Fonts[Index];
        const auto Stored = std::span(Records).subspan(Index * RecordSize, RecordSize);
        FFontRecord Record = CopyRecord(Stored);
        const size_t GlyphCount = Font.Glyphs.size();
        // The record's own glyph count must equal the font's, and the bytes left from GlyphCursor
        // must hold that many 24-byte records, so the glyph writes below stay inside stream 2.
        if (GlyphCount != Word(Record, EFontWord::GlyphCount) ||
            (Glyphs.size() - GlyphCursor) / GlyphRecordSize < GlyphCount)
        {
            return false;
        }
        WriteMetrics(Record, Font);
        // Checked after WriteMetrics, so a nonzero word that would land past a short record fails
        // the write, e.g. DrawMode 1 at byte 32 of a 32-byte record.
        if (!FitsInRecord(Record, RecordSize))
        {
            return false;
        }
        std::copy_n(Record.begin(), std::min(RecordSize, Record.size()), Stored.begin());
        for (const FGafGlyph& Glyph : Font.Glyphs)
        {
            WriteGlyph(Glyphs.subspan(GlyphCursor, GlyphRecordSize), Glyph);
            GlyphCursor += GlyphRecordSize;
        }
    }
    return true;
}
