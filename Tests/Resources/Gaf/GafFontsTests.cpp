/*
 * Tests for reading and writing the font records of a GAF file. DecodeGafFonts turns a built file
 * into FGafFont values, and WriteGafFontMetrics writes edited fonts back into the FNT_ item's
 * streams in place. Files come from the fixture builders, and single bytes are then changed
 * through ReadU32 and WriteU32At to reach each check. The tests cover several record sizes, the
 * HEAD record that gives the size, glyph counts, and the draw-setting words that only count when
 * flag bit 1 is set. They also cover how far the writer gets before it refuses a font.
 */
#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafFonts.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

#include <tuple>

using Fixture::BuildFontFile;
using Fixture::BuildFontItem;
using Fixture::BuildFontItems;
using Fixture::MakeGlyphBitmaps;
using Fixture::MakeTestFont;

namespace
{
using FBytes = std::vector<uint8_t>;

// Ties the six glyph fields as references, so two glyphs compare field by field in one tuple
// equality.
auto Fields(const FGafGlyph& Glyph)
{
    return std::tie(Glyph.Bitmap, Glyph.OffsetX, Glyph.OffsetY, Glyph.OverlayBitmap, Glyph.OverlayOffsetX,
                    Glyph.OverlayOffsetY);
}

void ExpectSameFont(const FGafFont& Actual, const FGafFont& Expected)
{
    EXPECT_EQ(Actual.Flags, Expected.Flags);
    EXPECT_EQ(Actual.LineGap, Expected.LineGap);
    EXPECT_EQ(Actual.CharSpacing, Expected.CharSpacing);
    EXPECT_EQ(Actual.Advance, Expected.Advance);
    EXPECT_EQ(Actual.LineHeight, Expected.LineHeight);
    EXPECT_EQ(Actual.Baseline, Expected.Baseline);
    EXPECT_EQ(Actual.DrawMode, Expected.DrawMode);
    EXPECT_EQ(Actual.Alpha, Expected.Alpha);
    EXPECT_EQ(Actual.Diffuse, Expected.Diffuse);
    EXPECT_EQ(Actual.Specular, Expected.Specular);
    // ASSERT rather than EXPECT: on a size mismatch the helper returns here, so the loop below
    // never indexes past the shorter glyph list.
    ASSERT_EQ(Actual.Glyphs.size(), Expected.Glyphs.size());
    for (size_t Index = 0; Index < Actual.Glyphs.size(); ++Index)
    {
        EXPECT_TRUE(Fields(Actual.Glyphs[Index]) == Fields(Expected.Glyphs[Index])) << "glyph " << Index;
    }
}

// The file offset of the HEAD record with the tag.
size_t HeadRecordOf(const FBytes& File, uint32_t Tag)
{
    // The record count is the word at byte 28, and 52-byte records start at byte 32, each
    // beginning with its tag; record 2, for example, starts at 32 + 104 = 136.
    const uint32_t Count = ReadU32(File, 28);
    for (size_t Record = 0; Record < Count; ++Record)
    {
        if (ReadU32(File, 32 + 52 * Record) == Tag)
        {
            return 32 + 52 * Record;
        }
    }
    // Throwing turns a missing record into a test failure rather than a bogus offset that
    // WriteU32At would then write to.
    throw std::runtime_error("no such HEAD record");
}

// Returns the first item tagged FNT_ by reference, so a test can edit that item's streams and
// descriptor inside the item list.
FGafItem& FontItemOf(std::vector<FGafItem>& Items)
{
    for (FGafItem& Item : Items)
    {
        if (Item.Tag == GafTagFnt)
        {
            return Item;
        }
    }
    throw std::runtime_error("no FNT_ item");
}

// The draw settings the tests expect the decoder to give a font whose record's own settings do not
// apply (flag bit 1 clear). The fonts built with a second MakeTestFont argument of 0 or 1 are
// compared through this.
FGafFont WithoutOwnSettings(FGafFont Font)
{
    Font.DrawMode = 1;
    Font.Alpha = 255;
    Font.Diffuse = 0xFFFFFF;
    Font.Specular = 0;
    return Font;
}
} // namespace

