/*
 * Tests the session store end to end. SaveSession writes a slot folder with the level text, a
 * header in last.txt and, when a capture is given, a thumbnail, and then prunes old slots.
 * LoadSessions and ListSessionFolders read the slots back newest first, and DeletePlayerFolder
 * removes a whole player. Thumbnails are checked byte by byte against the 18-byte TGA header,
 * round-tripped through DecodeSessionThumbnail and, where ImageMagick is installed, read by an
 * outside tool. Several tests check that refused or failed saves leave earlier files and unrelated
 * folders untouched.
 */
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Support/ExternalClient.h"
#include "Support/FailingWrites.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using Fixture::FTempFolder;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace
{
FSession LevelSession(std::string LevelPath = "cave\\t1c1")
{
    FSession Session;
    Session.LevelPath = std::move(LevelPath);
    Session.Title = "Caves";
    Session.Energy = 50.0f;
    return Session;
}

// Every pixel different enough to show a flipped or shifted picture.
std::vector<uint16_t> TestCapture()
{
    std::vector<uint16_t> Pixels(ThumbnailPixels);
    for (size_t Index = 0; Index < Pixels.size(); ++Index)
    {
        const auto Row = static_cast<uint16_t>(Index / ThumbnailWidth);
        const auto Column = static_cast<uint16_t>(Index % ThumbnailWidth);
        // Row goes to bits 10 to 14, column to bits 5 to 9 and their sum to bits 0 to 4, each
        // taken modulo 32. For index 225 with a width of 224 that is row 1 and column 1, giving
        // 1024 + 32 + 2 = 1058.
        Pixels[Index] = static_cast<uint16_t>((Row % 32) << 10 | (Column % 32) << 5 | ((Row + Column) % 32));
    }
    return Pixels;
}

std::string ReadText(const std::filesystem::path& Path)
{
    const auto Bytes = Fixture::ReadWholeFile(Path);
    return std::string(Bytes.begin(), Bytes.end());
}

// Creates empty slot folders, so saves see existing slot numbers that have no header.
void MakeSlots(const FTempFolder& Player, std::initializer_list<int> Numbers)
{
    for (const int Number : Numbers)
    {
        std::filesystem::create_directories(Player / SessionSlotName(Number));
    }
}
} // namespace

TEST(SessionThumbnail, FileLayout)
{
    const auto File = EncodeSessionThumbnail(TestCapture());
    ASSERT_TRUE(File);
    // 18 header bytes plus 224 × 168 pixels at two bytes each gives 18 + 75264 = 75282.
    ASSERT_EQ(File->size(), 75282u);
    const std::vector<uint8_t> Header(File->begin(), File->begin() + 18);
    // Image type 2 is uncompressed true colour. Bytes 12 to 15 hold width 224 and height 168, low
    // byte first, byte 16 holds a depth of 16 bits and byte 17 a zero descriptor.
    EXPECT_THAT(Header, ElementsAre(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 224, 0, 168, 0, 16, 0));
    // The first row of the file is the bottom row of the picture.
    const uint16_t BottomLeft = TestCapture()[167 * ThumbnailWidth];
    // The first pixel after the header is stored low byte first and must be the left pixel of row
    // 167, the picture's last row.
    EXPECT_EQ((*File)[18] | (*File)[19] << 8, BottomLeft);
    EXPECT_EQ(DecodeSessionThumbnail(*File), TestCapture());
    // A capture of any size other than ThumbnailPixels is refused.
    EXPECT_FALSE(EncodeSessionThumbnail(std::vector<uint16_t>(ThumbnailPixels - 1)));
}

TEST(SessionThumbnail, RefusesDamagedFiles)
{
    const std::vector<uint8_t> Good = *EncodeSessionThumbnail(TestCapture());
    const auto Changed = [&Good](size_t Offset, uint8_t Value)
    {
        std::vector<uint8_t> File = Good;
        File[Offset] = Value;
        return File;
    };
    // Cutting the file by one byte is refused.
    EXPECT_FALSE(DecodeSessionThumbnail(std::span(Good).first(Good.size() - 1)));
    // Another image type, a width of 223, a height of 169 and a depth of 24 bits are each refused,
    // but a descriptor byte of 0x20 still decodes.
    EXPECT_FALSE(DecodeSessionThumbnail(Changed(2, 10)));
    EXPECT_FALSE(DecodeSessionThumbnail(Changed(12, 223)));
    EXPECT_FALSE(DecodeSessionThumbnail(Changed(14, 169)));
    EXPECT_FALSE(DecodeSessionThumbnail(Changed(16, 24)));
    EXPECT_TRUE(DecodeSessionThumbnail(Changed(17, 0x20)));

    // An identification field of three bytes moves the pixels and needs
    // three bytes more.
    std::vector<uint8_t> WithId = Changed(0, 3);
    WithId.insert(WithId.begin() + 18, {'a', 'b', 'c'});
    // Cut by one byte, the pixels no longer fit after the skipped identification field.
    EXPECT_FALSE(DecodeSessionThumbnail(std::span(WithId).first(WithId.size() - 1)));
    EXPECT_EQ(DecodeSessionThumbnail(WithId), TestCapture());
}

