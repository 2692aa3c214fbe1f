/*
 * Tests score records, ranked insertion into the fixed-size table, the score file's bytes, reads
 * of damaged or missing files, a write cut off by a file size limit, and the formatting and
 * placing of score cells. Record fixes every column except tower, level, killed and name.
 * FullTable fills every row in rank order. BuildScoreTexts is given ten width units per character
 * and a text function that returns its input, so every position can be worked out by hand.
 */
#include "Profile/Scores/ScoreColumns.h"
#include "Profile/Scores/ScoreTable.h"
#include "Support/FailingWrites.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using Fixture::FTempFolder;

namespace
{
FScoreRecord Record(uint32_t Tower, uint32_t Level = 1, int32_t Killed = 0, std::string_view Name = "Pilot")
{
    return MakeScoreRecord(Tower, Level, Killed, 100, 3, 1, 65000, Name);
}

FScoreTable FullTable()
{
    FScoreTable Table{};
    for (uint32_t Row = 0; Row < ScoreTableRows; ++Row)
    {
        // Every row has tower 3, and the level falls by one from 20 in row 0, so the table is
        // already in rank order and its last row has the lowest level.
        Table[Row] = Record(3, 20 - Row);
    }
    return Table;
}

// Every text width is ten units per character.
int32_t TenPerCharacter(std::string_view Text)
{
    return static_cast<int32_t>(Text.size() * 10);
}

std::string Same(std::string_view Text)
{
    return std::string(Text);
}
} // namespace

