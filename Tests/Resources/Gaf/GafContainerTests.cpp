/*
 * Tests for the GAF container: WriteGaf lays out items, ParseGaf and FindGafEntry read files back,
 * and DecodeGafEntry splits one entry payload into four streams. A file is a GAF_ chunk holding a
 * HEAD chunk of 52-byte records and then a DATA chunk of entries. Each chunk and entry starts with
 * a 16-byte head of tag, size, magic and a word. Helpers build files by hand so faults can sit
 * where WriteGaf never puts them. The tests pin exact offsets, round trips, lookup order and the
 * refusal of truncated, oversized or inconsistent input.
 */
#include "Resources/Gaf/GafContainer.h"

#include "Core/LittleEndian.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

FBytes BytesOf(std::string_view Text)
{
    return {Text.begin(), Text.end()};
}

// Writes the head in the on-disk order tag, size, magic, word, which differs from the parameter
// order. Magic defaults to the valid value, so only fault tests pass another one.
void AppendHead(FBytes& Out, uint32_t Tag, uint32_t Size, uint32_t Word, uint32_t Magic = GafChunkMagic)
{
    for (const uint32_t Value : {Tag, Size, Magic, Word})
    {
        AppendU32(Out, Value);
    }
}

// A stream descriptor as a writer other than WriteGaf may leave it.
struct FRawStream
{
    uint32_t Method = GafMethodStored;
    uint32_t PackedSize = 0;
    uint32_t UnpackedSize = 0;
};

// Each descriptor is six words: method, two zero words, packed size, unpacked size, zero. The
// table is then padded or cut to 96 bytes, giving four 24-byte slots, so streams that are not
// named are zero-filled.
FBytes StreamTable(std::initializer_list<FRawStream> Streams)
{
    FBytes Table;
    for (const FRawStream& Stream : Streams)
    {
        for (const uint32_t Word : {Stream.Method, 0u, 0u, Stream.PackedSize, Stream.UnpackedSize, 0u})
        {
            AppendU32(Table, Word);
        }
    }
    Table.resize(96, 0);
    return Table;
}

// A file laid out by hand: the given entry payloads, each with its HEAD
// record, so tests can put faults where WriteGaf never would.
struct FRawEntry
{
    uint32_t Tag = 0;
    FBytes Payload;
    uint32_t Magic = GafChunkMagic;
    // 0xFFFFFFFF is a sentinel that makes RawGaf write the real payload length into the entry
    // head. Any other value is written as is, so the head can claim more bytes than follow.
    uint32_t ClaimedSize = 0xFFFFFFFF;
};

// Writes the GAF_ head, the HEAD head, one 52-byte record per entry (a head plus nine words, with
// word 6 holding the entry's absolute offset), the DATA head and the entries. For one 100-byte
// payload, the GAF_ size is 52 + 32 + 116 = 200 and the entry starts at 52 + 48 = 100.
FBytes RawGaf(const std::vector<FRawEntry>& Entries)
{
    const uint32_t Count = static_cast<uint32_t>(Entries.size());
    uint32_t DataSize = 0;
    for (const FRawEntry& Entry : Entries)
    {
        DataSize += 16 + static_cast<uint32_t>(Entry.Payload.size());
    }
    FBytes File;
    AppendHead(File, GafTagFile, 52 * Count + 32 + DataSize, 2);
    AppendHead(File, GafTagHead, 52 * Count, Count);
    // The first entry begins after the GAF_ and HEAD heads (32 bytes), the records (52 per entry)
    // and the DATA head (16 bytes).
    uint32_t Offset = 52 * Count + 48;
    for (const FRawEntry& Entry : Entries)
    {
        AppendHead(File, Entry.Tag, 36, 0);
        for (int Word = 0; Word < 9; ++Word)
        {
            AppendU32(File, Word == 6 ? Offset : 0);
        }
        Offset += 16 + static_cast<uint32_t>(Entry.Payload.size());
    }
    AppendHead(File, GafTagData, DataSize, Count);
    for (const FRawEntry& Entry : Entries)
    {
        const uint32_t Size =
            Entry.ClaimedSize == 0xFFFFFFFF ? static_cast<uint32_t>(Entry.Payload.size()) : Entry.ClaimedSize;
        AppendHead(File, Entry.Tag, Size, 0, Entry.Magic);
        File.insert(File.end(), Entry.Payload.begin(), Entry.Payload.end());
    }
    return File;
}

