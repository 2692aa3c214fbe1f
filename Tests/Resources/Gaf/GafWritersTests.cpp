/*
 * Tests the writers that put edited bitmaps, sprites and animations back into GAF data.
 * EncodeGafBitmaps rebuilds a bitmap record stream against the old one. ReplaceGafSpriteBitmaps
 * rewrites the streams of the GafTagGob item in a parsed item list. WriteGafAnimations and
 * WriteGafNames rewrite the GafTagAnm item and the animation group of the GafTagNam name tables.
 * Each writer is first checked to give back the source byte for byte when nothing changed. Then
 * the tests check which bytes an edit touches and which it keeps, and that refused input returns
 * no value or false and leaves the items as they were.
 */
#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Gaf/GafWriters.h"
#include "Support/ByteConcat.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/GafNameTables.h"

#include <gtest/gtest.h>

#include <algorithm>

using Fixture::Concat;
using Fixture::CountingBitmap;
using Fixture::EncodeBitmapRecord;
using Fixture::ItemOf;
using Fixture::ItemsWithMixedNames;
using Fixture::NameBytes;
using Fixture::NameGroup;
using Fixture::NameRecord;
using Fixture::SimpleAnimation;
using Fixture::SolidBitmap;

namespace
{
using FBytes = std::vector<uint8_t>;

// A record with bytes in every field the game does not read, and filler
// after the pixels, as files from other tools have them.
FBytes UnusualRecord(const FBitmap& Bitmap, uint32_t ExtraBytes)
{
    // Every index written is below 68, the head size the other tests add to the pixel bytes, so
    // only head bytes change. Each gets 0xA0 plus its index, so a byte copied to the wrong place
    // shows in a comparison.
    FBytes Record = EncodeBitmapRecord(Bitmap, ExtraBytes);
    for (size_t At : {8, 9, 20, 31, 40, 44, 50, 62, 67})
    {
        Record[At] = static_cast<uint8_t>(0xA0 + At);
    }
    return Record;
}

// Copies Count bytes from From onward. Nothing is checked, so the range must lie inside Bytes.
FBytes Slice(const FBytes& Bytes, size_t From, size_t Count)
{
    return FBytes(Bytes.begin() + From, Bytes.begin() + From + Count);
}

// Packs each value with AppendU32, the layout ReadU32 reads back, so expected head fields can be
// written as plain numbers.
FBytes Words(std::initializer_list<uint32_t> Values)
{
    FBytes Out;
    for (uint32_t Value : Values)
    {
        AppendU32(Out, Value);
    }
    return Out;
}
} // namespace

// Two of the three records carry odd head bytes and one has six bytes of filler. Encoding the
// decoded bitmaps against their own stream must keep all of that unchanged.
TEST(GafBitmapWriter, UnchangedBitmapsReproduceTheStream)
{
    const FBytes Stream =
        Concat(Concat(UnusualRecord(CountingBitmap(3, 2), 6), EncodeBitmapRecord(SolidBitmap(4, 4, 9))),
               UnusualRecord(CountingBitmap(1, 5, 300), 0));
    const auto Bitmaps = DecodeGafBitmaps(Stream);
    ASSERT_TRUE(Bitmaps.has_value());

    const auto Encoded = EncodeGafBitmaps(Stream, *Bitmaps);

    ASSERT_TRUE(Encoded.has_value());
    EXPECT_EQ(*Encoded, Stream);
}

