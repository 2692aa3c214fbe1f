/*
 * Checks the readers for a level's text object list, its binary terrain placement and its GAF
 * terrain graphics, along with the helpers that map folder names to terrain kinds and kinds to
 * layers. Each reader test stores bytes under one name in an in-memory archive, reads them into an
 * FLevel, and compares either the filled fields or the exact error text. ErrorOf turns a success
 * into "(no error)", so a wrong outcome shows up as a text mismatch. The error cases sit in
 * parameter tables, and each case's Name field names the test generated for it.
 */
#include "Core/LittleEndian.h"
#include "Game/Level/LevelFiles.h"
#include "Resources/Gaf/GafContainer.h"
#include "Support/ArchiveBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

// Builds an archive that holds one entry with these bytes.
FResourceArchive ArchiveWith(const std::string& Name, const FBytes& Bytes)
{
    return Fixture::FArchiveBuilder().Add(Name, Bytes).Open();
}

FBytes AsBytes(std::string_view Text)
{
    return FBytes(Text.begin(), Text.end());
}

// Reads Text, stored as "forest\\f.3dx", into a fresh level. Zone is the folder the GAF paths are
// rewritten into.
std::expected<FLevel, std::string> ReadObjectList(std::string_view Text, std::string_view Zone = "forest")
{
    const FResourceArchive Archive = ArchiveWith("forest\\f.3dx", AsBytes(Text));
    FLevel Level;
    if (auto Read = ReadLevelObjectList(Archive, "forest\\f.3dx", Zone, Level); !Read)
    {
        return std::unexpected(Read.error());
    }
    return Level;
}

// A level whose object list holds one object per terrain kind: object n is
// of kind n, and Count more objects of no kind.
FLevel LevelWithAllKinds(size_t Count = 0)
{
    FLevel Level;
    Level.ObjectKinds.push_back(ETerrainKind::None);
    for (int Kind = 1; Kind <= 15; ++Kind)
    {
        Level.ObjectKinds.push_back(static_cast<ETerrainKind>(Kind));
    }
    // With a Count of 4 the list holds 20 entries, numbered 0 to 19.
    Level.ObjectKinds.resize(Level.ObjectKinds.size() + Count, ETerrainKind::None);
    return Level;
}

// By default objects 1 to 15 have kinds 1 to 15, so a placement record's object number picks a
// known kind.
std::expected<FLevel, std::string> ReadPlacement(const FBytes& Bytes, FLevel Level = LevelWithAllKinds())
{
    const FResourceArchive Archive = ArchiveWith("cave\\l.3di", Bytes);
    if (auto Read = ReadTerrainPlacement(Archive, "cave\\l.3di", Level); !Read)
    {
        return std::unexpected(Read.error());
    }
    return Level;
}

std::expected<FLevel, std::string> ReadGraphics(const FBytes& Bytes)
{
    const FResourceArchive Archive = ArchiveWith("cave\\l.3dg", Bytes);
    FLevel Level;
    if (auto Read = ReadTerrainGraphics(Archive, "cave\\l.3dg", Level); !Read)
    {
        return std::unexpected(Read.error());
    }
    return Level;
}

template <typename TValue>
std::string ErrorOf(const std::expected<TValue, std::string>& Result)
{
    // Returning "(no error)" lets a successful read fail an error-text comparison with a readable
    // message.
    return Result ? std::string("(no error)") : Result.error();
}

TEST(ReadTextResource, GivesTheBytesAsTheyAre)
{
    // The explicit length of 10 keeps the NUL and the 0xFF byte; a plain C string would stop at
    // the NUL.
    const std::string Text("\xEF\xBB\xBFline\r\n\x00\xFF", 10);
    const FResourceArchive Archive = ArchiveWith("Common\\A.txt", AsBytes(Text));
    // The lookup ignores case and accepts forward slashes. The bytes come back unchanged,
    // byte-order mark and carriage return included.
    EXPECT_EQ(ReadTextResource(Archive, "common/a.TXT"), Text);
    // The missing-file message repeats the name exactly as it was asked for.
    EXPECT_EQ(ErrorOf(ReadTextResource(Archive, "common\\b.txt")), "common\\b.txt missing");
}

