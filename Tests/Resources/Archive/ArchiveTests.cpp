/*
 * Tests the resource archive writer, the reader and the reader's name table. Archives are built
 * with the fixture's FArchiveBuilder, either through the real writer or as the fixture's own
 * layout bytes. PatchHeader and PatchRecord then corrupt single fields to check that the reader
 * refuses any block, name or entry that falls outside the file. The reader looks names up after
 * normalising them to lower-case ASCII with backslash separators. On duplicate names it keeps the
 * first record, and it restores scrambled blocks and complemented entries only for scramble 1. The
 * table tests pin the bucket growth and the listing order that follows from it.
 */
#include "Resources/Archive/ResourceArchive.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using Fixture::Bytes;
using Fixture::FArchiveBuilder;
using Fixture::FTempFolder;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace
{
std::vector<uint8_t> Complemented(std::vector<uint8_t> Data)
{
    for (uint8_t& Byte : Data)
    {
        // Inverts every bit. This reproduces how a flagged entry is stored when the reader does
        // not restore it.
        Byte = static_cast<uint8_t>(~Byte);
    }
    return Data;
}

bool Opens(const FTempFolder& Folder, const std::vector<uint8_t>& ArchiveBytes)
{
    FResourceArchive Archive;
    // A fresh FResourceArchive each time, so no state from an earlier opening carries over.
    return Archive.Open(Folder.WriteFile("test.rsc", ArchiveBytes));
}

FArchiveBuilder ThreeEntries()
{
    FArchiveBuilder Builder;
    Builder.Add("Common/Units.3dc", "[Tank]\n").Add("cave\\1.1.3dx", Bytes("level")).Add("QZCONF.TXT", "#conf");
    return Builder;
}
} // namespace

TEST(ArchiveWriter, WritesTheExactLayoutOfOneEntry)
{
    FTempFolder Folder;
    const auto Path = FArchiveBuilder().Add("A/b", "xy").Write(Folder);
    // The header is 32 bytes and each block follows the one before it. The 12-byte directory
    // starts at 32, the 4-byte names block at 32 + 12 = 44, and the data at 44 + 4 = 48. All
    // fields are little-endian. The name is stored as given, without normalising.
    const std::vector<uint8_t> Expected = {1,   0,   1,   0,                // count, magic present, scramble
                                           32,  0,   0,   0,   12, 0, 0, 0, // directory offset and size
                                           44,  0,   0,   0,   4,  0, 0, 0, // names offset and size
                                           48,  0,   0,   0,   2,  0, 0, 0, // data base and size
                                           '_', 'K', 'X', '_',              // magic
                                           0,   0,   0,   0,   0,  0, 0, 0,
                                           2,   0,   0,   0, // record: name 0, flags 0, data 0, size 2
                                           'A', '/', 'b', 0, // names, as given
                                           'x', 'y'};
    EXPECT_EQ(Fixture::ReadWholeFile(Path), Expected);
}

TEST(ArchiveWriter, AnArchiveWithoutEntriesIsTheHeaderAlone)
{
    FTempFolder Folder;
    const auto Path = FArchiveBuilder().Write(Folder);
    // With no entries, every block offset is 32, just past the header, and every size is zero.
    const std::vector<uint8_t> Expected = {0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 32,  0,   0,   0,
                                           0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, '_', 'K', 'X', '_'};
    EXPECT_EQ(Fixture::ReadWholeFile(Path), Expected);

    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(Path));
    EXPECT_EQ(Archive.EntryCount(), 0u);
    EXPECT_THAT(Archive.ListNames(), IsEmpty());
    // A name that is not found reads as an empty optional.
    EXPECT_FALSE(Archive.Read("qzconf.txt"));
}

TEST(ArchiveWriter, AgreesWithTheFixtureLayout)
{
    FTempFolder Folder;
    const FArchiveBuilder Builder = ThreeEntries();
    EXPECT_EQ(Fixture::ReadWholeFile(Builder.Write(Folder)), Builder.LayoutBytes());
}

TEST(ArchiveWriter, RefusesMoreThan65535EntriesAndWritesNothing)
{
    FTempFolder Folder;
    // 65536 entries is one more than the test allows. The writer must fail before creating the
    // file at all.
    const std::vector<FArchiveFile> Files(65536, FArchiveFile{"", {}});
    EXPECT_FALSE(WriteResourceArchive(Folder / "big.rsc", Files));
    EXPECT_FALSE(std::filesystem::exists(Folder / "big.rsc"));
}