TEST(GafBitmapWriter, ResizedBitmapGetsAFreshHead)
{
    const FBytes Old = UnusualRecord(CountingBitmap(10, 10), 8);
    const FBitmap Grown = CountingBitmap(11, 10, 7);

    const auto Encoded = EncodeGafBitmaps(Old, std::vector{Grown});

    ASSERT_TRUE(Encoded.has_value());
    // The head is 68 bytes, and 11 x 10 pixels of two bytes give 220. The old record's 8 bytes of
    // filler are not carried into a record whose size changed.
    ASSERT_EQ(Encoded->size(), 68u + 220);
    // Offset 4 holds the pixel data size, 220 here. Offsets 32 and 36 hold the new width 11 and
    // height 10.
    EXPECT_EQ(ReadU32(*Encoded, 4), 220u);
    EXPECT_EQ(ReadU32(*Encoded, 32), 11u);
    EXPECT_EQ(ReadU32(*Encoded, 36), 10u);
    EXPECT_EQ(ReadU32(*Encoded, 40), 24u);
    EXPECT_EQ(ReadU32(*Encoded, 52), 10u);
    EXPECT_EQ(ReadU32(*Encoded, 56), 9u);
    // Bytes 8 to 31 still hold the 0xA0-plus-index values UnusualRecord put there.
    EXPECT_EQ(Slice(*Encoded, 8, 24), Slice(Old, 8, 24)) << "fields nobody reads stay";
    EXPECT_EQ(Slice(*Encoded, 62, 6), Slice(Old, 62, 6));

    const auto OddSize = EncodeGafBitmaps(Old, std::vector{CountingBitmap(3, 1)});
    ASSERT_TRUE(OddSize.has_value());
    // Three pixels take 6 bytes, but the size field says 8. The data is rounded up to whole
    // four-byte words, and the two extra bytes after the pixels, at 68 + 6, are zero.
    EXPECT_EQ(ReadU32(*OddSize, 4), 8u);
    EXPECT_EQ(Slice(*OddSize, 68 + 6, 2), (FBytes{0, 0}));
}

// The old stream holds one record, so the second bitmap has no record of its own to reuse. It is
// built from the first record's head instead.
TEST(GafBitmapWriter, NewBitmapsPastTheOldRecordsUseTheFirstHead)
{
    const FBitmap First = CountingBitmap(2, 2);
    const FBytes Old = UnusualRecord(First, 4);
    FBitmap Added = CountingBitmap(2, 2, 50);
    Added.KeyColour = 0x1234;

    const auto Encoded = EncodeGafBitmaps(Old, std::vector{First, Added});

    ASSERT_TRUE(Encoded.has_value());
    ASSERT_EQ(Encoded->size(), Old.size() + 68 + 8);
    // The first bitmap is unchanged, so its whole record, filler included, stays as it was.
    EXPECT_EQ(Slice(*Encoded, 0, Old.size()), Old);
    const size_t Second = Old.size();
    EXPECT_EQ(ReadU32(*Encoded, Second + 4), 8u) << "rebuilt, without the first record's extra filler";
    EXPECT_EQ(Slice(*Encoded, Second + 8, 24), Slice(Old, 8, 24));
    // The key colour is a 16-bit value at offset 60 of the head, taken from the new bitmap and not
    // from the head it was copied from.
    EXPECT_EQ(ReadU16(*Encoded, Second + 60), 0x1234);
    const auto Decoded = DecodeGafBitmaps(*Encoded);
    ASSERT_TRUE(Decoded.has_value());
    EXPECT_EQ((*Decoded)[1].Pixels, Added.Pixels);
}

// Only the key colour differs from the decoded bitmap. The result must equal the old record with
// bytes 60 and 61 set to 0x21 and 0x04, low byte first, filler included.
TEST(GafBitmapWriter, KeyColourChangeTouchesOnlyItsBytes)
{
    const FBytes Old = UnusualRecord(CountingBitmap(3, 3), 2);
    FBitmap Keyed = *DecodeGafBitmaps(Old)->begin();
    Keyed.KeyColour = 0x0421;

    const auto Encoded = EncodeGafBitmaps(Old, std::vector{Keyed});

    ASSERT_TRUE(Encoded.has_value());
    FBytes Expected = Old;
    Expected[60] = 0x21;
    Expected[61] = 0x04;
    EXPECT_EQ(*Encoded, Expected);
}