// A stored stream takes its length from the unpacked-size word, and its packed size is left 0;
// StreamPlacement shows that a packed size of 99 is not used for a stored stream.
FBytes StoredPayload(std::string_view Stream0)
{
    FBytes Payload = StreamTable({{GafMethodStored, 0, static_cast<uint32_t>(Stream0.size())}});
    Payload.insert(Payload.end(), Stream0.begin(), Stream0.end());
    return Payload;
}

// Three items. AAA_ fills all four streams, with record sizes 8 and 12. BBB_ has only an
// odd-length stream 0 with record size 0. CCC_ has just a 5000-byte stream 3 of one repeated byte.
std::vector<FGafItem> SampleItems()
{
    std::vector<FGafItem> Items;
    Items.push_back(Fixture::MakeGafItem(MakeGafTag("AAA_"), FBytes(24, 7), 8, BytesOf("stream one"), FBytes(60, 0x55),
                                         12, BytesOf("three")));
    Items.push_back(Fixture::MakeGafItem(MakeGafTag("BBB_"), BytesOf("odd"), 0));
    Items.push_back(Fixture::MakeGafItem(MakeGafTag("CCC_"), {}, 0, {}, {}, 0, FBytes(5000, 0x20)));
    // WriteGaf does not recompute descriptor words 2, 5 and 7, so these markers must come back
    // unchanged from ParseGaf.
    Items[0].Descriptor[2] = 0xDEAD;
    Items[0].Descriptor[5] = 0xBEEF;
    Items[0].Descriptor[7] = 0xF00D;
    // Words that WriteGaf recomputes; these stale values must not survive.
    Items[0].Descriptor[0] = 99;
    Items[0].Descriptor[6] = 99;
    Items[0].Descriptor[8] = 99;
    return Items;
}

uint32_t WordAt(const FBytes& File, size_t Offset)
{
    return ReadU32(File, Offset);
}
} // namespace

TEST(WriteGaf, EmptyListIsThreeChunkHeads)
{
    FBytes Expected;
    // With no items, the GAF_ size covers only the HEAD and DATA heads (16 + 16), and its word is
    // 2; HEAD and DATA both have size 0 and count 0.
    AppendHead(Expected, GafTagFile, 32, 2);
    AppendHead(Expected, GafTagHead, 0, 0);
    AppendHead(Expected, GafTagData, 0, 0);
    EXPECT_EQ(WriteGaf({}), Expected);
}

TEST(WriteGaf, LaysOutOneItem)
{
    FGafItem Item = Fixture::MakeGafItem(MakeGafTag("TEST"), BytesOf("ABC"), 1, {}, FBytes(20, 'A'), 0);
    const FBytes File = WriteGaf(std::span(&Item, 1));
    // Packed: "ABC" in 4 bytes, 20 'A' in 5 bytes padded to 8.
    const uint32_t Payload = 96 + 4 + 8;
    // 48 bytes of chunk heads, one 52-byte record, a 16-byte entry head and a 108-byte payload add
    // up to 224 bytes.
    ASSERT_EQ(File.size(), 48u + 52 + 16 + Payload);
    // The GAF_ size excludes its own 16-byte head.
    EXPECT_EQ(WordAt(File, 4), File.size() - 16);
    EXPECT_EQ(WordAt(File, 12), 2u);
    EXPECT_EQ(WordAt(File, 16 + 4), 52u);
    EXPECT_EQ(WordAt(File, 16 + 12), 1u);
    // HEAD record: head, then the descriptor.
    EXPECT_EQ(WordAt(File, 32), MakeGafTag("TEST"));
    EXPECT_EQ(WordAt(File, 36), 36u);
    EXPECT_EQ(WordAt(File, 40), GafChunkMagic);
    EXPECT_EQ(WordAt(File, 48 + 0), 3u);    // 3 bytes / record size 1
    EXPECT_EQ(WordAt(File, 48 + 12), 0u);   // record size 0 keeps word 3
    EXPECT_EQ(WordAt(File, 48 + 24), 100u); // entry at 52 + 48
    EXPECT_EQ(WordAt(File, 48 + 32), 0u);   // stream 3 is empty
    // DATA head and the entry.
    EXPECT_EQ(WordAt(File, 84), GafTagData);
    EXPECT_EQ(WordAt(File, 88), 16 + Payload);
    EXPECT_EQ(WordAt(File, 96), 1u);
    EXPECT_EQ(WordAt(File, 100), MakeGafTag("TEST"));
    EXPECT_EQ(WordAt(File, 104), Payload);
    EXPECT_EQ(WordAt(File, 112), 0u);
    // WriteGaf marks every stream as LZSS, even empty ones, whose packed and unpacked sizes of 0
    // take no bytes.
    const FBytes Table =
        StreamTable({{GafMethodLzss, 4, 3}, {GafMethodLzss, 0, 0}, {GafMethodLzss, 5, 20}, {GafMethodLzss, 0, 0}});
    EXPECT_EQ(FBytes(File.begin() + 116, File.begin() + 212), Table);
    // "ABC" packs to 4 bytes that need no padding, while the second stream's 5 packed bytes get
    // three zero bytes to reach 8.
    const FBytes Streams{0x07, 'A', 'B', 'C', 0x05, 'A', 0xEE, 0xFF, 'A', 0, 0, 0};
    EXPECT_EQ(FBytes(File.begin() + 212, File.end()), Streams);
}