class GafFontRecordSizes : public testing::TestWithParam<uint32_t>
{
};

// Round trip for each record size in the instantiation below: the first font comes back whole, and
// the other two come back with the default draw settings.
TEST_P(GafFontRecordSizes, DecodesWhatTheWriterWrote)
{
    const std::vector<FGafFont> Fonts = {MakeTestFont(3), MakeTestFont(2, 1), MakeTestFont(0, 0)};
    const auto Decoded = DecodeGafFonts(BuildFontFile(Fonts, MakeGlyphBitmaps(3), GetParam()));

    ASSERT_TRUE(Decoded.has_value());
    ASSERT_EQ(Decoded->size(), Fonts.size());
    ExpectSameFont((*Decoded)[0], Fonts[0]);
    ExpectSameFont((*Decoded)[1], WithoutOwnSettings(Fonts[1]));
    ExpectSameFont((*Decoded)[2], WithoutOwnSettings(Fonts[2]));
}

INSTANTIATE_TEST_SUITE_P(RecordSizes, GafFontRecordSizes, testing::Values(48u, 72u, 100u));

// A GAF with bitmaps but no FNT_ item decodes to an empty list, not a failure. Three bytes that
// are no GAF at all fail.
TEST(GafFonts, FileWithoutFontsHasNone)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(2, 2, 1));
    const auto Fonts = DecodeGafFonts(Gaf.Build());
    ASSERT_TRUE(Fonts.has_value());
    EXPECT_TRUE(Fonts->empty());
    EXPECT_FALSE(DecodeGafFonts(FBytes{1, 2, 3}).has_value());
}

TEST(GafFonts, RecordsAre72BytesWithoutAUsableHeadRecord)
{
    const std::vector<FGafFont> Fonts = {MakeTestFont(2), MakeTestFont(1)};
    const FBytes Original = BuildFontFile(Fonts, {}, 72);

    // The HEAD record no longer names "FNT_" but still says 40.
    FBytes Renamed = Original;
    // Byte 20 of the FNT_ HEAD record is overwritten with 40, while the records themselves were
    // built at 72 bytes.
    WriteU32At(Renamed, HeadRecordOf(Renamed, GafTagFnt) + 20, 40);
    FBytes Unnamed = Renamed;
    WriteU32At(Unnamed, HeadRecordOf(Unnamed, GafTagFnt), MakeGafTag("XXXX"));
    // A HEAD record too short for a descriptor.
    FBytes ShortRecord = Renamed;
    WriteU32At(ShortRecord, HeadRecordOf(ShortRecord, GafTagFnt) + 4, 20);

    // With the record still tagged FNT_, its 40 is believed, and 144 bytes of 72-byte records do
    // not decode that way.
    EXPECT_FALSE(DecodeGafFonts(Renamed).has_value()) << "the record size of 40 is read when the record is there";
    // Once the tag no longer matches, or the record is too short to hold a descriptor, the decoder
    // falls back to 72-byte records and succeeds.
    for (const FBytes& File : {Unnamed, ShortRecord})
    {
        const auto Decoded = DecodeGafFonts(File);
        ASSERT_TRUE(Decoded.has_value());
        ASSERT_EQ(Decoded->size(), 2u);
        ExpectSameFont((*Decoded)[1], Fonts[1]);
    }
}

// In a 40-byte record, Alpha still fits, but Diffuse and Specular lie past the end and come back
// as 0. They are zeroed beforehand so the built font matches what fits.
TEST(GafFonts, ShortRecordsReadMissingWordsAsZero)
{
    FGafFont Font = MakeTestFont(1);
    Font.Diffuse = 0;
    Font.Specular = 0;
    const auto Decoded = DecodeGafFonts(BuildFontFile(std::vector{Font}, {}, 40));

    ASSERT_TRUE(Decoded.has_value());
    ASSERT_EQ(Decoded->size(), 1u);
    EXPECT_EQ((*Decoded)[0].Alpha, 200u);
    EXPECT_EQ((*Decoded)[0].Diffuse, 0u);
    EXPECT_EQ((*Decoded)[0].Specular, 0u);
}