TEST(ScoreRecord, ValuesFromTheRun)
{
    const FScoreRecord Made = MakeScoreRecord(2, 5, 17, 4321, 3, 1, 3725000, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    // 3 hits and 1 miss give 4 shots and 75 percent; 3725000 ms is 1 h 2 min 5 s; the 25-character
    // name keeps 19 characters and a terminating zero.
    EXPECT_THAT(Made.Values, testing::ElementsAre(0, 0, 2, 5, 17, 4321, 75, 4, 1, 2, 5, 0, 0));
    EXPECT_EQ(Made.NameText(), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(Made.Name.back(), '\0');

    // With no shots the percentage is 0.
    EXPECT_EQ(MakeScoreRecord(1, 1, 0, 0, 0, 0, 0, "").Values[ScoreHitPercent], 0u);
    // Many hits no longer overflow the percentage.
    const FScoreRecord Many = MakeScoreRecord(1, 1, 0, 0, 30000000, 10000000, 0, "x");
    EXPECT_EQ(Many.Values[ScoreHitPercent], 75u);
    EXPECT_EQ(Many.Values[ScoreShots], 40000000u);
    // Hours are not wrapped at 60.
    EXPECT_EQ(MakeScoreRecord(1, 1, 0, 0, 0, 0, 61u * 3600000u + 59999u, "x").Values[ScoreHours], 61u);
    EXPECT_EQ(MakeScoreRecord(1, 1, 0, 0, 0, 0, 61u * 3600000u + 59999u, "x").Values[ScoreSeconds], 59u);
}

TEST(ScoreTable, Ranking)
{
    FScoreTable Table{};
    // InsertScore returns the 1-based row; 0 means the record was not placed.
    EXPECT_EQ(InsertScore(Table, Record(3)), 1u);
    EXPECT_EQ(InsertScore(Table, Record(2)), 2u);
    // Equal in every ranked column: above the one it ties with.
    EXPECT_EQ(InsertScore(Table, Record(3, 1, 0, "Second")), 1u);
    EXPECT_EQ(Table[0].NameText(), "Second");
    EXPECT_EQ(Table[1].NameText(), "Pilot");
    // Tower ties, level decides; then killed decides.
    EXPECT_EQ(InsertScore(Table, Record(3, 2)), 1u);
    EXPECT_EQ(InsertScore(Table, Record(3, 1, 5)), 2u);
    // A column that is not ranked (time) does not decide.
    FScoreRecord Slower = Record(2);
    Slower.Values[ScoreHours] = 9;
    // It ties with the tower-2 record in fifth place on every ranked column, so it goes above it.
    EXPECT_EQ(InsertScore(Table, Slower), 5u);
}

TEST(ScoreTable, AFullTable)
{
    FScoreTable Table = FullTable();
    const FScoreTable Before = Table;
    // It ranks below level 1 in the last row, so it returns 0 and the table is unchanged.
    EXPECT_EQ(InsertScore(Table, Record(3, 0)), 0u);
    EXPECT_EQ(Table, Before);

    // The new top record shifts every row down one, and the old last row drops out.
    EXPECT_EQ(InsertScore(Table, Record(4)), 1u);
    EXPECT_EQ(Table[1], Before[0]);
    EXPECT_EQ(Table[19], Before[18]);
    // Values compare unsigned: a negative money count is a large one.
    FScoreTable Unsigned = FullTable();
    // It ties with row 0 on tower 3 and level 20, and its -1 compares as 4294967295 against 0.
    EXPECT_EQ(InsertScore(Unsigned, MakeScoreRecord(3, 20, -1, 0, 0, 0, 0, "x")), 1u);
}

TEST(ScoreTable, FileOfExactlyTwentyRecords)
{
    FTempFolder Folder;
    const auto Path = Folder / "nested" / "qz.sco";
    FScoreTable Table{};
    InsertScore(Table, MakeScoreRecord(2, 5, 17, 4321, 3, 1, 3725000, "Pilot"));
    ASSERT_TRUE(WriteScores(Path, Table));
    const auto Bytes = Fixture::ReadWholeFile(Path);
    // Twenty records of 72 bytes each: thirteen 4-byte little-endian values, then a 20-byte name
    // at offset 52. 4321 is E1 10.
    ASSERT_EQ(Bytes.size(), 1440u);
    EXPECT_EQ(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 28),
              (std::vector<uint8_t>{0, 0, 0,  0, 0, 0, 0,    0,    2, 0, 0,  0, 5, 0,
                                    0, 0, 17, 0, 0, 0, 0xE1, 0x10, 0, 0, 75, 0, 0, 0}));
    EXPECT_EQ(std::string(Bytes.begin() + 52, Bytes.begin() + 58), std::string("Pilot\0", 6));
    // Every empty row is written as zeros.
    EXPECT_TRUE(std::all_of(Bytes.begin() + 72, Bytes.end(), [](uint8_t Byte) { return Byte == 0; }));
    EXPECT_EQ(ReadScores(Path), Table);
    // The first write into a new nested folder leaves no backup.
    EXPECT_FALSE(std::filesystem::exists(Folder / "nested" / "qz.sco.bak"));
}

TEST(ScoreTable, DamagedFilesReadAsEmpty)
{
    FTempFolder Folder;
    std::vector<uint8_t> Bytes = EncodeScores(FullTable());
    // A file one byte short, one byte long or empty reads as an empty table, as do a missing path
    // and a folder.
    for (const size_t Size : {size_t{1439}, size_t{1441}, size_t{0}})
    {
        std::vector<uint8_t> Resized = Bytes;
        Resized.resize(Size, 7);
        EXPECT_EQ(ReadScores(Folder.WriteFile("qz.sco", Resized)), FScoreTable{}) << Size;
    }
    EXPECT_EQ(ReadScores(Folder / "missing.sco"), FScoreTable{});
    EXPECT_EQ(ReadScores(Folder.Path()), FScoreTable{});

    // A name filling all twenty bytes is cut at the nineteenth.
    std::fill(Bytes.begin() + 52, Bytes.begin() + 72, 'N');
    const FScoreTable Read = ReadScores(Folder.WriteFile("qz.sco", Bytes));
    EXPECT_EQ(Read[0].NameText(), std::string(19, 'N'));
}

TEST(ScoreTable, AFailedWriteKeepsTheOldTable)
{
    FTempFolder Folder;
    const auto Path = Folder / "qz.sco";
    ASSERT_TRUE(WriteScores(Path, FullTable()));
    FScoreTable Changed = FullTable();
    InsertScore(Changed, Record(9));
    // A limit of 1000 bytes is below the file's 1440, so the write fails and the old table must
    // still read back.
    const auto bWritten = Fixture::RunWithFileSizeLimit(1000, [&] { return WriteScores(Path, Changed); });
    ASSERT_TRUE(bWritten.has_value());
    EXPECT_FALSE(*bWritten);
    EXPECT_EQ(ReadScores(Path), FullTable());
}

TEST(ScoreCells, Formats)
{
    struct FCase
    {
        std::string_view Format;
        uint32_t Value;
        std::string_view Expected;
    };
    // A zero-padded width widens but never cuts; a width without a zero does not pad. %d reads the
    // value as signed, and a conversion it does not know, or a lone %, is copied as it stands.
    for (const FCase& Case :
         {FCase{"#%u", 3, "#3"}, FCase{":%02d", 7, ":07"}, FCase{"%02d", 123, "123"},
          FCase{"%d", static_cast<uint32_t>(-5), "-5"}, FCase{"%u", static_cast<uint32_t>(-5), "4294967291"},
          FCase{"%3d", 7, "7"}, FCase{"no number", 1, "no number"}, FCase{"50%", 1, "50%"}, FCase{"%x", 1, "%x"},
          FCase{"a%ub", 0, "a0b"}})
    {
        EXPECT_EQ(FormatScoreCell(Case.Format, Case.Value), Case.Expected) << Case.Format;
    }
}

TEST(ScoreCells, HeaderAndRowsArePlacedByTheLayout)
{
    FScoreTable Table{};
    Table[0] = MakeScoreRecord(2, 5, 17, 4321, 3, 1, 3725000, "Pilot");
    Table[19] = MakeScoreRecord(1, 1, 0, 0, 0, 0, 0, "Last");
    const std::vector<FScoreText> Texts = BuildScoreTexts(Table, TenPerCharacter, Same);

    const auto Find = [&Texts](std::string_view Text, int32_t Y)
    {
        const auto It = std::find_if(Texts.begin(), Texts.end(),
                                     [&](const FScoreText& Entry) { return Entry.Text == Text && Entry.Y == Y; });
        return It == Texts.end() ? std::optional<FScoreText>() : std::optional(*It);
    };
    // Title centred over the whole width at y -32 + 80.
    const auto Title = Find("THE BRAVEST RESISTANCE FIGHTERS", 48);
    ASSERT_TRUE(Title);
    EXPECT_EQ(Title->X, (640 - 310) / 2);
    EXPECT_EQ(Title->Colours, (std::array<uint32_t, 3>{255, 0x80FFA0, 0x2000}));
    // "Money" is 50 wide and right-aligned at 220 + 70; "Hit~" is 40 wide and centred on a column
    // 20 wide at 310.
    EXPECT_EQ(Find("Money", 80)->X, 220 + 70 - 50);
    EXPECT_EQ(Find("Hit~", 80)->X, 310 + (20 - 40) / 2);

    // Row 1 at y 110 in white; row 20 at y 452 in the last row's colours.
    EXPECT_EQ(Find("#1", 110)->X, 40);
    EXPECT_EQ(Find("4321", 110)->X, 220 + 70 - 40);
    EXPECT_EQ(Find("01", 110)->X, 410);
    EXPECT_EQ(Find(":02", 110)->X, 430 - 5);
    EXPECT_EQ(Find(":05", 110)->X, 450);
    EXPECT_EQ(Find("Pilot", 110)->X, 490);
    EXPECT_EQ(Find("Pilot", 110)->Colours, (std::array<uint32_t, 3>{255, 0xFFFFFF, 0}));
    const auto Last = Find("#20", 452);
    ASSERT_TRUE(Last);
    EXPECT_EQ(Last->Colours, (std::array<uint32_t, 3>{255, 0x80A0FF, 0x90}));
    // Empty rows show nothing, zero values still show.
    EXPECT_FALSE(Find("#2", 128));
    EXPECT_TRUE(Find("00", 452));
    // Ten header texts plus eleven cells for each of the two filled rows.
    EXPECT_EQ(Texts.size(), 10u + 2 * 11u);
}

TEST(ScoreCells, MissingFontGivesZeroWidthsAndAThinBar)
{
    const auto NoFont = [](std::string_view) { return 0; };
    FScoreTable Table{};
    Table[0] = Record(1);
    const std::vector<FScoreText> Texts = BuildScoreTexts(Table, NoFont, Same);
    // With zero widths the centred title lands on the middle, 640 / 2.
    EXPECT_EQ(Texts.front().X, 320);
    const FScoreBar Bar = ScoreHighlightBar(1, 0);
    EXPECT_EQ(Bar.Bottom - Bar.Top, 2);
    // Top is row times 18, plus 94, minus the font height: 3 * 18 + 94 - 12 = 136.
    EXPECT_EQ(ScoreHighlightBar(3, 12).Top, 3 * 18 + 94 - 12);
}
