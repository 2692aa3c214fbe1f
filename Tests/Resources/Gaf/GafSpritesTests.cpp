/*
 * Tests for decoding GAF bitmaps, sprite offsets, animations, animation names and sounds, and for
 * loading a GAF from an archive. Most tests build a file with FGafBuilder, take its items, change
 * single words or stream lengths in one item, and then write it again with WriteGaf. This reaches
 * each decoder check in isolation. Table-driven cases with SCOPED_TRACE name the failing case.
 * Frame offsets, draw flags and name records are written raw where the builder would otherwise
 * normalize them.
 */
#include "Resources/Gaf/GafSprites.h"

#include "Core/LittleEndian.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafContainer.h"
#include "Support/ArchiveBuilder.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;
using namespace std::string_view_literals;

// Concatenates the parts in order, used to put records back to back in one stream.
FBytes Join(std::initializer_list<FBytes> Parts)
{
    FBytes All;
    for (const FBytes& Part : Parts)
    {
        All.insert(All.end(), Part.begin(), Part.end());
    }
    return All;
}

void ExpectSameBitmap(const FBitmap& Actual, const FBitmap& Expected)
{
    EXPECT_EQ(Actual.Width, Expected.Width);
    EXPECT_EQ(Actual.Height, Expected.Height);
    EXPECT_EQ(Actual.X, Expected.X);
    EXPECT_EQ(Actual.Y, Expected.Y);
    EXPECT_EQ(Actual.KeyColour, Expected.KeyColour);
    EXPECT_EQ(Actual.Pixels, Expected.Pixels);
}

void ExpectSameFrame(const FGafFrame& Actual, const FGafFrame& Expected)
{
    EXPECT_EQ(Actual.Bitmap, Expected.Bitmap);
    EXPECT_EQ(Actual.OffsetX, Expected.OffsetX);
    EXPECT_EQ(Actual.OffsetY, Expected.OffsetY);
    EXPECT_EQ(Actual.DrawFlags, Expected.DrawFlags);
    EXPECT_EQ(Actual.bMirrorX, Expected.bMirrorX);
    EXPECT_EQ(Actual.bMirrorY, Expected.bMirrorY);
    EXPECT_EQ(Actual.EventFlags, Expected.EventFlags);
    EXPECT_EQ(Actual.EventValue, Expected.EventValue);
    EXPECT_EQ(Actual.Duration, Expected.Duration);
}

// Derives the mirror flags from draw flag bits 0x100 (X) and 0x200 (Y) while keeping the raw flags
// as well, as the decoder is expected to.
FGafFrame MakeFrame(uint32_t Bitmap, int32_t X, int32_t Y, uint32_t DrawFlags, uint32_t EventFlags = 0,
                    uint32_t EventValue = 0, uint32_t Duration = 1)
{
    FGafFrame Frame;
    Frame.Bitmap = Bitmap;
    Frame.OffsetX = X;
    Frame.OffsetY = Y;
    Frame.DrawFlags = DrawFlags;
    Frame.bMirrorX = (DrawFlags & 0x100) != 0;
    Frame.bMirrorY = (DrawFlags & 0x200) != 0;
    Frame.EventFlags = EventFlags;
    Frame.EventValue = EventValue;
    Frame.Duration = Duration;
    return Frame;
}

// A file with two bitmaps, a looping animation with a mirrored frame and a
// sound event, an unnamed one and a one-shot one, and two sounds.
Fixture::FGafBuilder RichBuilder()
{
    Fixture::FGafBuilder Builder;
    FBitmap First = Fixture::CountingBitmap(3, 2, 100);
    First.X = -1;
    First.Y = -2;
    First.KeyColour = 0x7C1F;
    Builder.AddBitmap(First);
    Builder.AddBitmap(Fixture::SolidBitmap(5, 1, 0x03E0, 7, -9));

    FGafAnimation Walk = Fixture::SimpleAnimation("walk", {1, 2}, 3);
    // 0x300 sets both mirror bits, so this frame is mirrored on both axes; it carries event flags
    // 1, event value 2 and duration 5.
    Walk.Frames.push_back(MakeFrame(2, 4, -6, 0x300 | 0x12, 1, 2, 5));
    Walk.LoopStart = 2;
    Walk.Flags = 2 | 0x20;
    Builder.AddAnimation(Walk);
    FGafAnimation Unnamed = Fixture::SimpleAnimation("", {0}, 9, false);
    Builder.AddAnimation(Unnamed);
    Builder.AddAnimation(Fixture::SimpleAnimation("boom", {2, 1, 0}, 2, false));
    Builder.AddSound({22050, 1, {0.5f, -0.5f}});
    Builder.AddPcmSound(11025, 8, 1, FBytes{128, 0});
    return Builder;
}