TEST(GafFonts, RefusesBadRecordSizesAndGlyphCounts)
{
    // Two 72-byte records make 144 bytes; 150 is not a whole number of records.
    auto Uneven = BuildFontItems(std::vector{MakeTestFont(1), MakeTestFont(1)}, {}, 72);
    FontItemOf(Uneven).Streams[0].resize(150);
    auto GlyphsCut = BuildFontItems(std::vector{MakeTestFont(4)}, {}, 72);
    // Four 24-byte glyph records need 96 bytes; 3 * 24 + 23 = 95 leaves the last one a byte short.
    FontItemOf(GlyphsCut).Streams[2].resize(3 * 24 + 23);

    const std::vector<std::pair<std::string, FBytes>> Cases = {
        {"record size 31", BuildFontFile(std::vector{MakeTestFont(1, 1)}, {}, 31)},
        {"150 bytes of 72-byte records", WriteGaf(Uneven)},
        {"257 glyphs", BuildFontFile(std::vector{MakeTestFont(257)})},
        {"glyph table too short", WriteGaf(GlyphsCut)},
    };
    for (const auto& [Name, File] : Cases)
    {
        EXPECT_FALSE(DecodeGafFonts(File).has_value()) << Name;
    }

    // 256 glyphs is the most a font may have; 257 is refused above.
    const auto Largest = DecodeGafFonts(BuildFontFile(std::vector{MakeTestFont(256)}));
    ASSERT_TRUE(Largest.has_value());
    EXPECT_EQ(Largest->front().Glyphs.size(), 256u);
}

// Glyph records are handed out in order: records 0 to 2 go to the 3-glyph font and records 3 to 4
// to the 2-glyph font. A surplus record at the end is ignored, not refused.
TEST(GafFonts, FontsTakeTheirGlyphsInTurn)
{
    auto Items = BuildFontItems(std::vector{MakeTestFont(3), MakeTestFont(2)}, {}, 72);
    auto& Glyphs = FontItemOf(Items).Streams[2];
    // A sixth glyph record that no font claims.
    Glyphs.resize(Glyphs.size() + 24, 0x5A);
    // Word 0 of glyph record 3 is its bitmap; seeing 77 in the second font's first glyph proves
    // where that font's glyphs begin.
    WriteU32At(Glyphs, 3 * 24, 77);

    const auto Decoded = DecodeGafFonts(WriteGaf(Items));

    ASSERT_TRUE(Decoded.has_value());
    ASSERT_EQ(Decoded->size(), 2u);
    EXPECT_EQ((*Decoded)[0].Glyphs.size(), 3u);
    ASSERT_EQ((*Decoded)[1].Glyphs.size(), 2u);
    EXPECT_EQ((*Decoded)[1].Glyphs[0].Bitmap, 77u);
}

TEST(GafFonts, DrawSettingsOnlyWithFlagBitOne)
{
    auto Items = BuildFontItems(std::vector{MakeTestFont(1, 1)}, {}, 72);
    auto& Record = FontItemOf(Items).Streams[0];
    // Marks words 8 to 11 (bytes 32 to 47) with distinct values, so any write to them, or any read
    // of them, would show.
    for (size_t Word = 8; Word < 12; ++Word)
    {
        WriteU32At(Record, Word * 4, 0xAA000000u + static_cast<uint32_t>(Word));
    }
    const FBytes Before = Record;

    FGafFont Edited = MakeTestFont(1, 1);
    Edited.Diffuse = 0x123456;
    // The edited Diffuse must not land in the record, because this font's flag bit 1 is clear.
    ASSERT_TRUE(WriteGafFontMetrics(Items, std::vector{Edited}));
    EXPECT_EQ(Record, Before) << "words 8 to 11 belong to fonts with flag bit 1 only";

    const auto Decoded = DecodeGafFonts(WriteGaf(Items));
    ASSERT_TRUE(Decoded.has_value());
    // The decoder also ignores the marked words and gives the defaults.
    ExpectSameFont(Decoded->front(), WithoutOwnSettings(MakeTestFont(1, 1)));
}