TEST(ReadLevelObjectList, RewritesGafPathsIntoTheZoneAndKindsFromTheirFolders)
{
    // The version line may carry text after "1.0". Each GAF path keeps its last three components,
    // with their case, behind "forest\\data", and surrounding spaces are trimmed. A tab also
    // separates an object's number from its name, inner double spaces survive, and the line after
    // the six objects is ignored.
    const auto Level = ReadObjectList("1.0 # object list\r\n"
                                      "3\n"
                                      "X:\\art\\trees\\palm\\p1.gaf\n"
                                      "x\\Terrain\\WATER\\w.gaf\n"
                                      "  D:\\art\\terrain\\ground+leftwall\\g.gaf  \n"
                                      "6\n"
                                      "1 palm tree\n"
                                      "2\twater  tile \n"
                                      "3 wall\n"
                                      "4 past the list\n"
                                      "-1 negative\n"
                                      "0 own\\roof\\name\n"
                                      "9 ignored line after the objects\n");
    ASSERT_TRUE(Level.has_value()) << Level.error();
    EXPECT_EQ(Level->GafPaths,
              (std::vector<std::string>{"forest\\data\\trees\\palm\\p1.gaf", "forest\\data\\Terrain\\WATER\\w.gaf",
                                        "forest\\data\\terrain\\ground+leftwall\\g.gaf"}));
    EXPECT_EQ(Level->GafPathsAsWritten[0], "X:\\art\\trees\\palm\\p1.gaf");
    EXPECT_EQ(Level->GafPathsAsWritten[2], "D:\\art\\terrain\\ground+leftwall\\g.gaf");
    ASSERT_EQ(Level->Objects.size(), 6u);
    EXPECT_EQ(Level->Objects[0].GafNumber, 1);
    EXPECT_EQ(Level->Objects[0].Name, "palm tree");
    EXPECT_EQ(Level->Objects[1].Name, "water  tile");
    EXPECT_EQ(Level->Objects[4].GafNumber, -1);
    // Entry 0 is a leading None, and entry n+1 belongs to object n. A number counts GAF paths from
    // 1 and takes the kind of the lowered folder holding that file, so "palm" gives None and
    // "WATER" gives Water. The numbers 4 and -1 name no path and give None. The number 0 takes the
    // kind from the object's own name, here "roof".
    EXPECT_EQ(Level->ObjectKinds,
              (std::vector<ETerrainKind>{ETerrainKind::None, ETerrainKind::None, ETerrainKind::Water,
                                         ETerrainKind::GroundLeftWall, ETerrainKind::None, ETerrainKind::None,
                                         ETerrainKind::Roof}));
}

TEST(ReadLevelObjectList, EmptyGafListTakesKindsFromObjectNames)
{
    // With no GAF paths, every object uses its name. "tiles\\water\\pool" gives Water. "plain" has
    // no folder and "number one" names a path that is absent, so both give None.
    const auto Level = ReadObjectList("1.0\n0\n3\n0 tiles\\water\\pool\n0 plain\n1 number one\n");
    ASSERT_TRUE(Level.has_value()) << Level.error();
    EXPECT_TRUE(Level->GafPaths.empty());
    EXPECT_EQ(Level->ObjectKinds, (std::vector<ETerrainKind>{ETerrainKind::None, ETerrainKind::Water,
                                                             ETerrainKind::None, ETerrainKind::None}));
}

// One error case: Name labels the generated test, Text is the whole .3dx content, and Expected is
// the exact error.
struct FTextCase
{
    const char* Name;
    const char* Text;
    const char* Expected;
};