// Every name takes at least its NUL, so even empty names run out of name
// offsets after 32768 entries.
TEST(ArchiveWriter, FitsAtMost32768EntriesWithEmptyNames)
{
    FTempFolder Folder;
    // 32769 empty names take 32769 NUL bytes, so the last name would start at 32768. Removing one
    // entry makes the last start at 32767, which is still in reach.
    std::vector<FArchiveFile> Files(32769, FArchiveFile{"", {}});
    EXPECT_FALSE(WriteResourceArchive(Folder / "big.rsc", Files));
    EXPECT_FALSE(std::filesystem::exists(Folder / "big.rsc"));
    Files.pop_back();
    EXPECT_TRUE(WriteResourceArchive(Folder / "big.rsc", Files));
}

// Name offsets are signed 16-bit: a name may start at 32767 at the latest,
// and the last one may run past it.
TEST(ArchiveWriter, RefusesANameStartingBeyond32767AndWritesNothing)
{
    FTempFolder Folder;
    // 32767 characters plus a NUL is 32768 bytes, so the next name would start at 32768. In
    // JustInReach the first name is one character shorter, so the long name starts at 32767 and
    // runs past the limit.
    const std::string LongName(32767, 'n');
    const std::vector<FArchiveFile> TooFar = {{LongName, {}}, {"late", {1}}};
    EXPECT_FALSE(WriteResourceArchive(Folder / "far.rsc", TooFar));
    EXPECT_FALSE(std::filesystem::exists(Folder / "far.rsc"));

    const std::vector<FArchiveFile> JustInReach = {{LongName.substr(1), {}}, {LongName, {7}}};
    ASSERT_TRUE(WriteResourceArchive(Folder / "near.rsc", JustInReach));
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(Folder / "near.rsc"));
    EXPECT_EQ(Archive.Read(LongName), std::vector<uint8_t>{7});
}

TEST(ArchiveWriter, FailsWhenTheFileCannotBeCreated)
{
    FTempFolder Folder;
    // The first write fails because its parent folder does not exist. The second fails because its
    // target is the folder itself.
    EXPECT_FALSE(WriteResourceArchive(Folder / "missing" / "x.rsc", {{"a", {1}}}));
    EXPECT_FALSE(WriteResourceArchive(Folder.Path(), {{"a", {1}}}));
}

TEST(ArchiveReader, ReadsBackWhatTheWriterWroteUnderNormalisedNames)
{
    FResourceArchive Archive = ThreeEntries().Open();
    EXPECT_EQ(Archive.EntryCount(), 3u);
    // The stored names were mixed case with '/', and they list lower-cased with '\\'.
    EXPECT_THAT(Archive.ListNames(), testing::UnorderedElementsAre("common\\units.3dc", "cave\\1.1.3dx", "qzconf.txt"));
    EXPECT_EQ(Archive.Read("common\\units.3dc"), Bytes("[Tank]\n"));
    EXPECT_EQ(Archive.Read("cave\\1.1.3dx"), Bytes("level"));
    EXPECT_EQ(Archive.Read("qzconf.txt"), Bytes("#conf"));
    EXPECT_FALSE(Archive.IsScrambled());
}

TEST(ArchiveReader, LooksUpNamesInAnyAsciiCaseAndWithEitherSeparator)
{
    // 0xC0 and 0xE0 are an upper- and lower-case letter in Windows-1251;
    // only ASCII letters are folded.
    FResourceArchive Archive = FArchiveBuilder().Add("Sound/\xC0la.wav", "a").Add("Common/Units.3dc", "u").Open();
    EXPECT_EQ(Archive.Read("COMMON/UNITS.3DC"), Bytes("u"));
    EXPECT_EQ(Archive.Read("common\\units.3dc"), Bytes("u"));
    EXPECT_EQ(Archive.Read("Common/units.3DC"), Bytes("u"));
    EXPECT_EQ(Archive.Read("SOUND\\\xC0LA.WAV"), Bytes("a"));
    EXPECT_FALSE(Archive.Read("sound\\\xE0la.wav"));
    EXPECT_FALSE(Archive.Read("common\\units"));
    // A name without its extension does not match, and neither does an empty name.
    EXPECT_FALSE(Archive.Read(""));
}