TEST(GafBitmapWriter, RefusesBadStreamsAndBitmaps)
{
    const FBytes Old = EncodeBitmapRecord(SolidBitmap(2, 2, 1));
    FBytes BadTag = Old;
    BadTag[0] = 'X';
    FBytes Overrun = Old;
    // A 2 x 2 bitmap holds 8 pixel bytes, so a size field of 9 points past the end of the stream.
    WriteU32At(Overrun, 4, 9);
    // The head says 2 x 2 but holds only two pixels: not what the decoder
    // accepts, and no room for the bitmap's pixels.
    FBytes Starved = Old;
    WriteU32At(Starved, 4, 4);
    Starved.resize(68 + 4);
    FBitmap Mismatched = SolidBitmap(2, 2, 1);
    Mismatched.Pixels.pop_back();

    const std::vector<std::pair<std::string, std::pair<FBytes, FBitmap>>> Cases = {
        {"empty old stream", {{}, SolidBitmap(1, 1, 1)}},
        {"bad tag", {BadTag, SolidBitmap(1, 1, 1)}},
        {"data past the end", {Overrun, SolidBitmap(1, 1, 1)}},
        {"trailing bytes", {Concat(Old, {1, 2, 3}), SolidBitmap(1, 1, 1)}},
        {"old record short of its pixels", {Starved, SolidBitmap(2, 2, 1)}},
        {"width 0", {Old, SolidBitmap(0, 2, 1)}},
        {"height 4097", {Old, SolidBitmap(1, 4097, 1)}},
        {"pixel count", {Old, Mismatched}},
    };
    for (const auto& [Name, Case] : Cases)
    {
        EXPECT_FALSE(EncodeGafBitmaps(Case.first, std::vector{Case.second}).has_value()) << Name;
    }
    // A width of 4096 is accepted while 4097 is refused, so 4096 is the largest side taken.
    EXPECT_TRUE(EncodeGafBitmaps(Old, std::vector{SolidBitmap(4096, 1, 1)}).has_value());
}

// A file from the builder is parsed into items and decoded into sprites. Replacing the sprites
// with themselves and writing the items must give the same file.
TEST(GafSpriteWriter, UnchangedSpritesReproduceTheFile)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(SolidBitmap(3, 2, 0x7C00, -1, -2));
    Gaf.AddBitmap(CountingBitmap(5, 1));
    Gaf.AddAnimation(SimpleAnimation("idle", {1, 2}));
    const FBytes File = Gaf.Build();
    auto Items = ParseGaf(File);
    const auto Sprites = DecodeGafSprites(File);
    ASSERT_TRUE(Items && Sprites);

    ASSERT_TRUE(ReplaceGafSpriteBitmaps(*Items, *Sprites));

    EXPECT_EQ(WriteGaf(*Items), File);
}