// Lets gtest print a case by its name instead of its raw fields.
void PrintTo(const FTextCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ObjectListErrors : public testing::TestWithParam<FTextCase>
{
};

TEST_P(ObjectListErrors, GivesItsText)
{
    EXPECT_EQ(ErrorOf(ReadObjectList(GetParam().Text)), GetParam().Expected);
}

// "1.00" fails the version check. A path of three components is too short, while four were
// accepted above. Any object count larger than the lines present, up to 2147483647, reports no
// object. A name line needs whole unsigned digits, then a separator and a name.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectListErrors,
    testing::Values(
        FTextCase{"Empty", "", "forest\\f.3dx: unknown .3dx file format"},
        FTextCase{"OtherVersion", "1.00\n0\n1\n0 a\n", "forest\\f.3dx: unknown .3dx file format"},
        FTextCase{"OnlyVersion", "1.0\n", "forest\\f.3dx: bad GAF list"},
        FTextCase{"NegativeGafCount", "1.0\n-1\n1\n0 a\n", "forest\\f.3dx: bad GAF list"},
        FTextCase{"GafCountNotANumber", "1.0\ntwo\n", "forest\\f.3dx: bad GAF list"},
        FTextCase{"TooFewGafLines", "1.0\n3\na\\b\\c\\d\nb\\c\\d\\e\n", "forest\\f.3dx: bad GAF list"},
        FTextCase{"ShortGafPath", "1.0\n1\na\\b\\c.gaf\n1\n1 a\n", "forest\\f.3dx: GAF path 'a\\b\\c.gaf' too short"},
        FTextCase{"NoObjectCount", "1.0\n0\n", "forest\\f.3dx: no object in .3dx file"},
        FTextCase{"ZeroObjects", "1.0\n0\n0\n", "forest\\f.3dx: no object in .3dx file"},
        FTextCase{"TooFewObjects", "1.0\n0\n2\n0 a\n", "forest\\f.3dx: no object in .3dx file"},
        FTextCase{"HugeObjectCount", "1.0\n0\n2147483647\n0 a\n", "forest\\f.3dx: no object in .3dx file"},
        FTextCase{"NumberOnly", "1.0\n0\n1\n3\n", "forest\\f.3dx: malformed object name '3'"},
        FTextCase{"NumberNotWhole", "1.0\n0\n1\n3a palm\n", "forest\\f.3dx: malformed object name '3a palm'"},
        FTextCase{"PlusSign", "1.0\n0\n1\n+3 palm\n", "forest\\f.3dx: malformed object name '+3 palm'"}),
    [](const testing::TestParamInfo<FTextCase>& Info) { return std::string(Info.param.Name); });

TEST(ReadLevelObjectList, MissingFile)
{
    // The archive holds only "other", so the read fails with the requested path followed by
    // "missing".
    const FResourceArchive Archive = ArchiveWith("other", {});
    FLevel Level;
    const auto Read = ReadLevelObjectList(Archive, "forest\\f.3dx", "forest", Level);
    ASSERT_FALSE(Read.has_value());
    EXPECT_EQ(Read.error(), "forest\\f.3dx missing");
}

TEST(ReadTerrainPlacement, HeaderAloneGivesAnEmptyGrid)
{
    // The test expects a 640 by 480 header to give an 11-column, 16-row grid with every layer of
    // every cell at zero.
    const auto Level = ReadPlacement(Fixture::WriteTerrainPlacement(640, 480, {}));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    EXPECT_EQ(Level->Width, 640u);
    EXPECT_EQ(Level->Height, 480u);
    EXPECT_EQ(Level->CellColumns(), 11u);
    EXPECT_EQ(Level->CellRows(), 16u);
    ASSERT_EQ(Level->Cells.size(), 11u * 16u);
    for (const FTerrainCell& Cell : Level->Cells)
    {
        EXPECT_EQ(Cell.Layers[0] | Cell.Layers[1] | Cell.Layers[2] | Cell.Layers[3], 0);
    }
}