TEST(ArchiveReader, KeepsTheFirstOfTwoRecordsWithTheSameName)
{
    // Each pair is spelled differently but normalises to the same name.
    const std::pair<const char*, const char*> Cases[] = {
        {"units.3dc", "units.3dc"},
        {"Common/Units.3dc", "common\\units.3dc"},
        {"common\\units.3dc", "COMMON/UNITS.3DC"},
    };
    for (const auto& [First, Second] : Cases)
    {
        SCOPED_TRACE(std::string(First) + " then " + Second);
        FResourceArchive Archive = FArchiveBuilder().Add(First, "first").Add("other", "o").Add(Second, "second").Open();
        EXPECT_EQ(Archive.EntryCount(), 2u);
        EXPECT_EQ(Archive.ListNames().size(), 2u);
        // Of three records, two remain. Looking up the second spelling still finds the first
        // record's bytes.
        EXPECT_EQ(Archive.Read(Second), Bytes("first"));
    }
}

TEST(ArchiveReader, AnEntryOfSizeZeroReadsAsEmptyBytes)
{
    FResourceArchive Archive = FArchiveBuilder().Add("empty", "").Add("full", "x").Open();
    const auto Empty = Archive.Read("empty");
    ASSERT_TRUE(Empty.has_value());
    EXPECT_THAT(*Empty, IsEmpty());
}

TEST(ArchiveReader, IgnoresTheMagicWhenTheHeaderSaysItIsAbsent)
{
    FTempFolder Folder;
    std::vector<uint8_t> Archive = ThreeEntries().LayoutBytes();
    // These patches build on one another in the same byte vector, so the magic stays wrong in
    // every later step. The first two steps are refused, and only the last, with MagicPresent
    // zero, opens despite the wrong magic.
    Fixture::PatchHeader(Archive, [](FArchiveHeader& Header) { Header.Magic = 0x12345678; });
    EXPECT_FALSE(Opens(Folder, Archive));

    Fixture::PatchHeader(Archive, [](FArchiveHeader& Header) { Header.MagicPresent = 7; });
    EXPECT_FALSE(Opens(Folder, Archive));

    Fixture::PatchHeader(Archive, [](FArchiveHeader& Header) { Header.MagicPresent = 0; });
    EXPECT_TRUE(Opens(Folder, Archive));
}

TEST(ArchiveReader, RestoresScrambledBlocksAndComplementedEntriesOfScrambleOne)
{
    FTempFolder Folder;
    const std::vector<uint8_t> Secret = {0x00, 0xFF, 0x5A, 'q', 'z'};
    FArchiveBuilder Builder;
    Builder.Add("Plain/Entry.txt", "plain text").AddComplemented("Hidden/Entry.bin", Secret).Add("LAST", "end");

    // WriteLayout produces the fixture's layout with scramble 1. OpenArchive opens the resulting
    // file.
    FResourceArchive Archive = Fixture::OpenArchive(Builder.WriteLayout(Folder, {.Scramble = 1}));
    EXPECT_TRUE(Archive.IsScrambled());
    EXPECT_THAT(Archive.ListNames(), testing::UnorderedElementsAre("plain\\entry.txt", "hidden\\entry.bin", "last"));
    EXPECT_EQ(Archive.Read("plain/entry.txt"), Bytes("plain text"));
    EXPECT_EQ(Archive.Read("hidden/entry.bin"), Secret);
    EXPECT_EQ(Archive.Read("last"), Bytes("end"));
}

// Flagged entries are restored only for scramble 1; scramble 2 still
// restores the directory and the names.
TEST(ArchiveReader, LeavesFlaggedEntriesAsStoredUnlessScrambleIsOne)
{
    const std::vector<uint8_t> Secret = {0x00, 0xFF, 0x5A};
    for (const uint8_t Scramble : {0, 2})
    {
        SCOPED_TRACE(Scramble);
        FTempFolder Folder;
        FArchiveBuilder Builder;
        Builder.AddComplemented("Hidden.bin", Secret).Add("Plain.txt", "p");
        FResourceArchive Archive = Fixture::OpenArchive(Builder.WriteLayout(Folder, {.Scramble = Scramble}));
        // Neither scramble 0 nor scramble 2 reports as scrambled.
        EXPECT_FALSE(Archive.IsScrambled());
        // The flagged entry reads back as the stored complement of Secret, not as Secret itself.
        EXPECT_EQ(Archive.Read("hidden.bin"), Complemented(Secret));
        EXPECT_EQ(Archive.Read("plain.txt"), Bytes("p"));
    }
}