std::vector<FGafItem> ItemsOf(const Fixture::FGafBuilder& Builder)
{
    return Builder.Items();
}

FGafItem& ItemWithTag(std::vector<FGafItem>& Items, uint32_t Tag)
{
    for (FGafItem& Item : Items)
    {
        if (Item.Tag == Tag)
        {
            return Item;
        }
    }
    // Throwing turns a missing item into a test failure instead of a dangling reference.
    throw std::runtime_error("no such item");
}

// A name-only GAF: an ANM_ entry of Count empty animations and the given
// NAM_ streams.
FBytes NamesGaf(uint32_t Count, FBytes Groups, FBytes Records, FBytes Bytes)
{
    // Each 32-byte animation header is a zero first word followed by 28 zero bytes; the first word
    // is the one the header tests below set as a frame count.
    FBytes Heads;
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        AppendU32(Heads, 0);
        Heads.resize(Heads.size() + 28, 0);
    }
    // The NAM_ item takes Groups as its stream 0 and Records as its stream 2, the streams edited
    // in HeadersMustAccountForEveryFrame. The 8 and 12 there match the group and record sizes
    // whose multiples are checked.
    const std::vector<FGafItem> Items = {Fixture::MakeGafItem(GafTagAnm, Heads, 32),
                                         Fixture::MakeGafItem(GafTagNam, Groups, 8, {}, Records, 12, Bytes)};
    return WriteGaf(Items);
}

FBytes Words(std::initializer_list<uint32_t> Values)
{
    FBytes Bytes;
    for (const uint32_t Value : Values)
    {
        AppendU32(Bytes, Value);
    }
    return Bytes;
}

FBytes Text(std::string_view Chars)
{
    // Built from a string_view, so with an sv literal the embedded NULs are kept.
    return {Chars.begin(), Chars.end()};
}
} // namespace

TEST(GafSprites, DecodesWhatTheBuilderWrote)
{
    const Fixture::FGafBuilder Builder = RichBuilder();
    const FBytes File = Builder.Build();

    const auto Bitmaps = DecodeGafSprites(File);
    ASSERT_TRUE(Bitmaps);
    ASSERT_EQ(Bitmaps->size(), Builder.Bitmaps().size());
    for (size_t Index = 0; Index < Bitmaps->size(); ++Index)
    {
        ExpectSameBitmap((*Bitmaps)[Index], Builder.Bitmaps()[Index]);
    }

    const auto Animations = DecodeGafAnimations(File, Bitmaps->size());
    ASSERT_TRUE(Animations);
    ASSERT_EQ(Animations->size(), Builder.Animations().size());
    for (size_t Index = 0; Index < Animations->size(); ++Index)
    {
        SCOPED_TRACE(Index);
        const FGafAnimation& Actual = (*Animations)[Index];
        const FGafAnimation& Expected = Builder.Animations()[Index];
        EXPECT_EQ(Actual.Name, Expected.Name);
        EXPECT_EQ(Actual.LoopStart, Expected.LoopStart);
        EXPECT_EQ(Actual.Flags, Expected.Flags);
        ASSERT_EQ(Actual.Frames.size(), Expected.Frames.size());
        for (size_t Frame = 0; Frame < Actual.Frames.size(); ++Frame)
        {
            ExpectSameFrame(Actual.Frames[Frame], Expected.Frames[Frame]);
        }
        // Every animation points to one shared sound list, the same pointer as animation 0.
        ASSERT_TRUE(Actual.Sounds);
        EXPECT_EQ(Actual.Sounds, (*Animations)[0].Sounds);
    }
    const auto& Sounds = *(*Animations)[0].Sounds;
    ASSERT_EQ(Sounds.size(), 2u);
    EXPECT_EQ(Sounds[0].Samples, (std::vector<float>{0.5f, -0.5f}));
    // The 8-bit PCM bytes 128 and 0 are expected to decode to 0.0 and -1.0.
    EXPECT_EQ(Sounds[1].Samples, (std::vector<float>{0.0f, -1.0f}));
}