TEST(ReadTerrainPlacement, FileSizeErrors)
{
    const FBytes Header = Fixture::WriteTerrainPlacement(640, 480, {});
    // Three bytes of header already fail as truncated. One byte after the header alone, or after
    // one record, fails as trailing bytes, so the size must match whole records exactly.
    EXPECT_EQ(ErrorOf(ReadPlacement(FBytes(Header.begin(), Header.begin() + 3))), "cave\\l.3di missing or truncated");
    FBytes Five = Header;
    Five.push_back(0);
    EXPECT_EQ(ErrorOf(ReadPlacement(Five)), "cave\\l.3di: trailing bytes");
    FBytes Eleven = Fixture::WriteTerrainPlacement(640, 480, std::vector<Fixture::FTerrainRecord>{{1, 1, 3}});
    Eleven.push_back(0);
    EXPECT_EQ(ErrorOf(ReadPlacement(Eleven)), "cave\\l.3di: trailing bytes");

    FLevel Level;
    const FResourceArchive Archive = ArchiveWith("x", {});
    // A missing file gives the same text as a truncated one.
    EXPECT_EQ(ReadTerrainPlacement(Archive, "cave\\l.3di", Level).error(), "cave\\l.3di missing or truncated");
}

TEST(ReadTerrainPlacement, RecordsGoIntoTheLayerOfTheirKind)
{
    using ETk = ETerrainKind;
    // Because object n has kind n, each layer holds the number of the record that filled it. The
    // four records at (10, 15) land in four different layers. The Corner record at (0, 0)
    // overwrites the Water one in the ground layer. The records at (1, 0) name object 0, kindless
    // objects or numbers outside the list, and fill nothing.
    const std::vector<Fixture::FTerrainRecord> Records{
        {10, 15, static_cast<int16_t>(ETk::Ground)},
        {10, 15, static_cast<int16_t>(ETk::Roof)},
        {10, 15, static_cast<int16_t>(ETk::RoofPlus)},
        {10, 15, static_cast<int16_t>(ETk::LeftWall)},
        {0, 0, static_cast<int16_t>(ETk::Water)},
        {0, 0, static_cast<int16_t>(ETk::Corner)},
        {1, 0, 0},
        {1, 0, 16},
        {1, 0, -1},
        {1, 0, 17},
        {1, 0, 20},
        {2, 0, static_cast<int16_t>(ETk::HalfRoof)},
    };
    // Objects 16 to 20 exist but have no terrain kind.
    const auto Level = ReadPlacement(Fixture::WriteTerrainPlacement(640, 480, Records), LevelWithAllKinds(4));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    const FTerrainCell& Last = Level->CellAt(10, 15);
    EXPECT_EQ(Last.Layers[TerrainLayerGround], 3);
    EXPECT_EQ(Last.Layers[TerrainLayerRoof], 12);
    EXPECT_EQ(Last.Layers[TerrainLayerBridge], 13);
    EXPECT_EQ(Last.Layers[TerrainLayerWall], 9);
    EXPECT_EQ(Level->CellAt(0, 0).Layers[TerrainLayerGround], 2) << "a later record replaces an earlier one";
    EXPECT_EQ(Level->CellAt(1, 0).Layers[0] | Level->CellAt(1, 0).Layers[3], 0);
    EXPECT_EQ(Level->CellAt(2, 0).Layers[TerrainLayerRoof], 7);
    EXPECT_EQ(Level->BadCellCount, 2) << "-1 and one past the objects count; 0 and kindless objects do not";
    // The index is the column times the 16 rows plus the row, so cell (2, 0) is cell 32.
    EXPECT_EQ(&Level->CellAt(2, 0), &Level->Cells[2 * 16 + 0]) << "column-major";
}

TEST(ReadTerrainPlacement, RecordOutsideTheGridFailsTheWholeRead)
{
    // One bad record fails the whole read, even after a good one. Columns run from 0 to 10 and
    // rows from 0 to 15, and the check applies whatever the object number, -1 included.
    const std::vector<Fixture::FTerrainRecord> Records{{1, 1, 3}, {11, 0, 3}};
    EXPECT_EQ(ErrorOf(ReadPlacement(Fixture::WriteTerrainPlacement(640, 480, Records))),
              "cave\\l.3di: cell (11, 0) outside 11x16 grid");
    const std::vector<Fixture::FTerrainRecord> Below{{0, 16, -1}};
    EXPECT_EQ(ErrorOf(ReadPlacement(Fixture::WriteTerrainPlacement(640, 480, Below))),
              "cave\\l.3di: cell (0, 16) outside 11x16 grid");
}