TEST(SessionThumbnail, ImageMagickReadsItsSizeAndPixels)
{
    // The test is skipped rather than failed when either program is missing.
    if (!Fixture::HasProgram("identify") || !Fixture::HasProgram("convert"))
    {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    FTempFolder Folder;
    const auto Path = Folder.WriteFile("shot.tga", *EncodeSessionThumbnail(TestCapture()));
    const auto Out = Folder / "out.txt";
    // identify writes the width and height into out.txt, which must read "224 168".
    ASSERT_EQ(Fixture::RunCommand("identify -format '%w %h' " + Fixture::ShellQuote(Path.string()) + " > " +
                                  Fixture::ShellQuote(Out.string())),
              0);
    EXPECT_EQ(ReadText(Out), "224 168");

    // The file is stored bottom row first; -auto-orient puts it upright.
    ASSERT_EQ(Fixture::RunCommand("convert " + Fixture::ShellQuote(Path.string()) + " -auto-orient -depth 8 txt:- > " +
                                  Fixture::ShellQuote(Out.string())),
              0);
    std::ifstream Lines(Out);
    std::string Line;
    // The first line of the txt: output is a heading, not a pixel.
    std::getline(Lines, Line);
    const std::vector<uint16_t> Capture = TestCapture();
    size_t Checked = 0;
    while (std::getline(Lines, Line))
    {
        unsigned X = 0;
        unsigned Y = 0;
        unsigned Red = 0;
        unsigned Green = 0;
        unsigned Blue = 0;
        // Each pixel line starts with "x,y: (r,g,b", and all five values must be read.
        ASSERT_EQ(std::sscanf(Line.c_str(), "%u,%u: (%u,%u,%u", &X, &Y, &Red, &Green, &Blue), 5) << Line;
        ASSERT_LT(X, ThumbnailWidth);
        ASSERT_LT(Y, ThumbnailHeight);
        // Five-bit channels widened to eight bits as c * 255 / 31.
        const uint16_t Pixel = Capture[Y * ThumbnailWidth + X];
        // A channel of 31 gives 255, and 16 gives 4080 / 31 = 131 after integer division.
        const auto Wide = [](uint32_t Channel) { return Channel * 255 / 31; };
        ASSERT_EQ((std::array{Red, Green, Blue}),
                  (std::array{Wide(Pixel >> 10 & 31), Wide(Pixel >> 5 & 31), Wide(Pixel & 31)}))
            << Line;
        ++Checked;
    }
    // Every pixel of the picture must have been listed and matched once.
    EXPECT_EQ(Checked, ThumbnailPixels);
}

TEST(SessionStore, FirstSaveMakesSlotZeroWithAllThreeFiles)
{
    FTempFolder Game;
    const auto Player = Game / "session" / "Pilot";
    // The player folder does not exist yet; the save creates it together with slot s000.
    ASSERT_TRUE(SaveSession(Player, false, LevelSession(), "1.3\n", TestCapture()));
    EXPECT_THAT(Fixture::EntryNames(Player), ElementsAre("s000"));
    EXPECT_THAT(Fixture::EntryNames(Player / "s000"), ElementsAre("cave-t1c1.3do", "cave-t1c1.tga", "last.txt"));
    EXPECT_EQ(ReadText(Player / "s000" / "cave-t1c1.3do"), "1.3\n");
    EXPECT_EQ(std::filesystem::file_size(Player / "s000" / "cave-t1c1.tga"), 75282u);

    const std::string Header = ReadText(Player / "s000" / "last.txt");
    // The header has the full fifteen lines with bare line feeds, and its folder line names the
    // slot as session\Pilot\s000 with backslashes.
    EXPECT_EQ(std::count(Header.begin(), Header.end(), '\n'), 15);
    EXPECT_EQ(Header.find('\r'), std::string::npos);
    EXPECT_TRUE(Header.starts_with("#0 1\nsession\\Pilot\\s000\ncave\nt1c1.3di\n"));

    const std::vector<FSession> Sessions = LoadSessions(Player);
    ASSERT_EQ(Sessions.size(), 1u);
    EXPECT_EQ(Sessions[0].Folder, Player / "s000");
    // LoadSessions fills Folder, which ReadSessionThumbnail then uses to find the picture.
    EXPECT_EQ(ReadSessionThumbnail(Sessions[0]), TestCapture());
}

TEST(SessionStore, KeepsTheSevenNewestSlots)
{
    FTempFolder Player;
    MakeSlots(Player, {0, 1, 2, 3, 4, 5, 6});
    // With slots 0 to 6 present, the new slot is 7 and s000 is deleted so that seven remain; an
    // empty capture writes no .tga file.
    ASSERT_TRUE(SaveSession(Player.Path(), false, LevelSession(), "1.3\n", {}));
    EXPECT_THAT(Fixture::EntryNames(Player.Path()),
                ElementsAre("s001", "s002", "s003", "s004", "s005", "s006", "s007"));
    EXPECT_THAT(Fixture::EntryNames(Player / "s007"), ElementsAre("cave-t1c1.3do", "last.txt"));

    FTempFolder Sparse;
    MakeSlots(Sparse, {3});
    // The new number follows the highest one present, not the first gap, so a lone s003 is
    // followed by s004.
    ASSERT_TRUE(SaveSession(Sparse.Path(), false, LevelSession(), "1.3\n", {}));
    EXPECT_THAT(Fixture::EntryNames(Sparse.Path()), ElementsAre("s003", "s004"));
}

// Only the folders the store makes are ever deleted: not folders of other
// names that merely count as slots, not files, not what a link points to.
TEST(SessionStore, PruningDeletesOnlyItsOwnFolders)
{
    FTempFolder Player;
    FTempFolder Outside;
    Outside.WriteText("precious.txt", "keep");
    MakeSlots(Player, {10});
    std::filesystem::create_directories(Player / "S001");
    std::filesystem::create_directories(Player / "s2old");
    // S001 and s2old read as slot numbers 1 and 2, s003 is a link and s004 a plain file. All must
    // survive next to the new s011, which follows s010, and the link's target must keep its file.
    std::filesystem::create_directory_symlink(Outside.Path(), Player / "s003");
    Player.WriteText("s004", "a file");
    ASSERT_TRUE(SaveSession(Player.Path(), false, LevelSession(), "1.3\n", {}));
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("S001", "s003", "s004", "s010", "s011", "s2old"));
    EXPECT_EQ(ReadText(Outside / "precious.txt"), "keep");
}