TEST(ParseGaf, ReadsBackWhatWriteGafWrote)
{
    const std::vector<FGafItem> Items = SampleItems();
    const FBytes File = WriteGaf(Items);
    const auto Parsed = ParseGaf(File);
    ASSERT_TRUE(Parsed);
    ASSERT_EQ(Parsed->size(), Items.size());
    for (size_t Index = 0; Index < Items.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        EXPECT_EQ((*Parsed)[Index].Tag, Items[Index].Tag);
        EXPECT_EQ((*Parsed)[Index].Streams, Items[Index].Streams);
        // Record i's word 6 sits at 32 + 52 * i + 16 + 24, and the parsed descriptor must carry
        // the offset found there in the file.
        EXPECT_EQ(WordAt(File, 32 + 52 * Index + 16 + 24), (*Parsed)[Index].Descriptor[6]);
    }
    const auto& First = (*Parsed)[0].Descriptor;
    EXPECT_EQ(First[0], 3u); // 24 bytes of 8-byte records
    EXPECT_EQ(First[1], 8u);
    EXPECT_EQ(First[2], 0xDEADu);
    EXPECT_EQ(First[3], 5u); // 60 bytes of 12-byte records
    EXPECT_EQ(First[5], 0xBEEFu);
    // The offset 204 lies past the GAF_ and HEAD heads, three records and the DATA head.
    EXPECT_EQ(First[6], 52u * 3 + 48);
    EXPECT_EQ(First[7], 0xF00Du);
    EXPECT_EQ(First[8], 5u);
    EXPECT_EQ((*Parsed)[2].Descriptor[8], 5000u);
    // Writing the parsed items again gives the same file.
    EXPECT_EQ(WriteGaf(*Parsed), File);
    EXPECT_TRUE(ParseGaf(WriteGaf({}))->empty());
}

TEST(FindGafEntry, FindsEachEntryAndNothingElse)
{
    const std::vector<FGafItem> Items = SampleItems();
    const FBytes File = WriteGaf(Items);
    for (const FGafItem& Item : Items)
    {
        const auto Entry = FindGafEntry(File, Item.Tag);
        ASSERT_TRUE(Entry);
        EXPECT_EQ(Entry->Streams, Item.Streams);
    }
    // A tag that no entry carries is not an error; the lookup succeeds with every stream empty.
    const auto Absent = FindGafEntry(File, MakeGafTag("ZZZ_"));
    ASSERT_TRUE(Absent);
    for (const auto& Stream : Absent->Streams)
    {
        EXPECT_TRUE(Stream.empty());
    }
}

TEST(FindGafEntry, FirstEntryWithTheTagWins)
{
    // Both entries share one tag; the lookup walks DATA in order and stops at the first match.
    const FBytes File = RawGaf({{GafTagGob, StoredPayload("first")}, {GafTagGob, StoredPayload("second")}});
    const auto Entry = FindGafEntry(File, GafTagGob);
    ASSERT_TRUE(Entry);
    EXPECT_EQ(Entry->Streams[0], BytesOf("first"));
}