// Decoding and then writing back unchanged fonts must leave the streams, and the whole file, byte
// for byte the same at each size. This includes 100-byte records with bytes past any known word.
TEST(GafFontMetrics, UnchangedFontsReproduceTheFile)
{
    for (uint32_t RecordSize : {40u, 72u, 100u})
    {
        FGafFont Short = MakeTestFont(4, 1);
        const std::vector<FGafFont> Fonts = {Short, MakeTestFont(2, 0), MakeTestFont(5, 1)};
        const FBytes File = BuildFontFile(Fonts, MakeGlyphBitmaps(5), RecordSize);
        auto Items = ParseGaf(File);
        const auto Decoded = DecodeGafFonts(File);
        ASSERT_TRUE(Items && Decoded);
        const FGafItem Before = FontItemOf(*Items);

        ASSERT_TRUE(WriteGafFontMetrics(*Items, *Decoded)) << RecordSize;

        EXPECT_EQ(FontItemOf(*Items).Streams, Before.Streams) << RecordSize;
        EXPECT_EQ(WriteGaf(*Items), File) << RecordSize;
    }
}

TEST(GafFontMetrics, WritesEditedMetricsAndGlyphs)
{
    auto Items = BuildFontItems(std::vector{MakeTestFont(2), MakeTestFont(3)}, MakeGlyphBitmaps(3));
    FGafFont First = MakeTestFont(2);
    FGafFont Second = MakeTestFont(3, 1);
    Second.LineHeight = -7;
    Second.Baseline = 123456;
    Second.Glyphs[2] = {3, -100, 100, 2, -5, 5};

    ASSERT_TRUE(WriteGafFontMetrics(Items, std::vector{First, Second}));
    const auto Decoded = DecodeGafFonts(WriteGaf(Items));

    ASSERT_TRUE(Decoded.has_value());
    ExpectSameFont((*Decoded)[0], First);
    // Its own draw settings stay in the record while bit 1 is clear.
    ExpectSameFont((*Decoded)[1], WithoutOwnSettings(Second));
    // Byte 40 of the second 72-byte record (word 10, among words 8 to 11) still holds the diffuse
    // the file was built with.
    EXPECT_EQ(ReadU32(FontItemOf(Items).Streams[0], 72 + 40), MakeTestFont(3).Diffuse);
}

TEST(GafFontMetrics, RefusesFontsThatDoNotMatchTheFile)
{
    const std::vector<FGafFont> Fonts = {MakeTestFont(2), MakeTestFont(3)};
    // Each case starts from the same freshly built items, with two 72-byte records and five
    // glyphs.
    const auto Fresh = [&] { return BuildFontItems(Fonts, {}); };

    auto NoFontItem = Fresh();
    NoFontItem.pop_back();
    auto ZeroSize = Fresh();
    // Descriptor word 1 set to 0 could not divide the 144 record bytes into records.
    FontItemOf(ZeroSize).Descriptor[1] = 0;
    auto OtherSize = Fresh();
    // With 48, the 144 bytes would read as three records for two fonts.
    FontItemOf(OtherSize).Descriptor[1] = 48;
    auto GlyphsCut = Fresh();
    // Four glyph records, for fonts that need 2 + 3 = 5.
    FontItemOf(GlyphsCut).Streams[2].resize(4 * 24);

    EXPECT_FALSE(WriteGafFontMetrics(NoFontItem, Fonts));
    EXPECT_FALSE(WriteGafFontMetrics(ZeroSize, Fonts));
    EXPECT_FALSE(WriteGafFontMetrics(OtherSize, Fonts));
    EXPECT_FALSE(WriteGafFontMetrics(GlyphsCut, Fonts));
    auto Items = Fresh();
    // Font count and glyph counts must both match the file: one font instead of two, and then 4
    // glyphs where the file has 3.
    EXPECT_FALSE(WriteGafFontMetrics(Items, std::vector{MakeTestFont(2)}));
    EXPECT_FALSE(WriteGafFontMetrics(Items, std::vector{MakeTestFont(2), MakeTestFont(4)}));

    auto Empty = BuildFontItems({}, {});
    // No fonts at all is accepted as nothing to write.
    EXPECT_TRUE(WriteGafFontMetrics(Empty, {}));
}