TEST(SessionStore, SlotNumbersPastThirtyTwoBitsStillList)
{
    FTempFolder Player;
    MakeSlots(Player, {2147483647});
    ASSERT_TRUE(SaveSession(Player.Path(), false, LevelSession(), "1.3\n", {}));
    const std::vector<FSessionSlot> Slots = ListSessionFolders(Player.Path());
    ASSERT_FALSE(Slots.empty());
    // The listing is newest first, so the new slot 2147483648 comes first and its folder name
    // keeps every digit.
    EXPECT_EQ(Slots.front().Number, 2147483648);
    EXPECT_EQ(Slots.front().Folder.filename(), "s2147483648");
    // Only the new slot has a header, so exactly one session loads.
    EXPECT_EQ(LoadSessions(Player.Path()).size(), 1u);

    FTempFolder Full;
    MakeSlots(Full, {});
    // The name holds INT64_MAX, so no higher slot number exists and the save must fail.
    std::filesystem::create_directories(Full / "s9223372036854775807");
    EXPECT_FALSE(SaveSession(Full.Path(), false, LevelSession(), "1.3\n", {}));
}

TEST(SessionStore, DefaultSlotHasNoPictureAndKeepsBackups)
{
    FTempFolder Player;
    // The default slot gets no .tga even when a capture is passed. The second save keeps the first
    // level text and header as .bak copies.
    ASSERT_TRUE(SaveSession(Player.Path(), true, LevelSession(), "first\n", TestCapture()));
    FSession Second = LevelSession();
    Second.Title = "Again";
    ASSERT_TRUE(SaveSession(Player.Path(), true, Second, "second\n", TestCapture()));
    EXPECT_THAT(Fixture::EntryNames(Player / "default"),
                ElementsAre("cave-t1c1.3do", "cave-t1c1.3do.bak", "last.txt", "last.txt.bak"));
    EXPECT_EQ(ReadText(Player / "default" / "cave-t1c1.3do.bak"), "first\n");
    const auto Loaded = LoadSessionHeader(DefaultSessionFolder(Player.Path()));
    ASSERT_TRUE(Loaded);
    EXPECT_EQ(Loaded->Title, "Again");
    // The default folder is never listed among the numbered slots.
    EXPECT_TRUE(ListSessionFolders(Player.Path()).empty());
}