TEST(FindGafEntry, TagZeroAndEmptyDataGiveEmptyEntries)
{
    // Asking for tag 0 gives empty streams here, although the only entry carries tag 0.
    const FBytes WithZeroTag = RawGaf({{0, StoredPayload("hidden")}});
    const auto Zero = FindGafEntry(WithZeroTag, 0);
    ASSERT_TRUE(Zero);
    EXPECT_TRUE(Zero->Streams[0].empty());

    // DATA word 0: no entry is walked, whatever follows.
    FBytes NoEntries = RawGaf({{GafTagGob, StoredPayload("there")}});
    // 32 + 52 + 12 is the DATA head's count word in a one-entry file.
    WriteU32At(NoEntries, 32 + 52 + 12, 0);
    for (const uint32_t Tag : {GafTagGob, GafTagAnm, 0u})
    {
        const auto Entry = FindGafEntry(NoEntries, Tag);
        ASSERT_TRUE(Entry);
        EXPECT_TRUE(Entry->Streams[0].empty());
    }
}

TEST(FindGafEntry, FaultsBeforeTheWantedEntryFailAndAfterItGoUnnoticed)
{
    for (const bool bWrongMagic : {true, false})
    {
        SCOPED_TRACE(bWrongMagic ? "wrong magic" : "oversized payload");
        // The broken entry sits between GOB and ANM. Each entry head is checked only as the walk
        // passes it, so GOB, found first, succeeds. ANM and the absent tag, which need the walk to
        // cross the broken entry, fail.
        FRawEntry Broken{MakeGafTag("BAD_"), StoredPayload("x")};
        if (bWrongMagic)
        {
            Broken.Magic = 0x12345678;
        }
        else
        {
            // A claim of 0x10000 bytes runs far past the end of this small file.
            Broken.ClaimedSize = 0x10000;
        }
        const FBytes File = RawGaf({{GafTagGob, StoredPayload("gob")}, Broken, {GafTagAnm, StoredPayload("anm")}});
        EXPECT_TRUE(FindGafEntry(File, GafTagGob));
        EXPECT_FALSE(FindGafEntry(File, GafTagAnm));
        EXPECT_FALSE(FindGafEntry(File, MakeGafTag("ZZZ_")));
    }
}