TEST(ArchiveReader, AcceptsALongerDirectoryAndRefusesAShorterOne)
{
    FTempFolder Folder;
    const FArchiveBuilder Builder = ThreeEntries();
    for (const uint8_t Scramble : {0, 1})
    {
        FResourceArchive Archive =
            Fixture::OpenArchive(Builder.WriteLayout(Folder, {.Scramble = Scramble, .DirectoryPadding = 13}));
        EXPECT_EQ(Archive.EntryCount(), 3u);
        EXPECT_EQ(Archive.Read("qzconf.txt"), Bytes("#conf"));
    }

    std::vector<uint8_t> Short = Builder.LayoutBytes();
    // Three records need 36 bytes. One byte fewer cannot hold the last record.
    Fixture::PatchHeader(Short, [](FArchiveHeader& Header) { Header.DirectorySize = 3 * 12 - 1; });
    EXPECT_FALSE(Opens(Folder, Short));
}

TEST(ArchiveReader, RefusesNameOffsetsOutsideTheNamesBlock)
{
    FTempFolder Folder;
    const std::vector<uint8_t> Good = ThreeEntries().LayoutBytes();
    const uint32_t NamesSize = DecodeArchiveHeader(Good).NamesSize;
    // 32768 and above read as negative offsets.
    for (const int Offset : {32768, 65535, static_cast<int>(NamesSize)})
    {
        SCOPED_TRACE(Offset);
        std::vector<uint8_t> Archive = Good;
        Fixture::PatchRecord(Archive, 1,
                             [&](FArchiveRecord& Record) { Record.NameOffset = static_cast<int16_t>(Offset); });
        EXPECT_FALSE(Opens(Folder, Archive));
    }
    std::vector<uint8_t> LastByte = Good;
    Fixture::PatchRecord(LastByte, 1,
                         [&](FArchiveRecord& Record) { Record.NameOffset = static_cast<int16_t>(NamesSize - 1); });
    // The last byte of the names block is the final name's NUL. An offset there names the empty
    // string, which is accepted.
    EXPECT_TRUE(Opens(Folder, LastByte));
}

TEST(ArchiveReader, RefusesANameWithoutItsEndingNul)
{
    FTempFolder Folder;
    std::vector<uint8_t> Archive = ThreeEntries().LayoutBytes();
    // Shrinking the names block by one byte cuts off the final name's NUL.
    Fixture::PatchHeader(Archive, [](FArchiveHeader& Header) { --Header.NamesSize; });
    EXPECT_FALSE(Opens(Folder, Archive));
}

TEST(ArchiveReader, AcceptsAnEntryEndingAtTheEndOfTheFileButNotOneByteFurther)
{
    FTempFolder Folder;
    std::vector<uint8_t> Archive = ThreeEntries().LayoutBytes();
    EXPECT_TRUE(Opens(Folder, Archive));

    // Record 2's data ends exactly at the end of the file, so one more byte of size reaches past
    // it.
    Fixture::PatchRecord(Archive, 2, [](FArchiveRecord& Record) { ++Record.Size; });
    EXPECT_FALSE(Opens(Folder, Archive));
}