TEST(GafSprites, FilesWithoutEntriesAreNotFaulty)
{
    const FBytes Empty = WriteGaf({});
    const auto Bitmaps = DecodeGafSprites(Empty);
    ASSERT_TRUE(Bitmaps);
    EXPECT_TRUE(Bitmaps->empty());
    const auto Animations = DecodeGafAnimations(Empty, 0);
    ASSERT_TRUE(Animations);
    EXPECT_TRUE(Animations->empty());

    Fixture::FGafBuilder Silent;
    Silent.AddBitmap(Fixture::SolidBitmap(2, 2, 1));
    Silent.AddAnimation(Fixture::SimpleAnimation("quiet", {1}));
    const auto Quiet = DecodeGafAnimations(Silent.Build(), 1);
    ASSERT_TRUE(Quiet);
    ASSERT_EQ(Quiet->size(), 1u);
    // With no sounds in the file, the sound pointer stays null rather than pointing to an empty
    // list.
    EXPECT_EQ((*Quiet)[0].Sounds, nullptr);

    EXPECT_FALSE(DecodeGafSprites(FBytes(20, 0)));
    EXPECT_FALSE(DecodeGafAnimations(FBytes(20, 0), 0));
}

TEST(DecodeGafBitmaps, RecordChecks)
{
    auto Record = [](uint32_t Width, uint32_t Height)
    {
        FBitmap Bitmap = Fixture::SolidBitmap(1, 1, 0x1234);
        Bitmap.Width = Width;
        Bitmap.Height = Height;
        Bitmap.Pixels.assign(size_t{Width} * Height, 0x1234);
        // Width is the word at byte 32 and height the word at byte 36; the data size is at byte 4
        // and the tag's last letter at byte 3. The cases below edit these in place.
        return Fixture::EncodeBitmapRecord(Bitmap);
    };
    auto WithDataSize = [](FBytes Stream, uint32_t Size)
    {
        WriteU32At(Stream, 4, Size);
        return Stream;
    };
    const FBytes Small = Record(3, 1);
    const FBytes Wide = Record(4096, 1);
    FBytes ZeroWidth = Small;
    WriteU32At(ZeroWidth, 32, 0);
    FBytes ZeroHeight = Small;
    WriteU32At(ZeroHeight, 36, 0);
    FBytes TooWide = Wide;
    WriteU32At(TooWide, 32, 4097);
    FBytes WrongTag = Small;
    WrongTag[3] = 'X';
    struct FCase
    {
        const char* Name;
        FBytes Stream;
        // SIZE_MAX marks a case expected to fail, since no real case has that many bitmaps.
        size_t Count; // bitmaps, or SIZE_MAX for a failure
    };
    constexpr size_t Fails = std::numeric_limits<size_t>::max();
    const std::vector<FCase> Cases = {
        {"empty stream", {}, 0},
        {"4096 by 1", Wide, 1},
        {"1 by 4096", Record(1, 4096), 1},
        {"width 4097", TooWide, Fails},
        {"width 0", ZeroWidth, Fails},
        {"height 0", ZeroHeight, Fails},
        {"height 4097",
         [&]
         {
             FBytes S = Record(1, 4096);
             WriteU32At(S, 36, 4097);
             return S;
         }(),
         Fails},
        {"wrong tag", WrongTag, Fails},
        {"extra data is skipped", Join({Fixture::EncodeBitmapRecord(Fixture::SolidBitmap(3, 1, 5), 10), Small}), 2},
        {"data size below the pixels", WithDataSize(Small, 5), Fails},
        {"data size past the stream", WithDataSize(Small, 9), Fails},
        {"three trailing bytes", Join({Small, {1, 2, 3}}), Fails},
        {"a record cut short", FBytes(Small.begin(), Small.end() - 1), Fails},
        {"a head cut short", FBytes(Small.begin(), Small.begin() + 67), Fails},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Bitmaps = DecodeGafBitmaps(Case.Stream);
        ASSERT_EQ(Bitmaps.has_value(), Case.Count != Fails);
        if (Bitmaps)
        {
            EXPECT_EQ(Bitmaps->size(), Case.Count);
        }
    }
}