TEST(GafSpriteWriter, RecordsChangeOnlyForMovedOrResizedSprites)
{
    Fixture::FGafBuilder Gaf;
    for (int Index = 0; Index < 3; ++Index)
    {
        Gaf.AddBitmap(SolidBitmap(4, 4, 1, Index, -Index));
    }
    auto Items = Gaf.Items();
    FGafItem& Gob = ItemOf(Items, GafTagGob);
    // In the first stream sprite records are 44 bytes apart, so 0 to 40 fall in the first record,
    // 44 in the second and 88 in the third.
    for (size_t At : {0, 12, 24, 36, 40, 44, 88})
    {
        Gob.Streams[0][At] = 0x77; // bytes of the records that nobody reads
    }
    const FGafItem Before = Gob;

    // Sprite 0 gets new pixels only, sprite 1 is moved, and sprite 2 is resized to 6 x 3 at a new
    // position.
    std::vector<FBitmap> Bitmaps = *DecodeGafSprites(WriteGaf(Items));
    Bitmaps[0].Pixels.assign(16, 0x1F); // repainted only
    Bitmaps[1].X = 100;
    Bitmaps[1].Y = -50;
    Bitmaps[2] = SolidBitmap(6, 3, 2, 2, -2);
    ASSERT_TRUE(ReplaceGafSpriteBitmaps(Items, Bitmaps));

    const FBytes& Records = Gob.Streams[0];
    // A repainted sprite keeps its whole first record, so only pixel data changes for it.
    EXPECT_EQ(Slice(Records, 0, 44), Slice(Before.Streams[0], 0, 44));
    EXPECT_EQ(ReadI32(Records, 44 + 16), 100);
    EXPECT_EQ(ReadI32(Records, 44 + 20), -50);
    // Both values equal minus the sum of the new position and the side of 4: -(100 + 4) = -104 and
    // -(-50 + 4) = 46.
    EXPECT_EQ(ReadI32(Records, 44 + 28), -104);
    EXPECT_EQ(ReadI32(Records, 44 + 32), 46);
    EXPECT_EQ(Records[44 + 0], 0x77);
    EXPECT_EQ(Records[88], 0x77) << "bytes of a rewritten record that the writer does not set stay";
    EXPECT_EQ(ReadU32(Records, 88 + 4), 6u);
    EXPECT_EQ(ReadU32(Records, 88 + 8), 3u);
    // The third stream holds 20-byte entries. Only the resized sprite's entry, at 40, takes the
    // new 6 x 3. The moved sprite's entry at 20 keeps its old bytes, as the next line checks.
    EXPECT_EQ(Slice(Gob.Streams[2], 40, 20), Words({0, 0, 6, 3, 0}));
    EXPECT_EQ(Slice(Gob.Streams[2], 0, 40), Slice(Before.Streams[2], 0, 40));

    const auto Decoded = DecodeGafSprites(WriteGaf(Items));
    ASSERT_TRUE(Decoded.has_value());
    EXPECT_EQ((*Decoded)[0].Pixels, Bitmaps[0].Pixels);
    EXPECT_EQ((*Decoded)[1].X, 100);
    EXPECT_EQ((*Decoded)[2].Width, 6u);
}

// Each case works on a copy of a broken item list. Refusal must leave the copy writing the same
// bytes as the original.
TEST(GafSpriteWriter, RefusesWithoutChangingAnything)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(SolidBitmap(2, 2, 1));
    Gaf.AddBitmap(SolidBitmap(3, 3, 1));
    const auto Fresh = [&] { return Gaf.Items(); };
    const auto Bitmaps = Gaf.Bitmaps();

    auto SmallRecords = Fresh();
    // The descriptor's record size is set to 40, and the record stream is cut to two records of
    // that size.
    ItemOf(SmallRecords, GafTagGob).Descriptor[1] = 40;
    ItemOf(SmallRecords, GafTagGob).Streams[0].resize(80);
    auto RecordsCut = Fresh();
    ItemOf(RecordsCut, GafTagGob).Streams[0].pop_back();
    auto BadBitmaps = Fresh();
    ItemOf(BadBitmaps, GafTagGob).Streams[1].push_back(0);
    std::vector<FGafItem> NoSprites;

    const std::vector<std::pair<std::string, std::vector<FGafItem>>> Cases = {{"record size 40", SmallRecords},
                                                                              {"records cut", RecordsCut},
                                                                              {"bad bitmap stream", BadBitmaps},
                                                                              {"no GOB_", NoSprites}};
    for (const auto& [Name, Items] : Cases)
    {
        auto Changed = Items;
        EXPECT_FALSE(ReplaceGafSpriteBitmaps(Changed, Bitmaps)) << Name;
        EXPECT_EQ(WriteGaf(Changed), WriteGaf(Items)) << Name;
    }

    auto Items = Fresh();
    const FBytes Before = WriteGaf(Items);
    // Too few bitmaps and a bitmap of width 0 are both refused, and neither call changes the
    // items.
    EXPECT_FALSE(ReplaceGafSpriteBitmaps(Items, std::span(Bitmaps).first(1))) << "one bitmap fewer";
    EXPECT_FALSE(ReplaceGafSpriteBitmaps(Items, std::vector{Bitmaps[0], SolidBitmap(0, 1, 1)})) << "bad bitmap";
    EXPECT_EQ(WriteGaf(Items), Before);
}