TEST(GafFontMetrics, FontsBeforeTheFaultyOneAreWritten)
{
    auto Items = BuildFontItems(std::vector{MakeTestFont(2), MakeTestFont(3)}, {});
    FGafFont First = MakeTestFont(2);
    First.Advance = 31;
    const FBytes SecondBefore(FontItemOf(Items).Streams[0].begin() + 72, FontItemOf(Items).Streams[0].end());

    // The second font has 1 glyph where the file has 3. The call fails, but the first record was
    // already written: word 6 (byte 24) holds 31, and nothing is rolled back.
    EXPECT_FALSE(WriteGafFontMetrics(Items, std::vector{First, MakeTestFont(1)}));

    const auto& Records = FontItemOf(Items).Streams[0];
    EXPECT_EQ(ReadU32(Records, 24), 31u);
    EXPECT_EQ(FBytes(Records.begin() + 72, Records.end()), SecondBefore);
}

// A record shorter than the words the writer sets holds only what the reader
// would take for the missing words; anything else is refused, and nothing is
// written past the record into the next one.
TEST(GafFontMetrics, ShortRecordsTakeOnlyWhatFits)
{
    FGafFont Plain;
    Plain.Flags = 0;
    Plain.Glyphs.resize(1);
    // Records of 8 bytes, so each holds only words 0 and 1: 16 bytes for the two fonts.
    auto Items = BuildFontItems(std::vector{Plain, Plain}, {}, 8);
    const FBytes Before = FontItemOf(Items).Streams[0];
    ASSERT_EQ(Before.size(), 16u);

    EXPECT_TRUE(WriteGafFontMetrics(Items, std::vector{Plain, Plain}));
    EXPECT_EQ(FontItemOf(Items).Streams[0], Before);

    FGafFont Spaced = Plain;
    Spaced.LineGap = 5;
    // A nonzero LineGap has no room in an 8-byte record. The first font is refused, so nothing at
    // all is written.
    EXPECT_FALSE(WriteGafFontMetrics(Items, std::vector{Spaced, Plain}));
    EXPECT_EQ(FontItemOf(Items).Streams[0], Before);

    FGafFont Flagged = Plain;
    Flagged.Flags = 1;
    EXPECT_TRUE(WriteGafFontMetrics(Items, std::vector{Plain, Flagged}));
    // Flags is word 1 of a record; for the second record that is byte 8 + 4 = 12.
    EXPECT_EQ(ReadU32(FontItemOf(Items).Streams[0], 12), 1u);

    // With its own draw settings, a 40-byte record has no room for the colours.
    FGafFont Coloured = MakeTestFont(1);
    Coloured.Diffuse = 0;
    Coloured.Specular = 0;
    auto ColourItems = BuildFontItems(std::vector{Coloured}, {}, 40);
    Coloured.Diffuse = 0xFF;
    // Diffuse lies past byte 40, so only 0, the value the reader would take for it, can be
    // written.
    EXPECT_FALSE(WriteGafFontMetrics(ColourItems, std::vector{Coloured}));
    Coloured.Diffuse = 0;
    EXPECT_TRUE(WriteGafFontMetrics(ColourItems, std::vector{Coloured}));
}