TEST(ArchiveReader, RefusesBrokenHeaders)
{
    FTempFolder Folder;
    const std::vector<uint8_t> Good = ThreeEntries().LayoutBytes();
    const uint32_t FileSize = static_cast<uint32_t>(Good.size());
    // Each case moves one header field just out of bounds. The 0xFFFFFFF0 values make an offset
    // plus its size overflow 32 bits, so a wrapped small sum must not pass as in range. Four
    // records need 48 directory bytes where only 36 exist.
    const std::pair<const char*, std::function<void(FArchiveHeader&)>> Cases[] = {
        {"directory past the end", [&](FArchiveHeader& H) { H.DirectoryOffset = FileSize - H.DirectorySize + 1; }},
        {"names past the end", [&](FArchiveHeader& H) { H.NamesSize = FileSize - H.NamesOffset + 1; }},
        {"directory offset wraps", [](FArchiveHeader& H) { H.DirectoryOffset = 0xFFFFFFF0u; }},
        {"names offset wraps", [](FArchiveHeader& H) { H.NamesOffset = 0xFFFFFFF0u; }},
        {"directory size wraps", [](FArchiveHeader& H) { H.DirectorySize = 0xFFFFFFF0u; }},
        {"data base past the end", [&](FArchiveHeader& H) { H.DataBase = FileSize; }},
        {"data base wraps", [](FArchiveHeader& H) { H.DataBase = 0xFFFFFFF0u; }},
        {"more records than the directory holds", [](FArchiveHeader& H) { H.Count = 4; }},
    };
    for (const auto& [Name, Change] : Cases)
    {
        SCOPED_TRACE(Name);
        std::vector<uint8_t> Archive = Good;
        // Each case patches a fresh copy of Good, so only one field is wrong at a time.
        Fixture::PatchHeader(Archive, Change);
        EXPECT_FALSE(Opens(Folder, Archive));
    }
}

TEST(ArchiveReader, RefusesFilesThatAreNotArchives)
{
    FTempFolder Folder;
    FResourceArchive Archive;
    EXPECT_FALSE(Archive.Open(Folder / "missing.rsc"));
    EXPECT_FALSE(Archive.Open(Folder.Path()));
    EXPECT_FALSE(Archive.Open(Folder.WriteFile("empty.rsc", {})));
    std::vector<uint8_t> Header = FArchiveBuilder().LayoutBytes();
    Header.pop_back();
    // The header is one byte short of its 32 bytes.
    EXPECT_FALSE(Archive.Open(Folder.WriteFile("short.rsc", Header)));
}

TEST(ArchiveReader, AFailedReopeningLeavesNoEntries)
{
    FTempFolder Folder;
    FResourceArchive Archive = ThreeEntries().Open(Folder);
    ASSERT_EQ(Archive.EntryCount(), 3u);

    std::vector<uint8_t> Broken = ThreeEntries().LayoutBytes();
    // A negative name offset makes the second opening fail.
    Fixture::PatchRecord(Broken, 2, [](FArchiveRecord& Record) { Record.NameOffset = -1; });
    EXPECT_FALSE(Archive.Open(Folder.WriteFile("broken.rsc", Broken)));
    // The failed Open leaves nothing behind from the earlier archive, and the object can open
    // another archive afterwards.
    EXPECT_EQ(Archive.EntryCount(), 0u);
    EXPECT_THAT(Archive.ListNames(), IsEmpty());
    EXPECT_FALSE(Archive.Read("qzconf.txt"));

    EXPECT_TRUE(Archive.Open(FArchiveBuilder().Add("new", "n").Write(Folder, "new.rsc")));
    EXPECT_THAT(Archive.ListNames(), ElementsAre("new"));
    EXPECT_EQ(Archive.Read("new"), Bytes("n"));
}

// A read that comes up short leaves the stream failed; the next read must
// still work.
TEST(ArchiveReader, ReadsAgainAfterAShortRead)
{
    FTempFolder Folder;
    const auto Path = FArchiveBuilder().Add("first", "0123").Add("last", "456789").Write(Folder);
    FResourceArchive Archive = Fixture::OpenArchive(Path);
    // Cutting two bytes off the end leaves "last" short of its data. That read fails, and the next
    // read must succeed despite the stream's failed state.
    std::filesystem::resize_file(Path, std::filesystem::file_size(Path) - 2);

    EXPECT_FALSE(Archive.Read("last"));
    EXPECT_EQ(Archive.Read("first"), Bytes("0123"));
}