TEST(GafAnimationWriter, UnchangedAnimationsReproduceTheFile)
{
    // One frame is mirrored both ways with offsets and draw flags set, and another carries an
    // event. All of this must survive a decode and re-encode unchanged.
    FGafAnimation Mirrored = SimpleAnimation("", {2, 1, 0}, 3, false);
    Mirrored.Frames[0].DrawFlags = 0x304;
    Mirrored.Frames[0].bMirrorX = Mirrored.Frames[0].bMirrorY = true;
    Mirrored.Frames[0].OffsetX = -5;
    Mirrored.Frames[0].OffsetY = 7;
    Mirrored.Frames[1].EventFlags = 1;
    Mirrored.Frames[1].EventValue = 1;
    Mirrored.Flags = 0x60;
    // The empty names are not what gets stored: the decoder reports "run" and "walk" from the name
    // tables ItemsWithMixedNames builds.
    auto Items = ItemsWithMixedNames({SimpleAnimation("", {1, 2}), Mirrored, SimpleAnimation("", {1})});
    ItemOf(Items, GafTagAnm).Streams[0][20] = 0x42; // a header byte nobody reads
    const FBytes File = WriteGaf(Items);
    auto Parsed = ParseGaf(File);
    const auto Decoded = DecodeGafAnimations(File, 2);
    ASSERT_TRUE(Parsed.has_value());
    ASSERT_TRUE(Decoded.has_value());
    ASSERT_EQ((*Decoded)[0].Name, "run");
    ASSERT_EQ((*Decoded)[1].Name, "walk");

    ASSERT_TRUE(WriteGafAnimations(*Parsed, *Decoded));

    EXPECT_EQ(WriteGaf(*Parsed), File);
}

// Files from the builder must come back byte for byte as well, with names of several lengths and
// an unnamed animation in the middle.
TEST(GafAnimationWriter, BuilderFilesComeBackByteForByte)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(SolidBitmap(1, 1, 1));
    Gaf.AddAnimation(SimpleAnimation("abcd", {1, 1}, 2));
    Gaf.AddAnimation(SimpleAnimation("", {0}));
    Gaf.AddAnimation(SimpleAnimation("longer name", {1}, 9, false));
    const FBytes File = Gaf.Build();
    auto Items = ParseGaf(File);
    const auto Decoded = DecodeGafAnimations(File, 1);
    ASSERT_TRUE(Items && Decoded);

    ASSERT_TRUE(WriteGafAnimations(*Items, *Decoded));

    EXPECT_EQ(WriteGaf(*Items), File);
}

// Renaming one animation changes only the animation group's records and bytes. The group keeps its
// place between the groups with other tags.
TEST(GafAnimationWriter, RenamingReplacesTheAnimationGroupInPlace)
{
    auto Items = ItemsWithMixedNames({SimpleAnimation("", {1}), SimpleAnimation("", {2}), SimpleAnimation("", {1})});
    auto Animations = *DecodeGafAnimations(WriteGaf(Items), 2);
    Animations[1].Name = "stroll";
    const FGafItem OldNames = ItemOf(Items, GafTagNam);

    ASSERT_TRUE(WriteGafAnimations(Items, Animations));

    const FGafItem& Nam = ItemOf(Items, GafTagNam);
    EXPECT_EQ(Nam.Streams[0],
              Concat(Concat(NameGroup(1, GafTagGob), NameGroup(2, GafTagAnm)), NameGroup(1, MakeGafTag("XYZ_"))));
    EXPECT_EQ(Nam.Streams[2],
              Concat(Concat(NameRecord(4, 7, 99), NameRecord(4, 1)), Concat(NameRecord(8, 2), NameRecord(3, 0))));
    EXPECT_EQ(Nam.Streams[3], Concat(Concat(NameBytes({"gob\0", 4}), NameBytes({"run\0", 4})),
                                     Concat(NameBytes({"stroll\0\0", 8}), NameBytes({"ab\0", 3}))));
    // The second name stream is carried over untouched.
    EXPECT_EQ(Nam.Streams[1], OldNames.Streams[1]);
    const auto Decoded = DecodeGafAnimations(WriteGaf(Items), 2);
    ASSERT_TRUE(Decoded.has_value());
    EXPECT_EQ((*Decoded)[1].Name, "stroll");
}