TEST(DecodeGafBitmaps, ReadsPixelsKeyColourAndNoOffsets)
{
    FBitmap Bitmap = Fixture::CountingBitmap(3, 3, 0x7FF0);
    Bitmap.KeyColour = 0x0421;
    Bitmap.X = 5;
    const auto Bitmaps = DecodeGafBitmaps(Fixture::EncodeBitmapRecord(Bitmap, 6));
    ASSERT_TRUE(Bitmaps);
    ASSERT_EQ(Bitmaps->size(), 1u);
    // The X written into the record is not read back: a bare bitmap record yields zero offsets,
    // and the offsets come from the sprite records.
    Bitmap.X = 0;
    ExpectSameBitmap((*Bitmaps)[0], Bitmap);
}

TEST(DecodeGafSprites, BitmapsBeyondTheSpriteRecordsKeepZeroOffsets)
{
    Fixture::FGafBuilder Builder;
    for (int Index = 0; Index < 3; ++Index)
    {
        Builder.AddBitmap(Fixture::SolidBitmap(2, 2, 1, 10 + Index, 20 + Index));
    }
    auto Items = ItemsOf(Builder);
    FGafItem& Sprites = ItemWithTag(Items, GafTagGob);
    // 2 * 44 + 43 = 131 bytes: two whole 44-byte sprite records and a partial third. Bitmap 2
    // therefore keeps zero offsets, rather than the file failing.
    Sprites.Streams[0].resize(2 * 44 + 43);
    const auto Bitmaps = DecodeGafSprites(WriteGaf(Items));
    ASSERT_TRUE(Bitmaps);
    ASSERT_EQ(Bitmaps->size(), 3u);
    EXPECT_EQ((*Bitmaps)[1].X, 11);
    EXPECT_EQ((*Bitmaps)[1].Y, 21);
    EXPECT_EQ((*Bitmaps)[2].X, 0);
    EXPECT_EQ((*Bitmaps)[2].Y, 0);

    // One stray byte after the last bitmap record fails the file.
    Sprites.Streams[1].push_back(0);
    EXPECT_FALSE(DecodeGafSprites(WriteGaf(Items)));
}