// Entry order: the table starts with 8 buckets and grows to 64 when the 9th
// name arrives, re-bucketing the chain; "common\units.3dc" and
// "cave\1.1.3dx" share a bucket of 64, so the later-walked one moves first.
TEST(ArchiveTable, ListsNamesInTheChainOrderOfItsBuckets)
{
    const std::vector<std::string> Names = {"common\\units.3dc", "cave\\1.1.3dx", "cave\\1.1.3di",
                                            "cave\\1.1.3do",     "cave\\1.1.3dp", "cave\\1.1.3dg",
                                            "sound\\boom.wav",   "gaf\\tank.gaf", "qzconf.txt"};
    FTempFolder Folder;
    FArchiveBuilder EightNames;
    FArchiveBuilder NineNames;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        if (Index < 8)
        {
            EightNames.Add(Names[Index], "x");
        }
        NineNames.Add(Names[Index], "x");
    }

    FResourceArchive Eight = EightNames.Open();
    // Eight names fit the initial 8 buckets, so the names list in the order of those buckets'
    // chains.
    EXPECT_EQ(Eight.Table().BucketCount(), 8u);
    EXPECT_THAT(Eight.ListNames(), ElementsAre("cave\\1.1.3dp", "cave\\1.1.3dx", "common\\units.3dc", "cave\\1.1.3di",
                                               "cave\\1.1.3dg", "cave\\1.1.3do", "gaf\\tank.gaf", "sound\\boom.wav"));

    FResourceArchive Nine = NineNames.Open(Folder);
    // The ninth name grows the table from 8 to 64 buckets.
    EXPECT_EQ(Nine.Table().BucketCount(), 64u);
    EXPECT_THAT(Nine.ListNames(),
                ElementsAre("cave\\1.1.3dp", "common\\units.3dc", "cave\\1.1.3dx", "cave\\1.1.3di", "cave\\1.1.3dg",
                            "cave\\1.1.3do", "gaf\\tank.gaf", "sound\\boom.wav", "qzconf.txt"));

    // Reopening keeps the 64 buckets, so the same archive now lists in the
    // order of plain insertion into 64 buckets.
    ASSERT_TRUE(Nine.Open(Folder / "qz-data.rsc"));
    // The bucket count stays at 64 after reopening.
    EXPECT_EQ(Nine.Table().BucketCount(), 64u);
    EXPECT_THAT(Nine.ListNames(),
                ElementsAre("cave\\1.1.3dx", "common\\units.3dc", "cave\\1.1.3di", "cave\\1.1.3do", "cave\\1.1.3dp",
                            "cave\\1.1.3dg", "sound\\boom.wav", "gaf\\tank.gaf", "qzconf.txt"));
}

TEST(ArchiveTable, GrowsEightfoldUpTo512ThenToThePowerOfTwoThatHoldsTheEntries)
{
    // Each pair is an entry count and the expected bucket count. Up to 512 the table grows by a
    // factor of eight: 9 entries give 64 and 65 give 512. After that it takes the smallest power
    // of two that holds the entries, so 513 gives 1024 and 2049 gives 4096.
    const std::pair<int, size_t> Cases[] = {{8, 8},     {9, 64},     {64, 64},     {65, 512},
                                            {512, 512}, {513, 1024}, {1025, 2048}, {2049, 4096}};
    for (const auto& [Count, Buckets] : Cases)
    {
        SCOPED_TRACE(Count);
        FArchiveBuilder Builder;
        for (int Index = 0; Index < Count; ++Index)
        {
            Builder.Add("Entry/" + std::to_string(Index), std::to_string(Index));
        }
        FResourceArchive Archive = Builder.Open();
        EXPECT_EQ(Archive.Table().BucketCount(), Buckets);
        ASSERT_EQ(Archive.EntryCount(), static_cast<size_t>(Count));
        for (int Index = 0; Index < Count; ++Index)
        {
            // Each entry must still read correctly after every resize of the table.
            ASSERT_EQ(Archive.Read("entry\\" + std::to_string(Index)), Bytes(std::to_string(Index))) << Index;
        }
    }
}

TEST(SeekAndRead, ReadsExactlyTheCountAskedForAfterAFailure)
{
    std::istringstream Stream("0123456789");
    uint8_t Buffer[4] = {};
    // Only two bytes, "89", exist from offset 8, so a read of 4 fails.
    EXPECT_FALSE(SeekAndRead(Stream, 8, Buffer, 4));
    // The earlier failure must not block this seek and read. The read yields '2', '3', '4'.
    ASSERT_TRUE(SeekAndRead(Stream, 2, Buffer, 3));
    EXPECT_THAT(std::vector<uint8_t>(Buffer, Buffer + 3), ElementsAre('2', '3', '4'));
    // Reading zero bytes exactly at the end of the stream still succeeds.
    EXPECT_TRUE(SeekAndRead(Stream, 10, Buffer, 0));
}