TEST(ReadTerrainPlacement, LargestExtentStaysBounded)
{
    // The largest header, 65535 by 65535, is expected to give 1024 columns by 2048 rows, about two
    // million cells, and the far corner (1023, 2047) can still be addressed.
    const std::vector<Fixture::FTerrainRecord> Corner{{1023, 2047, 3}};
    const auto Level = ReadPlacement(Fixture::WriteTerrainPlacement(65535, 65535, Corner));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    EXPECT_EQ(Level->Cells.size(), 1024u * 2048u);
    EXPECT_EQ(Level->CellAt(1023, 2047).Layers[0], 3);
}

Fixture::FTerrainGraphicsSpec SmallGraphics()
{
    // Block 1 has a first pixel of 2. The depths sit at both ends of the accepted range, -1 to 4.
    // The 2-layer, 3-column, 2-row map holds 12 cells that use only the values 0 to 2.
    Fixture::FTerrainGraphicsSpec Spec;
    Spec.Blocks = {Fixture::TerrainBlock(1), Fixture::TerrainBlock(2)};
    Spec.Depths = {-1, 4};
    Spec.Layers = 2;
    Spec.Columns = 3;
    Spec.Rows = 2;
    Spec.Cells = {0, 1, 2, 2, 1, 0, 1, 1, 1, 0, 0, 2};
    return Spec;
}

TEST(ReadTerrainGraphics, ReadsBlocksDepthsAndTheBlockGrid)
{
    const auto Level = ReadGraphics(Fixture::WriteTerrainGraphics(SmallGraphics()));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    ASSERT_EQ(Level->Blocks.size(), 2u);
    EXPECT_EQ(Level->Blocks[1].Pixels.front(), 2);
    EXPECT_EQ(Level->BlockDepths, (std::vector<int32_t>{-1, 4}));
    EXPECT_EQ(Level->MapLayers, 2u);
    EXPECT_EQ(Level->MapColumns, 3u);
    EXPECT_EQ(Level->MapRows, 2u);
    EXPECT_EQ(Level->MapCells, SmallGraphics().Cells);
}

TEST(ReadTerrainGraphics, BlocksOfEveryBitmapStreamAreAppendedInOrder)
{
    // 48 zero metadata bytes go with three blocks: one in the first bitmap stream and two joined
    // in the second. The cells stream holds the value 3, which MissingBlock shows is rejected when
    // only two blocks exist, so this read also checks that blocks from both streams are counted.
    std::vector<uint8_t> Metadata(48, 0);
    const FBytes First = Fixture::EncodeBitmapRecord(Fixture::TerrainBlock(1));
    FBytes Second = Fixture::EncodeBitmapRecord(Fixture::TerrainBlock(2));
    const FBytes Third = Fixture::EncodeBitmapRecord(Fixture::TerrainBlock(3));
    Second.insert(Second.end(), Third.begin(), Third.end());
    FBytes Header;
    for (const uint32_t Word : {1u, 0u, 0u, 1u, 1u, 0u})
    {
        AppendU32(Header, Word);
    }
    const std::vector<FGafItem> Items{Fixture::MakeGafItem(GafTagBlk, Metadata, 16, First, {}, 0, Second),
                                      Fixture::MakeGafItem(GafTagMap, Header, 24, {}, {}, 0, FBytes{3, 0, 0, 0})};
    const auto Level = ReadGraphics(WriteGaf(Items));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    ASSERT_EQ(Level->Blocks.size(), 3u);
    EXPECT_EQ(Level->Blocks[0].Pixels.front(), 1);
    EXPECT_EQ(Level->Blocks[2].Pixels.front(), 3);
}

struct FGraphicsCase
{
    const char* Name;
    std::function<FBytes()> Make;
    std::string Expected;
};