TEST(DecodeGafAnimations, FrameChecks)
{
    const int32_t Lowest = std::numeric_limits<int32_t>::min();
    struct FCase
    {
        const char* Name;
        FGafFrame Frame;
        uint64_t BitmapCount;
        bool bValid;
    };
    const std::vector<FCase> Cases = {
        {"bitmap equal to the count", MakeFrame(3, 0, 0, 0), 3, true},
        {"bitmap above the count", MakeFrame(4, 0, 0, 0), 3, false},
        {"bitmap 0 with no bitmaps", MakeFrame(0, 0, 0, 0), 0, true},
        {"lowest x not mirrored", MakeFrame(1, Lowest, Lowest, 0), 1, true},
        {"lowest x mirrored", MakeFrame(1, Lowest, 0, 0x100), 1, false},
        {"lowest y mirrored", MakeFrame(1, 0, Lowest, 0x200), 1, false},
        {"lowest y mirrored on x only", MakeFrame(1, 0, Lowest, 0x100), 1, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FGafAnimation Animation;
        // Written raw: the builder would negate a mirrored offset itself.
        FGafFrame Stored = Case.Frame;
        Stored.bMirrorX = false;
        Stored.bMirrorY = false;
        Stored.DrawFlags = Case.Frame.DrawFlags;
        Animation.Frames.push_back(Stored);
        Fixture::FGafBuilder Builder;
        Builder.AddAnimation(Animation);
        auto Items = ItemsOf(Builder);
        // Byte 12 of the frame stream holds the first frame's draw flags, written after building
        // so the builder does not adjust the offsets.
        WriteU32At(ItemWithTag(Items, GafTagAnm).Streams[2], 12, Case.Frame.DrawFlags);
        EXPECT_EQ(DecodeGafAnimations(WriteGaf(Items), Case.BitmapCount).has_value(), Case.bValid);
    }
}

TEST(DecodeGafAnimations, MirroringNegatesTheStoredOffsets)
{
    Fixture::FGafBuilder Builder;
    Builder.AddAnimation(Fixture::SimpleAnimation("m", {0}));
    auto Items = ItemsOf(Builder);
    FBytes& Frames = ItemWithTag(Items, GafTagAnm).Streams[2];
    // Bytes 4 and 8 hold the stored X and Y. With only 0x100 set, X 5 becomes -5, Y -7 is left
    // alone, and the flags come back whole as 0x104.
    WriteU32At(Frames, 4, 5);
    WriteU32At(Frames, 8, static_cast<uint32_t>(-7));
    WriteU32At(Frames, 12, 0x100 | 0x04);
    const auto Animations = DecodeGafAnimations(WriteGaf(Items), 0);
    ASSERT_TRUE(Animations);
    const FGafFrame& Frame = (*Animations)[0].Frames[0];
    EXPECT_EQ(Frame.OffsetX, -5);
    EXPECT_EQ(Frame.OffsetY, -7);
    EXPECT_TRUE(Frame.bMirrorX);
    EXPECT_FALSE(Frame.bMirrorY);
    EXPECT_EQ(Frame.DrawFlags, 0x104u);
}

TEST(DecodeGafAnimations, HeadersMustAccountForEveryFrame)
{
    Fixture::FGafBuilder Builder;
    Builder.AddAnimation(Fixture::SimpleAnimation("a", {0, 0}));
    Builder.AddAnimation(Fixture::SimpleAnimation("b", {0, 0, 0}));
    struct FCase
    {
        const char* Name;
        uint32_t SecondCount;
        size_t HeadBytes;
        size_t FrameBytes;
        size_t NameGroupBytes;
        size_t NameRecordBytes;
    };
    // The valid baseline is two animations of 2 and 3 frames: 2 * 32 = 64 header bytes, 5 * 28 =
    // 140 frame bytes, one 8-byte group and two 12-byte records. Each case breaks one of these.
    const std::vector<FCase> Cases = {
        {"headers claim fewer frames", 2, 64, 140, 8, 24},
        {"headers claim more frames", 4, 64, 140, 8, 24},
        {"header stream not a multiple of 32", 3, 65, 140, 8, 24},
        {"frame stream not a multiple of 28", 3, 64, 141, 8, 24},
        {"name groups not a multiple of 8", 3, 64, 140, 9, 24},
        {"name records not a multiple of 12", 3, 64, 140, 8, 25},
    };
    ASSERT_TRUE(DecodeGafAnimations(Builder.Build(), 0));
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto Items = ItemsOf(Builder);
        FGafItem& Animations = ItemWithTag(Items, GafTagAnm);
        FGafItem& Names = ItemWithTag(Items, GafTagNam);
        // Byte 32 is the first word of the second header, its frame count, so 2 or 4 gives 4 or 6
        // frames against the 5 stored.
        WriteU32At(Animations.Streams[0], 32, Case.SecondCount);
        Animations.Streams[0].resize(Case.HeadBytes);
        Animations.Streams[2].resize(Case.FrameBytes);
        Names.Streams[0].resize(Case.NameGroupBytes);
        Names.Streams[2].resize(Case.NameRecordBytes);
        EXPECT_FALSE(DecodeGafAnimations(WriteGaf(Items), 0));
    }
}