// A name takes its length plus at least one zero, rounded up to four bytes. So "abc" takes 4,
// "abcd" and "abcde" take 8, and 4 + 8 + 8 = 20. The unnamed animation gets no record, leaving a
// group count of 3 and records numbered 1, 3 and 4.
TEST(GafAnimationWriter, FreshNamesArePaddedToWholeWords)
{
    std::vector<FGafAnimation> Animations = {SimpleAnimation("abc", {}), SimpleAnimation("", {}),
                                             SimpleAnimation("abcd", {}), SimpleAnimation("abcde", {})};
    FGafNameStreams Out;
    WriteGafNames(Animations, Out);

    EXPECT_EQ(Out.Groups, NameGroup(3, GafTagAnm));
    EXPECT_EQ(Out.Records, Concat(Concat(NameRecord(4, 1), NameRecord(8, 3)), NameRecord(8, 4)));
    EXPECT_EQ(Out.Bytes, NameBytes({"abc\0abcd\0\0\0\0abcde\0\0\0", 20}));

    // With no named animation at all, no group is written and all three streams stay empty.
    FGafNameStreams None;
    WriteGafNames(std::vector{SimpleAnimation("", {1})}, None);
    EXPECT_TRUE(None.Groups.empty() && None.Records.empty() && None.Bytes.empty());
}

TEST(GafAnimationWriter, NamesWithoutAnimationGroup)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(SimpleAnimation("", {0}));
    auto Items = Gaf.Items();
    ASSERT_TRUE(ItemOf(Items, GafTagNam).Streams[0].empty());

    ASSERT_TRUE(WriteGafAnimations(Items, std::vector{SimpleAnimation("", {0})}));
    EXPECT_TRUE(ItemOf(Items, GafTagNam).Streams[0].empty());
    EXPECT_TRUE(ItemOf(Items, GafTagNam).Streams[2].empty());
    EXPECT_TRUE(ItemOf(Items, GafTagNam).Streams[3].empty());

    // Other groups only: the animation names go after them.
    FGafItem& Nam = ItemOf(Items, GafTagNam);
    // A table with only another group gets the animation group added after it. The one-letter name
    // "x" is padded to a word: "x\0\0\0".
    Nam.Streams[0] = NameGroup(1, GafTagGob);
    Nam.Streams[2] = NameRecord(4, 1);
    Nam.Streams[3] = NameBytes({"gob\0", 4});
    ASSERT_TRUE(WriteGafAnimations(Items, std::vector{SimpleAnimation("x", {0})}));
    EXPECT_EQ(Nam.Streams[0], Concat(NameGroup(1, GafTagGob), NameGroup(1, GafTagAnm)));
    EXPECT_EQ(Nam.Streams[3], NameBytes({"gob\0x\0\0\0", 8}));
}

