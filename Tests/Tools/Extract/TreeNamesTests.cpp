/*
 * Unit tests for how archive names become paths in the output tree and for the writing of output
 * files. ToFileName turns names into PascalCase words, SplitPathComponents splits on both
 * separators, and ExtractedPathFor places each archive name under a folder with a stem and an
 * extension. UniqueFileName numbers repeated names through state kept in the FExtractContext it is
 * given. The output tests check file hashes, refused paths and the 16-bit PCM that WriteWav
 * produces.
 */
#include "Tools/Extract/OutputFiles.h"
#include "Tools/Extract/TreeNames.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// Non-alphanumeric bytes, bytes above 127 included, split words and are dropped, except that '+'
// is spelt out as Plus. The rest of each word is lowered. Words of the form letter, digit, letter,
// digit such as "t1u1" are all upper case; longer or other shapes such as "t2c1x" and "level2b"
// are not.
TEST(TreeNames, ToFileNameMakesPascalCaseWords)
{
    const struct
    {
        const char* Text;
        const char* Expected;
    } Cases[] = {
        {"v-menu", "VMenu"},
        {"qz-motor", "QzMotor"},
        {"cave", "Cave"},
        {"a+b", "APlusB"},
        {"level2b", "Level2b"},
        {"t1u1", "T1U1"},
        {"T2c1", "T2C1"},
        {"t2c1x", "T2c1x"},
        {"t21c", "T21c"},
        {"_--", ""},
        {"ab\xE9"
         "cd",
         "AbCd"},
        {"MIXED_case", "MixedCase"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ToFileName(Case.Text), Case.Expected) << Case.Text;
    }
}

// Leading, trailing and doubled separators leave no empty pieces, so this input gives exactly a, b
// and c.txt.
TEST(TreeNames, SplitsOnBothSeparatorsAndDropsEmptyPieces)
{
    const auto Pieces = SplitPathComponents("\\a//b\\c.txt\\");
    ASSERT_EQ(Pieces.size(), 3u);
    EXPECT_EQ(Pieces[0], "a");
    EXPECT_EQ(Pieces[2], "c.txt");
    EXPECT_TRUE(SplitPathComponents("").empty());
}

// Level files named like t2c1 go below <Area>/Levels/<NAME>. "-en" texts become PageEn and
// demo.3dr becomes Recording. Class files go to Common/Classes and files at the archive root go to
// Text. A "data" level directly below common is dropped, while one deeper down is kept. Extensions
// come out lower case.
TEST(TreeNames, ArchiveNamesFindTheirPlaceInTheTree)
{
    const struct
    {
        const char* Name;
        const char* Folder;
        const char* Stem;
        const char* Extension;
    } Cases[] = {
        {"qzconf.txt", "Text", "Qzconf", "txt"},
        {"pic.tga", "Text", "Pic", "tga"},
        {"cave\\t2c1.3dx", "Cave/Levels/T2C1", "T2C1", "3dx"},
        {"cave\\t2c1-en.txt", "Cave/Levels/T2C1", "PageEn", "txt"},
        {"cave\\demo.3dr", "Cave/Levels/Demo", "Recording", "3dr"},
        {"hitek\\t1h1.3do", "Hitek/Levels/T1H1", "T1H1", "3do"},
        {"common\\difficulty.3dc", "Common/Classes", "Difficulty", "3dc"},
        {"common\\readme.txt", "Common", "Readme", "txt"},
        {"common\\data\\menu\\v-menu.gaf", "Common/Menu", "VMenu", "gaf"},
        {"common\\data\\extra\\credits-en.txt", "Common/Extra", "CreditsEn", "txt"},
        {"common\\data\\object\\item\\icon-grenade.gaf", "Common/Object/Item", "IconGrenade", "gaf"},
        {"common\\data\\object\\talox\\qz.gaf", "Common/Object/Talox", "Qz", "gaf"},
        {"cave\\sub\\data\\x.GAF", "Cave/Sub/Data", "X", "gaf"},
        {"cave\\noext", "Cave", "Noext", ""},
    };
    for (const auto& Case : Cases)
    {
        const FExtractedPath Place = ExtractedPathFor(Case.Name);
        EXPECT_EQ(Place.Folder, Case.Folder) << Case.Name;
        EXPECT_EQ(Place.Name, Case.Stem) << Case.Name;
        EXPECT_EQ(Place.Extension, Case.Extension) << Case.Name;
    }
}