TEST(DecodeGafAnimations, NameRecords)
{
    const uint32_t Anm = GafTagAnm;
    const uint32_t Other = MakeGafTag("FNT_");
    struct FCase
    {
        const char* Name;
        FBytes Groups, Records, Bytes;
        // A group is a count and a tag, and a record is a length, a number and a third word. For
        // ANM_ groups the number is 1-based, so number 2 names the second of the two animations.
        std::vector<std::string> Names; // empty = fails
    };
    const std::vector<FCase> Cases = {
        {"four letters and four NULs", Words({1, Anm}), Words({8, 2, 0}), Text("wave\0\0\0\0"sv), {"", "wave"}},
        {"name ends at the first NUL", Words({1, Anm}), Words({8, 1, 0}), Text("ab\0cd\0\0\0"sv), {"ab", ""}},
        {"four letters without a NUL", Words({1, Anm}), Words({4, 1, 0}), Text("wave"), {}},
        {"length 0", Words({1, Anm}), Words({0, 1, 0}), {}, {}},
        {"number 0 naming animations", Words({1, Anm}), Words({4, 0, 0}), Text("abc\0"sv), {}},
        {"number above the animations", Words({1, Anm}), Words({4, 3, 0}), Text("abc\0"sv), {}},
        {"number 0 in another group", Words({1, Other}), Words({4, 0, 0}), Text("abc\0"sv), {"", ""}},
        {"later name replaces", Words({2, Anm}), Words({4, 1, 0, 4, 1, 0}), Text("one\0two\0"sv), {"two", ""}},
        {"groups share the cursors",
         Words({1, Other, 1, Anm}),
         Words({4, 9, 0, 4, 2, 0}),
         Text("xyz\0abc\0"sv),
         {"", "abc"}},
        {"group count past the records", Words({2, Anm}), Words({4, 1, 0}), Text("abc\0"sv), {}},
        {"name bytes past the stream", Words({1, Anm}), Words({8, 1, 0}), Text("abc\0"sv), {}},
        {"records left over", Words({1, Anm}), Words({4, 1, 0, 4, 2, 0}), Text("abc\0def\0"sv), {}},
        {"bytes left over", Words({1, Anm}), Words({4, 1, 0}), Text("abc\0def\0"sv), {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Animations = DecodeGafAnimations(NamesGaf(2, Case.Groups, Case.Records, Case.Bytes), 0);
        ASSERT_EQ(Animations.has_value(), !Case.Names.empty());
        if (!Animations)
        {
            continue;
        }
        ASSERT_EQ(Animations->size(), 2u);
        EXPECT_EQ((*Animations)[0].Name, Case.Names[0]);
        EXPECT_EQ((*Animations)[1].Name, Case.Names[1]);
    }
}

TEST(DecodeGafAnimations, BrokenSoundsFailTheAnimations)
{
    Fixture::FGafBuilder Builder;
    Builder.AddAnimation(Fixture::SimpleAnimation("a", {0}));
    Builder.AddPcmSound(8000, 8, 1, FBytes{1, 2, 3});
    auto Items = ItemsOf(Builder);
    ASSERT_TRUE(DecodeGafAnimations(WriteGaf(Items), 0));
    // Overwriting byte 24 of the SMP_ item's second stream with 12 breaks that sound, and all
    // animations fail with it.
    WriteU32At(ItemWithTag(Items, GafTagSmp).Streams[1], 24, 12);
    EXPECT_FALSE(DecodeGafAnimations(WriteGaf(Items), 0));
}

TEST(LoadGafSprites, ReadsAnArchiveEntry)
{
    const Fixture::FGafBuilder Builder = RichBuilder();
    FBytes Broken = Builder.Build();
    Broken.resize(Broken.size() - 1);
    const FResourceArchive Archive =
        Fixture::FArchiveBuilder().Add("objects\\ship.gaf", Builder.Build()).Add("objects\\broken.gaf", Broken).Open();

    // The lookup finds "objects\\ship.gaf" despite different case and slashes.
    const auto Sprites = LoadGafSprites(Archive, "Objects/Ship.gaf");
    ASSERT_TRUE(Sprites);
    ASSERT_EQ(Sprites->Bitmaps.size(), 2u);
    ExpectSameBitmap(Sprites->Bitmaps[1], Builder.Bitmaps()[1]);
    ASSERT_EQ(Sprites->Animations.size(), 3u);
    EXPECT_EQ(Sprites->Animations[2].Name, "boom");
    ExpectSameFrame(Sprites->Animations[0].Frames[2], Builder.Animations()[0].Frames[2]);
    ASSERT_TRUE(Sprites->Animations[0].Sounds);
    EXPECT_EQ(Sprites->Animations[0].Sounds->size(), 2u);

    EXPECT_FALSE(LoadGafSprites(Archive, "objects\\missing.gaf"));
    // A file one byte short fails to load rather than loading partly.
    EXPECT_FALSE(LoadGafSprites(Archive, "objects\\broken.gaf"));
}

TEST(LoadGafSprites, FramesMustNotShowMissingBitmaps)
{
    Fixture::FGafBuilder Builder;
    Builder.AddBitmap(Fixture::SolidBitmap(1, 1, 0));
    // With one bitmap, frame bitmap 2 is above the count, so the load fails.
    Builder.AddAnimation(Fixture::SimpleAnimation("a", {1, 2}));
    const FResourceArchive Archive = Fixture::FArchiveBuilder().Add("a.gaf", Builder.Build()).Open();
    EXPECT_FALSE(LoadGafSprites(Archive, "a.gaf"));
}