void PrintTo(const FGraphicsCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// Writes the small graphics after Change has edited a fresh copy of its spec.
FBytes WithSpec(const std::function<void(Fixture::FTerrainGraphicsSpec&)>& Change)
{
    Fixture::FTerrainGraphicsSpec Spec = SmallGraphics();
    Change(Spec);
    return Fixture::WriteTerrainGraphics(Spec);
}

// Rewrites one stream of one entry of a written graphics file.
FBytes WithStream(uint32_t Tag, size_t Stream, const std::function<void(FBytes&)>& Change)
{
    // Change is applied to stream number Stream of every item that carries Tag, and the items are
    // then written back.
    auto Items = ParseGaf(Fixture::WriteTerrainGraphics(SmallGraphics()));
    for (FGafItem& Item : *Items)
    {
        if (Item.Tag == Tag)
        {
            Change(Item.Streams[Stream]);
        }
    }
    return WriteGaf(*Items);
}

const std::vector<FGraphicsCase>& GraphicsCases()
{
    // Built once, on the first call. Each Make runs only when its own test runs. An empty GAF, and
    // a bitmap stream whose first byte is altered, both give the block-size message, while a
    // bitmap stream cut to 40 bytes gives the bad-bitmaps message. BLK_ stream 0 is the metadata,
    // and any size that does not fit the block count fails.
    static const std::vector<FGraphicsCase> Cases{
        {"NotAGaf",
         [] {
             return FBytes{1, 2, 3};
         },
         "cave\\l.3dg: bad GAF structure"},
        {"NoEntries", [] { return WriteGaf({}); }, "cave\\l.3dg: BLK_ blocks are not all 64x32"},
        {"BadBitmapStream", [] { return WithStream(GafTagBlk, 1, [](FBytes& S) { S.resize(40); }); },
         "cave\\l.3dg: bad BLK_ bitmaps"},
        {"NotABitmapStream", [] { return WithStream(GafTagBlk, 1, [](FBytes& S) { S[0] = 'X'; }); },
         "cave\\l.3dg: BLK_ blocks are not all 64x32"},
        {"SmallBlock", [] { return WithSpec([](auto& S) { S.Blocks[1] = Fixture::SolidBitmap(64, 31, 1); }); },
         "cave\\l.3dg: BLK_ blocks are not all 64x32"},
        {"MetadataShort", [] { return WithStream(GafTagBlk, 0, [](FBytes& S) { S.resize(31); }); },
         "cave\\l.3dg: BLK_ metadata count mismatch"},
        {"MetadataLong", [] { return WithStream(GafTagBlk, 0, [](FBytes& S) { S.resize(48); }); },
         "cave\\l.3dg: BLK_ metadata count mismatch"},
        {"DepthFive", [] { return WithSpec(
                               [](auto& S) {
                                   // Depths outside -1 to 4 fail, and the message gives the index
                                   // of the first bad one: 1 here and 0 in the next case.
                                   S.Depths = {0, 5};
                               }); },
         "cave\\l.3dg: invalid BLK_ depth at 1"},
        {"DepthMinusTwo", [] { return WithSpec(
                                   [](auto& S) {
                                       S.Depths = {-2, 0};
                                   }); },
         "cave\\l.3dg: invalid BLK_ depth at 0"},
        {"HeaderShort", [] { return WithStream(GafTagMap, 0, [](FBytes& S) { S.resize(20); }); },
         "cave\\l.3dg: MAP_ header is 20 bytes"},
        {"NoMap",
         []
         {
             // Dropping the last item removes MAP_, which is reported as a header of 0 bytes.
             auto Items = *ParseGaf(Fixture::WriteTerrainGraphics(SmallGraphics()));
             Items.pop_back();
             return WriteGaf(Items);
         },
         "cave\\l.3dg: MAP_ header is 0 bytes"},
        {"ZeroLayers",
         []
         {
             return WithSpec(
                 [](auto& S)
                 {
                     // Zero layers and 17 layers both fail as a size mismatch, even with the cells
                     // stream sized to match.
                     S.Layers = 0;
                     S.Cells.clear();
                 });
         },
         "cave\\l.3dg: MAP_ size mismatch"},
        {"SeventeenLayers",
         []
         {
             return WithSpec(
                 [](auto& S)
                 {
                     S.Layers = 17;
                     S.Cells.assign(17 * 6, 0);
                 });
         },
         "cave\\l.3dg: MAP_ size mismatch"},
        {"WideGrid",
         []
         {
             return WithSpec(
                 [](auto& S)
                 {
                     S.Layers = 1;
                     // 4097 columns fail even with a matching 4097 cells, so the width has a limit
                     // of its own.
                     S.Columns = 4097;
                     S.Rows = 1;
                     S.Cells.assign(4097, 0);
                 });
         },
         "cave\\l.3dg: MAP_ size mismatch"},
        {"ZeroRows",
         []
         {
             return WithSpec(
                 [](auto& S)
                 {
                     S.Rows = 0;
                     S.Cells.clear();
                 });
         },
         "cave\\l.3dg: MAP_ size mismatch"},
        {"CellsShort", [] { return WithSpec([](auto& S) { S.Cells.pop_back(); }); }, "cave\\l.3dg: MAP_ size mismatch"},
        {"HugeGridClaimed",
         []
         {
             return WithSpec(
                 [](auto& S)
                 {
                     // Claims 16 by 4096 by 4096 cells while only the 12 written cells follow; the
                     // expected result is the size error.
                     S.Layers = 16;
                     S.Columns = 4096;
                     S.Rows = 4096;
                 });
         },
         "cave\\l.3dg: MAP_ size mismatch"},
        {"MissingBlock", [] { return WithSpec([](auto& S) { S.Cells[5] = 3; }); },
         "cave\\l.3dg: MAP_ references a missing block"},
    };
    return Cases;
}

class TerrainGraphicsErrors : public testing::TestWithParam<FGraphicsCase>
{
};

TEST_P(TerrainGraphicsErrors, GivesItsText)
{
    EXPECT_EQ(ErrorOf(ReadGraphics(GetParam().Make())), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TerrainGraphicsErrors, testing::ValuesIn(GraphicsCases()),
                         [](const testing::TestParamInfo<FGraphicsCase>& Info)
                         { return std::string(Info.param.Name); });

TEST(ReadTerrainGraphics, LastBlockIsReferable)
{
    // A cell value of 2, equal to the number of blocks, is still accepted, while 3 is rejected as
    // a missing block.
    const auto Level = ReadGraphics(WithSpec([](auto& S) { S.Cells[5] = 2; }));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    EXPECT_EQ(Level->MapCells[5], 2u);
}

TEST(ReadTerrainGraphics, MissingFile)
{
    const FResourceArchive Archive = ArchiveWith("x", {});
    FLevel Level;
    // A missing graphics file reports "missing" alone, not the "missing or truncated" that the
    // placement reader gives.
    EXPECT_EQ(ReadTerrainGraphics(Archive, "cave\\l.3dg", Level).error(), "cave\\l.3dg missing");
}

TEST(TerrainKinds, FolderTableAndLayers)
{
    EXPECT_EQ(TerrainKindFromFolder("bridge"), ETerrainKind::Bridge);
    EXPECT_EQ(TerrainKindFromFolder("water"), ETerrainKind::Water);
    EXPECT_EQ(TerrainKindFromFolder("roof+"), ETerrainKind::RoofPlus);
    EXPECT_EQ(TerrainKindFromFolder("Water"), ETerrainKind::None) << "callers lower the name first";
    EXPECT_EQ(TerrainKindFromFolder(""), ETerrainKind::None);
    for (int Kind = 1; Kind <= 15; ++Kind)
    {
        const auto Value = static_cast<ETerrainKind>(Kind);
        // Every kind from 1 to 15 survives a round trip through the fixture's folder name.
        EXPECT_EQ(TerrainKindFromFolder(Fixture::TerrainFolderName(Value)), Value) << Kind;
    }
    // Kinds map to layers in groups: corner and horizontal wall go to the ground layer, half roof
    // to the roof layer, roof-plus to the bridge layer, and wall corner and right wall to the wall
    // layer.
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::Corner), TerrainLayerGround);
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::HorizontalWall), TerrainLayerGround);
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::HalfRoof), TerrainLayerRoof);
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::RoofPlus), TerrainLayerBridge);
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::WallCorner), TerrainLayerWall);
    EXPECT_EQ(TerrainLayerOf(ETerrainKind::GroundRightWall), TerrainLayerWall);
}
} // namespace