// Each call claims its name in the context, so later calls see it as taken.
TEST(TreeNames, UniqueNamesAreNumberedAndIgnoreCase)
{
    FExtractContext Context;
    // Returns the folder joined to the stem, without the extension; a folder of "" gives just the
    // stem.
    EXPECT_EQ(UniqueFileName(Context, "Common/Menu", "VMenu", "gaf"), "Common/Menu/VMenu");
    EXPECT_EQ(UniqueFileName(Context, "Common/Menu", "VMenu", "gaf"), "Common/Menu/VMenu2");
    EXPECT_EQ(UniqueFileName(Context, "Common/Menu", "VMenu", "gaf"), "Common/Menu/VMenu3");
    // Another extension is another file.
    EXPECT_EQ(UniqueFileName(Context, "Common/Menu", "VMenu", "txt"), "Common/Menu/VMenu");
    // Names that differ only in case would meet on a file system that ignores case.
    EXPECT_EQ(UniqueFileName(Context, "common/menu", "VMENU", "txt"), "common/menu/VMENU2");
    // Every extension given must be free for the one name.
    EXPECT_EQ(UniqueFileNameForAll(Context, "Common/Menu", "VMenu", {"fnt", "txt"}), "Common/Menu/VMenu3");
    EXPECT_EQ(UniqueFileName(Context, "", "Root", "txt"), "Root");
}

// The record keeps the path relative to the root together with the FNV-1a 64 hash of the bytes
// written.
TEST(OutputFiles, WritesRecordsAndHashesFiles)
{
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    Context.Root = Folder.Path();
    FExtractedEntry Entry;
    ASSERT_TRUE(WriteOutputText(Context, Entry, "A/B/c.txt", "hello"));
    ASSERT_EQ(Entry.Files.size(), 1u);
    EXPECT_EQ(Entry.Files[0].Path, "A/B/c.txt");
    // FNV-1a 64 of "hello".
    EXPECT_EQ(Entry.Files[0].Hash, 0xa430d84680aabd0bull);
    EXPECT_EQ(Fixture::ReadWholeFile(Folder / "A/B/c.txt"), Fixture::Bytes("hello"));
    // With no bytes folded in, the hash is the FNV-1a 64 starting value.
    EXPECT_EQ(HashFileBytes({}), 0xcbf29ce484222325ull);
}

// Each failure is reported through the entry's Error and returns false, and nothing is written
// outside Root.
TEST(OutputFiles, RefusesPathsThatLeaveTheRootAndReportsFailedWrites)
{
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    Context.Root = Folder / "Out";
    FExtractedEntry Escaping;
    EXPECT_FALSE(WriteOutputText(Context, Escaping, "../outside.txt", "x"));
    EXPECT_FALSE(Escaping.Error.empty());
    EXPECT_FALSE(std::filesystem::exists(Folder / "outside.txt"));
    FExtractedEntry NotUtf8;
    // A path byte that is not valid UTF-8 is refused before anything is written.
    EXPECT_FALSE(WriteOutputText(Context, NotUtf8, "A/\xFF.txt", "x"));
    EXPECT_NE(NotUtf8.Error.find("UTF-8"), std::string::npos);

    // A folder where the file should go cannot be replaced.
    std::filesystem::create_directories(Folder / "Out/Taken.txt");
    FExtractedEntry Blocked;
    EXPECT_FALSE(WriteOutputText(Context, Blocked, "Taken.txt", "x"));
    // The error names the relative path, and no file record is added for the failed write.
    EXPECT_EQ(Blocked.Error, "cannot write Taken.txt");
    EXPECT_TRUE(Blocked.Files.empty());
    // No temporary file is left behind.
    size_t Count = 0;
    for ([[maybe_unused]] const auto& Item : std::filesystem::directory_iterator(Folder / "Out"))
    {
        ++Count;
    }
    // Only the Taken.txt folder is there, so the failed write left no other file in Out.
    EXPECT_EQ(Count, 1u);
}

TEST(WriteWav, WritesSixteenBitPcmWithRoundedClampedValues)
{
    Sound::FSample Sample;
    Sample.SampleRate = 22050;
    Sample.Channels = 2;
    Sample.Samples = {1.0f, -1.0f, 0.5f, 2.0f, -3.0f, 0.25f / 32768.0f * 2.0f};
    const auto Wav = WriteWav(Sample);
    ASSERT_TRUE(Wav);
    // A 44-byte header followed by six 2-byte samples.
    ASSERT_EQ(Wav->size(), 44u + 12u);
    const auto U32 = [&](size_t At)
    {
        return uint32_t{(*Wav)[At]} | uint32_t{(*Wav)[At + 1]} << 8 | uint32_t{(*Wav)[At + 2]} << 16 |
               uint32_t{(*Wav)[At + 3]} << 24;
    };
    const auto I16 = [&](size_t Index)
    { return static_cast<int16_t>((*Wav)[44 + 2 * Index] | (*Wav)[45 + 2 * Index] << 8); };
    EXPECT_EQ(std::string(Wav->begin(), Wav->begin() + 4), "RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus 12 data bytes.
    EXPECT_EQ(U32(4), 36u + 12u);
    EXPECT_EQ(U32(24), 22050u);
    // Byte rate: 22050 frames a second times 2 channels of 2 bytes each.
    EXPECT_EQ(U32(28), 22050u * 4);
    EXPECT_EQ(U32(40), 12u);
    const int16_t Expected[] = {32767, -32768, 16384, 32767, -32768, 1};
    for (size_t Index = 0; Index < 6; ++Index)
    {
        EXPECT_EQ(I16(Index), Expected[Index]) << Index;
    }
}