TEST(SessionStore, RefusedLevelPathsMakeNothing)
{
    // Each path breaks the plain-level-path rule, so the save must fail before even the player
    // folder is created.
    for (const char* LevelPath : {"cave/t1c1", "c:t1c1", "cave\\t1.c1", "cave\\a\\b", "t1c1"})
    {
        FTempFolder Game;
        const auto Player = Game / "Pilot";
        EXPECT_FALSE(SaveSession(Player, false, LevelSession(LevelPath), "1.3\n", TestCapture())) << LevelPath;
        EXPECT_FALSE(std::filesystem::exists(Player)) << LevelPath;
    }
}

TEST(SessionStore, NoHeaderWithoutTheLevelText)
{
    FTempFolder Player;
    // A folder in the way of the level file.
    std::filesystem::create_directories(Player / "default" / "cave-t1c1.3do");
    // The level file cannot be written over the folder, so the save fails and no last.txt appears
    // beside it.
    EXPECT_FALSE(SaveSession(Player.Path(), true, LevelSession(), "1.3\n", {}));
    EXPECT_THAT(Fixture::EntryNames(Player / "default"), ElementsAre("cave-t1c1.3do"));
}

TEST(SessionStore, ListingSkipsUnreadableSlotsNewestFirst)
{
    FTempFolder Player;
    for (int Number : {0, 5, 12})
    {
        FSession Session = LevelSession();
        Session.Title = fmt::format("Save {}", Number);
        Player.WriteText(fmt::format("s{:03}/last.txt", Number), FormatSessionHeader(Session, ""));
    }
    // A slot whose last.txt is not a header and a slot without last.txt are both left out. The
    // rest come back ordered by slot number, highest first.
    Player.WriteText("s007/last.txt", "not a header");
    Player.WriteText("s008/other.txt", "");
    const std::vector<FSession> Sessions = LoadSessions(Player.Path());
    ASSERT_EQ(Sessions.size(), 3u);
    EXPECT_EQ(Sessions[0].Title, "Save 12");
    EXPECT_EQ(Sessions[1].Title, "Save 5");
    EXPECT_EQ(Sessions[2].Title, "Save 0");
    // A missing player folder gives an empty list rather than an error.
    EXPECT_TRUE(LoadSessions(Player / "missing").empty());
}

TEST(SessionStore, AFailedSaveKeepsTheLastGoodFiles)
{
    FTempFolder Player;
    ASSERT_TRUE(SaveSession(Player.Path(), true, LevelSession(), "good level\n", {}));
    const std::string Header = ReadText(Player / "default" / "last.txt");

    // Writing 4096 bytes under a 64-byte file size limit makes the save fail; the files from the
    // first save must still hold their old contents.
    const auto bSaved = Fixture::RunWithFileSizeLimit(
        64, [&] { return SaveSession(Player.Path(), true, LevelSession(), std::string(4096, 'x'), {}); });
    ASSERT_TRUE(bSaved.has_value());
    EXPECT_FALSE(*bSaved);
    EXPECT_EQ(ReadText(Player / "default" / "cave-t1c1.3do"), "good level\n");
    EXPECT_EQ(ReadText(Player / "default" / "last.txt"), Header);
}

TEST(SessionStore, DeletingAPlayerAcceptsOnlyAPlainName)
{
    FTempFolder Game;
    FTempFolder Outside;
    Outside.WriteText("keep/file.txt", "keep");
    const auto Sessions = Game / "session";
    Game.WriteText("session/Pilot/s000/last.txt", "x");
    Game.WriteText("session/Other/default/last.txt", "x");
    Game.WriteText("session/plain-file", "x");
    Game.WriteText("elsewhere/last.txt", "x");
    std::filesystem::create_directory_symlink(Outside / "keep", Sessions / "Linked");

    // Empty and dot names, paths with separators, absolute paths, missing players and entries that
    // are not folders are each refused.
    for (const char* Refused : {"", ".", "..", "../elsewhere", "Pilot/s000", "/tmp", "Missing", "plain-file"})
    {
        EXPECT_FALSE(DeletePlayerFolder(Sessions, Refused)) << Refused;
    }
    EXPECT_TRUE(DeletePlayerFolder(Sessions, "Pilot"));
    // A linked player is removed as a link, and the folder it points to keeps its file.
    EXPECT_TRUE(DeletePlayerFolder(Sessions, "Linked"));
    EXPECT_THAT(Fixture::EntryNames(Sessions), UnorderedElementsAre("Other", "plain-file"));
    EXPECT_EQ(ReadText(Outside / "keep" / "file.txt"), "keep");
    // Nothing outside the sessions folder is touched.
    EXPECT_TRUE(std::filesystem::exists(Game / "elsewhere" / "last.txt"));
}