TEST(FindGafEntry, RefusesBrokenChunkHeads)
{
    const FBytes Good = WriteGaf(SampleItems());
    struct FCase
    {
        const char* Name;
        size_t Offset;
        uint32_t Value;
    };
    // The DATA head offset for three records is 32 + 156 = 188.
    const size_t Data = 32 + 52 * 3;
    // Each size case claims one byte more than the buffer holds. "HEAD size hiding DATA" leaves
    // only 8 bytes after HEAD, too few for a 16-byte DATA head.
    const std::vector<FCase> Cases = {
        {"GAF_ tag", 0, MakeGafTag("GAF!")},
        {"GAF_ magic", 8, 0},
        {"GAF_ size past the end", 4, static_cast<uint32_t>(Good.size() - 15)},
        {"HEAD tag", 16, GafTagData},
        {"HEAD magic", 24, 1},
        {"HEAD size past the end", 20, static_cast<uint32_t>(Good.size() - 31)},
        {"HEAD size hiding DATA", 20, static_cast<uint32_t>(Good.size() - 40)},
        {"DATA tag", Data, GafTagHead},
        {"DATA magic", Data + 8, 0},
        {"DATA size past the end", Data + 4, static_cast<uint32_t>(Good.size() - Data - 15)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBytes File = Good;
        WriteU32At(File, Case.Offset, Case.Value);
        // CCC_ is the last entry, so the walk must cross every head to reach it.
        EXPECT_FALSE(FindGafEntry(File, MakeGafTag("CCC_")));
    }
}

TEST(GafContainer, EveryTruncationFails)
{
    const FBytes File = WriteGaf(SampleItems());
    // Both readers must refuse every strict prefix, from the empty span up to one byte short.
    for (size_t Size = 0; Size < File.size(); ++Size)
    {
        const std::span<const uint8_t> Prefix(File.data(), Size);
        EXPECT_FALSE(ParseGaf(Prefix)) << Size;
        EXPECT_FALSE(FindGafEntry(Prefix, MakeGafTag("CCC_"))) << Size;
    }
}

TEST(DecodeGafEntry, StreamPlacement)
{
    // Stream 0 claims packed bytes but unpacks to nothing, so stream 1's
    // stored bytes begin right after the table; an odd stored stream is not
    // padded, and an LZSS stream of 5 packed bytes takes 8.
    FBytes Payload = StreamTable(
        {{GafMethodLzss, 40, 0}, {GafMethodStored, 99, 3}, {GafMethodLzss, 5, 20}, {GafMethodStored, 0, 2}});
    // Stream data follows byte 96 in table order. Stream 0 takes nothing because it unpacks to 0
    // bytes, and stream 1 takes its unpacked size of 3, not 99.
    Payload.insert(Payload.end(), {'o', 'd', 'd'});
    // Three 0xAA bytes pad the packed stream to 8; their value is not checked.
    Payload.insert(Payload.end(), {0x05, 'A', 0xEE, 0xFF, 'A', 0xAA, 0xAA, 0xAA});
    // After stream 3's two bytes, "junk" remains and is ignored.
    Payload.insert(Payload.end(), {'z', 'z', 'j', 'u', 'n', 'k'});
    const auto Entry = DecodeGafEntry(Payload);
    ASSERT_TRUE(Entry);
    EXPECT_TRUE(Entry->Streams[0].empty());
    EXPECT_EQ(Entry->Streams[1], BytesOf("odd"));
    EXPECT_EQ(Entry->Streams[2], FBytes(20, 'A'));
    EXPECT_EQ(Entry->Streams[3], BytesOf("zz"));
}

TEST(DecodeGafEntry, Faults)
{
    struct FCase
    {
        const char* Name;
        FBytes Payload;
    };
    auto With = [](std::initializer_list<FRawStream> Streams, FBytes Data)
    {
        FBytes Payload = StreamTable(Streams);
        Payload.insert(Payload.end(), Data.begin(), Data.end());
        return Payload;
    };
    // Each case falls short of what its table demands: 95 bytes for a 96-byte table, 4 stored
    // bytes for 5, 7 bytes where 5 packed bytes plus padding need 8, and packed bytes that end
    // before 20 are produced. The 0xFFFFFFFF sizes must fail outright.
    const std::vector<FCase> Cases = {
        {"shorter than the table", FBytes(95, 0)},
        {"stored stream past the end", With({{GafMethodStored, 0, 5}}, BytesOf("four"))},
        {"padding of a packed stream past the end", With({{GafMethodLzss, 5, 20}}, {0x05, 'A', 0xEE, 0xFF, 'A', 0, 0})},
        {"packed data too short", With({{GafMethodLzss, 4, 20}}, {0x05, 'A', 0xEE, 0xFF})},
        {"unknown method", With({{1, 4, 4}}, BytesOf("abcd"))},
        {"huge packed size", With({{GafMethodLzss, 0xFFFFFFFF, 4}}, BytesOf("abcd"))},
        {"huge stored size", With({{GafMethodStored, 0, 0xFFFFFFFF}}, BytesOf("abcd"))},
        {"second stream past the end", With({{GafMethodStored, 0, 4}, {GafMethodStored, 0, 1}}, BytesOf("abcd"))},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_FALSE(DecodeGafEntry(Case.Payload));
    }
    // With every size zero, the 96-byte table alone decodes.
    EXPECT_TRUE(DecodeGafEntry(FBytes(96, 0)));
}

TEST(ParseGaf, Faults)
{
    const FBytes Good = WriteGaf(SampleItems());
    // Record1 = 84 is the second record's head; adding 40 lands on its word 6, the entry offset.
    const size_t Record1 = 32 + 52;
    struct FCase
    {
        const char* Name;
        size_t Offset;
        uint32_t Value;
    };
    // Pointing the second record at the first entry fails because that entry's tag differs from
    // the record's. The entry offset plus 16 is the first table word, which is stream 0's method.
    const std::vector<FCase> Cases = {
        {"record magic", Record1 + 8, 0},
        {"record payload below 36", Record1 + 4, 35},
        {"record payload past HEAD", Record1 + 4, 200},
        {"entry offset past the file", Record1 + 40, static_cast<uint32_t>(Good.size())},
        {"entry offset at another tag", Record1 + 40, WordAt(Good, 32 + 40)},
        {"entry offset inside an entry", Record1 + 40, WordAt(Good, Record1 + 40) + 4},
        {"entry method", WordAt(Good, Record1 + 40) + 16, 7},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBytes File = Good;
        WriteU32At(File, Case.Offset, Case.Value);
        EXPECT_FALSE(ParseGaf(File));
    }
}

TEST(ParseGaf, ReadsLongerHeadRecordsAndIgnoresTheDataHead)
{
    // A HEAD record of 40 payload bytes; the DATA head is not looked at.
    FBytes File = RawGaf({{GafTagGob, StoredPayload("abc")}});
    // The record payload grows from 36 to 40 bytes, and four bytes are inserted after it. The HEAD
    // size then becomes 56, the entry offset moves by 4 and the GAF_ size is redone.
    WriteU32At(File, 32 + 4, 40);
    File.insert(File.begin() + 32 + 52, {1, 2, 3, 4});
    WriteU32At(File, 16 + 4, 56);
    WriteU32At(File, 32 + 16 + 24, WordAt(File, 32 + 16 + 24) + 4);
    WriteU32At(File, 4, static_cast<uint32_t>(File.size() - 16));
    // The DATA head now starts at 32 + 56 = 88. Parsing still succeeds with its tag zeroed, since
    // entries are reached through record offsets.
    WriteU32At(File, 32 + 56, 0);
    const auto Items = ParseGaf(File);
    ASSERT_TRUE(Items);
    ASSERT_EQ(Items->size(), 1u);
    EXPECT_EQ((*Items)[0].Streams[0], BytesOf("abc"));
}

TEST(ParseGaf, RefusesRecordsThatUnpackOneEntryOverAndOver)
{
    // Many HEAD records pointing at one densely packed entry would unpack far
    // more than any file of this size holds.
    FGafItem Dense = Fixture::MakeGafItem(MakeGafTag("ZERO"), FBytes(200000, 0));
    const FBytes Single = WriteGaf(std::span(&Dense, 1));
    ASSERT_TRUE(ParseGaf(Single));

    // Builds Copies records that all point at the one entry copied from Single. That entry now
    // begins at 48 + 52 * Copies, after a DATA head that keeps Single's count of 1.
    auto Repeated = [&Single](uint32_t Copies)
    {
        const size_t EntryStart = 48 + 52;
        FBytes File;
        AppendHead(File, GafTagFile, 0, 2);
        AppendHead(File, GafTagHead, 52 * Copies, Copies);
        const uint32_t Offset = 48 + 52 * Copies;
        for (uint32_t Copy = 0; Copy < Copies; ++Copy)
        {
            File.insert(File.end(), Single.begin() + 32, Single.begin() + 32 + 52);
            WriteU32At(File, File.size() - 52 + 16 + 24, Offset);
        }
        File.insert(File.end(), Single.begin() + EntryStart - 16, Single.end());
        WriteU32At(File, 4, static_cast<uint32_t>(File.size() - 16));
        return File;
    };
    // One hundred records would unpack 100 × 200000 bytes from a file not much larger than Single,
    // so ParseGaf must refuse it.
    EXPECT_FALSE(ParseGaf(Repeated(100)));

    // Records that share a plainly stored entry stay within the bound.
    FBytes Stored = RawGaf({{GafTagGob, StoredPayload("plain")}, {GafTagGob, StoredPayload("other")}});
    // The second record gets the first record's entry offset; both tags are GOB, so the tag check
    // passes and item 1 reads "plain".
    WriteU32At(Stored, 32 + 52 + 16 + 24, WordAt(Stored, 32 + 16 + 24));
    const auto Shared = ParseGaf(Stored);
    ASSERT_TRUE(Shared);
    ASSERT_EQ(Shared->size(), 2u);
    EXPECT_EQ((*Shared)[1].Streams[0], BytesOf("plain"));
}