// Headers are 32 bytes each, and frames are seven 32-bit words each. The header bytes past the
// first three words are kept from the old stream where an old header exists; the second
// animation's new header is zero-filled.
TEST(GafAnimationWriter, FramesAndHeadersAsStored)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(SimpleAnimation("", {0}));
    auto Items = Gaf.Items();
    FGafItem& Anm = ItemOf(Items, GafTagAnm);
    std::fill(Anm.Streams[0].begin() + 12, Anm.Streams[0].end(), 0x33);
    Anm.Streams[1] = {1, 2, 3};

    FGafAnimation First = SimpleAnimation("", {});
    First.Flags = 0x22;
    First.LoopStart = 2;
    FGafFrame Mirrored{.Bitmap = 4,
                       .OffsetX = -5,
                       .OffsetY = INT32_MIN,
                       .DrawFlags = 0x04,
                       .bMirrorX = true,
                       .bMirrorY = true,
                       .EventFlags = 1,
                       .EventValue = 2,
                       .Duration = 3};
    FGafFrame Unmirrored{.Bitmap = 1, .OffsetX = 6, .OffsetY = -7, .DrawFlags = 0x300 | 0x80};
    First.Frames = {Mirrored, Unmirrored};
    FGafAnimation Second = SimpleAnimation("", {});
    Second.Frames = {FGafFrame{}};

    ASSERT_TRUE(WriteGafAnimations(Items, std::vector{First, Second}));

    // The first words hold the frame count 2, the flags 0x22 and the loop start 2. The 0x33 filler
    // from the old header follows.
    EXPECT_EQ(Slice(Anm.Streams[0], 0, 32), Concat(Words({2, 0x22, 2}), FBytes(20, 0x33)));
    EXPECT_EQ(Slice(Anm.Streams[0], 32, 32), Concat(Words({1, 2, 1}), FBytes(20, 0)));
    // For the frame mirrored both ways, the offsets are stored negated: -5 becomes 5, and
    // INT32_MIN stays 0x80000000. Its draw flags gain 0x300. The unmirrored frame's 0x300 bits are
    // dropped, leaving 0x80, so those bits come only from the mirror flags.
    EXPECT_EQ(Anm.Streams[2], Concat(Concat(Words({4, 5, 0x80000000u, 0x304, 1, 2, 3}),
                                            Words({1, 6, static_cast<uint32_t>(-7), 0x80, 0, 0, 0})),
                                     Words({0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(Anm.Streams[1], (FBytes{1, 2, 3}));
}

// No animations and no items succeed. Animations with no GafTagAnm item to hold them are refused.
TEST(GafAnimationWriter, MissingEntries)
{
    std::vector<FGafItem> NoEntries;
    EXPECT_TRUE(WriteGafAnimations(NoEntries, {}));
    EXPECT_FALSE(WriteGafAnimations(NoEntries, std::vector{SimpleAnimation("", {0})}));

    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(SimpleAnimation("", {0}));
    auto Items = Gaf.Items();
    // Without a name table, a named animation is refused and leaves the items as they were.
    // Unnamed animations are still written, at 28 bytes per frame.
    std::erase_if(Items, [](const FGafItem& Item) { return Item.Tag == GafTagNam; });
    const FBytes Before = WriteGaf(Items);
    EXPECT_FALSE(WriteGafAnimations(Items, std::vector{SimpleAnimation("named", {0})}));
    EXPECT_EQ(WriteGaf(Items), Before);
    EXPECT_TRUE(WriteGafAnimations(Items, std::vector{SimpleAnimation("", {0}), SimpleAnimation("", {0})}));
    EXPECT_EQ(ItemOf(Items, GafTagAnm).Streams[2].size(), 2u * 28);
}

TEST(GafAnimationWriter, BrokenNameTableKeepsTheOldNames)
{
    // One case has a group count larger than the records hold; the other has a group head cut to
    // three bytes. Either refusal must keep the old name streams and the animation headers' size.
    const std::vector<std::pair<std::string, FBytes>> Cases = {
        {"more records than stored", NameGroup(5, GafTagAnm)},
        {"group head cut", FBytes{1, 0, 0}},
    };
    for (const auto& [Name, Groups] : Cases)
    {
        auto Items = ItemsWithMixedNames({SimpleAnimation("", {1}), SimpleAnimation("", {2})});
        ItemOf(Items, GafTagNam).Streams[0] = Groups;
        const FGafItem OldNames = ItemOf(Items, GafTagNam);

        EXPECT_FALSE(WriteGafAnimations(Items, std::vector{SimpleAnimation("a", {1})})) << Name;

        EXPECT_EQ(ItemOf(Items, GafTagNam).Streams, OldNames.Streams) << Name;
        EXPECT_EQ(ItemOf(Items, GafTagAnm).Streams[0].size(), 32u) << Name;
    }

    auto Items = ItemsWithMixedNames({SimpleAnimation("", {1}), SimpleAnimation("", {2})});
    WriteU32At(ItemOf(Items, GafTagNam).Streams[2], 12, 1000); // "walk" claims more bytes than there are
    EXPECT_FALSE(WriteGafAnimations(Items, std::vector{SimpleAnimation("a", {1})}));
}
