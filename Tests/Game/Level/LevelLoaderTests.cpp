/*
 * Tests for LoadLevel, SpawnPlacedObject and RequireClassesChecked. Most tests start from the
 * default bundle of an FLevelBuilder, change it, and then check either the loaded FLevel or the
 * exact error text. Every load goes through one path: Builder.Open makes an archive, then
 * LoadLevel reads it with the builder's level path and an optional saved object text. A table of
 * broken bundles runs as a parameterised suite, one case per error message.
 */
#include "Game/Level/LevelFiles.h"
#include "Game/Level/LevelLoader.h"
#include "Support/BlockTextBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using Fixture::FLevelBuilder;
using Fixture::MakeBlock;

namespace
{
// A fresh archive is opened on each call, so builder changes made after an earlier load are seen.
std::expected<FLevel, std::string> Load(const FLevelBuilder& Builder,
                                        std::optional<std::string_view> Saved = std::nullopt)
{
    const FResourceArchive Archive = Builder.Open();
    return LoadLevel(Archive, Builder.LevelPath(), Saved);
}

// On failure this records a non-fatal failure and returns an empty FLevel so the test goes on. A
// later ASSERT on a size then stops it.
FLevel LoadOrFail(const FLevelBuilder& Builder, std::optional<std::string_view> Saved = std::nullopt)
{
    auto Level = Load(Builder, Saved);
    if (!Level)
    {
        ADD_FAILURE() << Level.error();
        return {};
    }
    return std::move(*Level);
}

// Returning "(loaded)" on success lets a test compare error texts with EXPECT_EQ and still print
// something readable when the load did not fail.
std::string LoadError(const FLevelBuilder& Builder, std::optional<std::string_view> Saved = std::nullopt)
{
    const auto Level = Load(Builder, Saved);
    if (Level)
    {
        return "(loaded)";
    }
    return Level.error();
}

// Names come in placement order, so the player from the default bundle comes first.
std::vector<std::string> ClassNames(const FLevel& Level)
{
    std::vector<std::string> Names;
    for (const FPlacedObject& Object : Level.PlacedObjects)
    {
        Names.push_back(Object.ClassName);
    }
    return Names;
}

TEST(LoadLevel, DefaultBundleLoadsIntoTheExpectedRecord)
{
    FLevelBuilder Builder;
    const FLevel Level = LoadOrFail(Builder);

    EXPECT_EQ(Level.Name, "Test level");
    EXPECT_EQ(Level.Id, "1.1");
    // The extents 448 (7*64) and 160 (5*32) give 8x6 cells, one more than each quotient. That
    // makes 48 cells, with CellAt(7, 5) as the last.
    EXPECT_EQ(Level.Width, 7u * 64);
    EXPECT_EQ(Level.Height, 5u * 32);
    EXPECT_EQ(Level.CellColumns(), 8u);
    EXPECT_EQ(Level.CellRows(), 6u);
    ASSERT_EQ(Level.Cells.size(), 48u);
    EXPECT_EQ(Level.CellAt(7, 5).Layers[TerrainLayerGround], static_cast<int16_t>(ETerrainKind::Ground));
    EXPECT_EQ(Level.BadCellCount, 0);
    EXPECT_EQ(Level.Objects.size(), 15u);
    EXPECT_EQ(Level.ObjectKinds.size(), 16u);
    EXPECT_EQ(Level.MapColumns, 8u);
    EXPECT_EQ(Level.MapRows, 6u);
    EXPECT_EQ(Level.MapLayers, 1u);
    EXPECT_EQ(Level.Blocks.size(), 3u);
    EXPECT_EQ(Level.BlockDepths, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(Level.TerrainGraphicsFile, "1.1.3dg");
    EXPECT_FALSE(Level.Difficulty.has_value());
    EXPECT_TRUE(Level.PatrolPaths.empty());

    ASSERT_EQ(Level.PlacedObjects.size(), 1u);
    const FPlacedObject& Player = Level.PlacedObjects[0];
    EXPECT_EQ(Player.ClassName, "talox");
    EXPECT_EQ(Player.X, 96.0f);
    EXPECT_EQ(Player.Y, 48.0f);
    EXPECT_EQ(Player.Index, 0);
    EXPECT_EQ(Player.SubType, "talox");
    EXPECT_TRUE(Player.bActor);
    EXPECT_EQ(Player.Behaviour, "Player");
    EXPECT_EQ(Player.BoundingBoxSize, 20);
    EXPECT_EQ(Player.GafPath, "common\\data\\talox.gaf");
    EXPECT_EQ(Player.Dir, 24);
    ASSERT_NE(Player.Class.FindChild("Energy"), nullptr);
    EXPECT_EQ(Player.Class.FindChild("Energy")->Get("Max"), "100");

    for (const char* Class : {"talox", "enemy", "tank", "turret", "cash", "key", "crate"})
    {
        EXPECT_NE(Level.FindClass(Class), nullptr) << Class;
        EXPECT_TRUE(Level.Prototypes.contains(std::string(Class))) << Class;
    }
    EXPECT_EQ(Level.Classes.size(), 7u);
    EXPECT_EQ(Level.ClassGafs.at(std::string("crate")), "cave\\data\\crate.gaf");
    EXPECT_FALSE(Level.ClassGafs.contains(std::string("enemy")));
    // Prototypes keep Index -1 and the origin; only placed or spawned copies get a real position.
    EXPECT_EQ(Level.Prototypes.at(std::string("tank")).Index, -1);
    EXPECT_EQ(Level.Prototypes.at(std::string("tank")).X, 0.0f);
    EXPECT_EQ(Level.Prototypes.at(std::string("tank")).Class.Get("Bounding-box-size"), "20");
    EXPECT_EQ(Level.Prototypes.at(std::string("tank")).Class.Get("Behaviour"), "patrol seeker");
}

TEST(LoadLevel, TerrainObjectsAndPathsFollowTheDescription)
{
    FLevelBuilder Builder;
    Builder.Grid(10, 8).Wall(3, 2).Water(4, 4).Terrain(5, 5, ETerrainKind::Bridge).PlayerStart(160, 80);
    // The direction "sw_1" is read as Dir 1. The tank keeps its class Reward of 10, while the cash
    // object's own Reward of 25 overrides its class value.
    Builder.Place("tank", 320, 96, {{"Dir", "sw_1"}});
    Builder.Place(Fixture::FObjectSpec{"Cash", "64, 64", {{"Reward", "25"}}, {"gold", "silver"}, {}});
    Builder.PatrolPath(7, {{320, 96}, {448, 96}, {448, 160}});
    Builder.PatrolPath(8, {});
    const FLevel Level = LoadOrFail(Builder);

    EXPECT_EQ(Level.CellColumns(), 10u);
    EXPECT_EQ(Level.CellRows(), 8u);
    const FTerrainCell& Wall = Level.CellAt(3, 2);
    EXPECT_EQ(Wall.Layers[TerrainLayerGround], static_cast<int16_t>(ETerrainKind::Ground));
    EXPECT_EQ(Wall.Layers[TerrainLayerWall], static_cast<int16_t>(ETerrainKind::Obstacle));
    EXPECT_EQ(Level.ObjectKinds[static_cast<size_t>(Wall.Layers[TerrainLayerWall])], ETerrainKind::Obstacle);
    EXPECT_EQ(Level.CellAt(4, 4).Layers[TerrainLayerGround], static_cast<int16_t>(ETerrainKind::Water));
    EXPECT_EQ(Level.CellAt(5, 5).Layers[TerrainLayerBridge], static_cast<int16_t>(ETerrainKind::Bridge));
    // MapCells is indexed as Row * Columns + Column. The wall at (3, 2) is 2 * 10 + 3 = 23 and
    // maps to 2; the water at (4, 4) is index 44 and maps to 3.
    EXPECT_EQ(Level.MapCells[2 * 10 + 3], 2u);
    EXPECT_EQ(Level.MapCells[4 * 10 + 4], 3u);

    EXPECT_EQ(ClassNames(Level), (std::vector<std::string>{"talox", "tank", "Cash"}));
    EXPECT_EQ(Level.PlacedObjects[0].X, 160.0f);
    const FPlacedObject& Tank = Level.PlacedObjects[1];
    EXPECT_EQ(Tank.Dir, 1);
    EXPECT_EQ(Tank.Index, 1);
    EXPECT_EQ(Tank.GafPath, "common\\data\\tank.gaf");
    EXPECT_EQ(Tank.Class.Get("Reward"), "10");
    const FPlacedObject& Cash = Level.PlacedObjects[2];
    EXPECT_EQ(Cash.HaveItems, (std::vector<std::string>{"gold", "silver"}));
    EXPECT_EQ(Cash.Class.Get("Reward"), "25");
    EXPECT_EQ(Cash.SubType, "item");
    EXPECT_FALSE(Cash.bActor);
    // The HAVE lines of an object go into HaveItems and are removed from its class properties.
    for (const FBlockProperty& Property : Cash.Class.Properties)
    {
        EXPECT_NE(Property.Key.rfind("HAVE", 0), 0u) << "bare HAVE lines leave the record: " << Property.Key;
    }

    ASSERT_EQ(Level.PatrolPaths.size(), 2u);
    EXPECT_EQ(Level.PatrolPaths[0].Id, 7);
    ASSERT_EQ(Level.PatrolPaths[0].Points.size(), 3u);
    EXPECT_EQ(Level.PatrolPaths[0].Points[2].X, 448);
    EXPECT_EQ(Level.PatrolPaths[0].Points[2].Y, 160);
    EXPECT_TRUE(Level.PatrolPaths[1].Points.empty());
}

TEST(LoadLevel, ClearedTerrainHoldsOnlyWhatTheTestPlaced)
{
    FLevelBuilder Builder;
    // FillTerrain covers columns 1 to 3 and rows 1 to 2, inclusive. ClearTerrain first leaves
    // every other cell empty.
    Builder.Grid(5, 4).ClearTerrain().FillTerrain(1, 1, 3, 2, ETerrainKind::Ground).Wall(2, 2);
    Builder.Terrain(0, 3, ETerrainKind::GroundRightWall).NoPlayerStart();
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_TRUE(Level.PlacedObjects.empty());
    for (uint32_t Column = 0; Column < 5; ++Column)
    {
        for (uint32_t Row = 0; Row < 4; ++Row)
        {
            const FTerrainCell& Cell = Level.CellAt(Column, Row);
            const bool bGround = Column >= 1 && Column <= 3 && Row >= 1 && Row <= 2;
            EXPECT_EQ(Cell.Layers[TerrainLayerGround], bGround ? 3 : 0) << Column << "," << Row;
            const int16_t Wall = (Column == 2 && Row == 2) ? 10 : (Column == 0 && Row == 3) ? 5 : 0;
            EXPECT_EQ(Cell.Layers[TerrainLayerWall], Wall) << Column << "," << Row;
            EXPECT_EQ(Cell.Layers[TerrainLayerRoof] | Cell.Layers[TerrainLayerBridge], 0);
            // Where a cell has a wall, its map value is 2 even over ground; ground alone gives 1
            // and an empty cell gives 0.
            EXPECT_EQ(Level.MapCells[Row * 5 + Column], Wall != 0 ? 2u : bGround ? 1u : 0u);
        }
    }
}

// With saved text, the level's name, difficulty and objects all come from that text. Its
// OBJECT-COUNT of 99 does not stop the load, even though there are three objects.
TEST(LoadLevel, SavedLevelTextReplacesTheObjectFile)
{
    FLevelBuilder Builder;
    Builder.Place("crate", 200, 100);
    FLevelBuilder Saved = Builder;
    Saved.Place("key", 10, 20).LevelProperty("DIFFICULTY-LEVEL", "2").LevelProperty("OBJECT-COUNT", "99");
    Saved.LevelProperty("LEVEL-NAME", "Saved name");
    const std::string SavedText = Saved.LevelObjectText();

    const FLevel Level = LoadOrFail(Builder, SavedText);
    EXPECT_EQ(Level.Name, "Saved name");
    EXPECT_EQ(Level.Difficulty, 2);
    EXPECT_EQ(ClassNames(Level), (std::vector<std::string>{"talox", "crate", "key"}));

    // The same text as the level's own object file fails its count.
    Builder.SetFile(Builder.FilePath(".3do"), SavedText);
    // The same text read as the .3do file is checked: its count of 99 against talox, crate and key
    // gives the mismatch.
    EXPECT_EQ(LoadError(Builder), "cave\\1.1.3do: OBJECT-COUNT does not match 3 objects");

    // A saved text without a number for its difficulty leaves it empty; a
    // level loaded from its object file has none either.
    Saved.LevelProperty("DIFFICULTY-LEVEL", "hard");
    EXPECT_FALSE(LoadOrFail(FLevelBuilder(), Saved.LevelObjectText()).Difficulty.has_value());
    // Once the .3do entry is removed, the load succeeds only because the saved text stands in for
    // it.
    Saved.RemoveFile(Saved.FilePath(".3do"));
    EXPECT_TRUE(Load(Saved, Saved.LevelObjectText()).has_value()) << "the .3do entry is not read";
}

TEST(LoadLevel, SavedTextParseErrorsNameTheObjectFile)
{
    // Parse errors in saved text are reported under the level's .3do path.
    EXPECT_EQ(LoadError(FLevelBuilder(), "1.3\nA [\n"), "cave\\1.1.3do: unterminated block");
}

TEST(LoadLevel, GraphicsFileNamedByTheLevelText)
{
    FLevelBuilder Builder;
    Builder.SetFile("cave\\shared.3dg", Fixture::WriteTerrainGraphics(Builder.GraphicsSpec()));
    Builder.RemoveFile(Builder.FilePath(".3dg"));
    // The name in 3DG-FILENAME is looked up in the level's zone folder without regard to letter
    // case. TerrainGraphicsFile keeps the name as written.
    Builder.LevelProperty("3DG-FILENAME", "Shared.3dg");
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_EQ(Level.TerrainGraphicsFile, "Shared.3dg");

    Builder.LevelProperty("3DG-FILENAME", "other.3dg");
    // An unknown graphics name is reported with the zone folder prepended.
    EXPECT_EQ(LoadError(Builder), "cave\\other.3dg missing");
}

TEST(LoadLevel, ClassLibrariesComeFromCommonAndTheZoneOnly)
{
    FLevelBuilder Builder;
    // Neither a library of another zone nor one in a sub-folder is read: both
    // would be duplicates.
    const std::string Duplicate = Fixture::WriteBlockText(
        MakeBlock("", "", {{"1.3", ""}}, {Fixture::MakeObjectClass("talox", "", {{"Sub-type", "x"}})}));
    Builder.SetFile("forest\\forest.3dc", Duplicate);
    Builder.SetFile("common\\sub\\more.3dc", Duplicate);
    Builder.SetFile("common\\notes.txt", Duplicate);
    EXPECT_TRUE(Load(Builder).has_value());

    // A .3dc directly in the zone folder is read even when its path differs in letter case, so its
    // copy of talox clashes.
    Builder.SetFile("CAVE\\Extra.3DC", Duplicate);
    EXPECT_EQ(LoadError(Builder).find("duplicate class 'talox'") != std::string::npos, true) << LoadError(Builder);
}

// A default-property block applies only to the classes after it in the same library that have no
// parent. Classes before it, derived classes and classes in other libraries stay without its
// values.
TEST(LoadLevel, DefaultsReachOnlyLaterClassesOfTheirLibrary)
{
    FLevelBuilder Builder;
    const auto Library = [](std::vector<FBlock> Children)
    {
        FBlock Root = Fixture::MakeRootBlock();
        Root.Children = std::move(Children);
        return Fixture::WriteBlockText(Root);
    };
    FBlock Defaults = MakeBlock("default-property", "", {{"Altitude", "7"}});
    Builder.SetFile("common\\defaults.3dc",
                    Library({Fixture::MakeObjectClass("before", ""), Defaults, Fixture::MakeObjectClass("after", ""),
                             Fixture::MakeObjectClass("derived", "before")}));
    Builder.SetFile("common\\second.3dc", Library({Fixture::MakeObjectClass("second", "")}));
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_EQ(Level.FindClass("before")->Get("Altitude"), "");
    EXPECT_EQ(Level.FindClass("after")->Get("Altitude"), "7");
    // The prototype reads the inherited default as the number 7.
    EXPECT_EQ(Level.Prototypes.at(std::string("after")).Altitude, 7.0f);
    EXPECT_EQ(Level.FindClass("derived")->Get("Altitude"), "") << "a class with a parent starts from the parent";
    EXPECT_EQ(Level.FindClass("second")->Get("Altitude"), "");
}

TEST(LoadLevel, PositionMayComeFromTheClass)
{
    FLevelBuilder Builder;
    // An object placed with an empty position takes the Position property of its class, here 12,
    // 34.
    Builder.SetClassProperty("key", "Position", "12, 34");
    Builder.Place(Fixture::FObjectSpec{"key", "", {}, {}, {}});
    const FLevel Level = LoadOrFail(Builder);
    ASSERT_EQ(Level.PlacedObjects.size(), 2u);
    EXPECT_EQ(Level.PlacedObjects[1].X, 12.0f);
    EXPECT_EQ(Level.PlacedObjects[1].Y, 34.0f);
}

// Class lookups ignore letter case. Prototypes are keyed by the lower-case name but keep the class
// name as declared, while a placed object keeps the name as written in the level.
TEST(LoadLevel, ClassesAreFoundInAnyLetterCase)
{
    FLevelBuilder Builder;
    Builder.AddClass({"Big-Tank", "TANK", {{"Energy-Max", "80"}}, {}, {}});
    Builder.Place("BIG-tank", 1, 2);
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_EQ(Level.PlacedObjects[1].ClassName, "BIG-tank");
    EXPECT_EQ(Level.Prototypes.at(std::string("big-tank")).ClassName, "Big-Tank");
    const FBlock* Class = Level.FindClass("bIG-TaNk");
    ASSERT_NE(Class, nullptr);
    EXPECT_EQ(Class->Get("Energy-Max"), "80");
    // Sub-type comes from the parent class "TANK", found as "tank".
    EXPECT_EQ(Class->Get("Sub-type"), "tank");
    EXPECT_EQ(Level.FindClass("no-such-class"), nullptr);
}

// A class whose GAF is missing still loads. It gets no prototype and no ClassGafs entry, and the
// level load succeeds.
TEST(LoadLevel, ObjectsThatCannotBeBuiltHaveNoPrototype)
{
    FLevelBuilder Builder;
    Builder.AddClass({"ghost", "", {{"GAF-name", "ghost.gaf"}}, {}, {}});
    Builder.RemoveFile("common\\data\\ghost.gaf");
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_NE(Level.FindClass("ghost"), nullptr);
    EXPECT_FALSE(Level.Prototypes.contains(std::string("ghost")));
    EXPECT_FALSE(Level.ClassGafs.contains(std::string("ghost")));
}

TEST(SpawnPlacedObject, AppendsAPrototypeCopy)
{
    FLevel Level = LoadOrFail(FLevelBuilder());
    // The lookup ignores case, and the copy is appended at the end; its index, 1, is returned.
    // ClassName comes from the prototype ("tank"), not from the name asked for.
    const auto Index = SpawnPlacedObject(Level, "TANK", 10.5f, -3.0f);
    ASSERT_EQ(Index, 1u);
    const FPlacedObject& Tank = Level.PlacedObjects[1];
    EXPECT_EQ(Tank.X, 10.5f);
    EXPECT_EQ(Tank.Y, -3.0f);
    EXPECT_EQ(Tank.Index, -1);
    EXPECT_EQ(Tank.ClassName, "tank");
    EXPECT_TRUE(Tank.HaveItems.empty());
    EXPECT_EQ(Level.Prototypes.at(std::string("tank")).X, 0.0f) << "the prototype stays at the origin";

    // An unknown class returns no value and leaves the placed list unchanged.
    EXPECT_FALSE(SpawnPlacedObject(Level, "unknown", 0, 0).has_value());
    EXPECT_EQ(Level.PlacedObjects.size(), 2u);
}

TEST(SpawnPlacedObject, ClassWithoutPrototypeSpawnsNothing)
{
    FLevelBuilder Builder;
    // A GAF-index of -1 keeps the class but gives it no prototype, so nothing can be spawned from
    // it.
    Builder.AddClass({"broken", "", {{"GAF-index", "-1"}}, {}, {}});
    FLevel Level = LoadOrFail(Builder);
    EXPECT_NE(Level.FindClass("broken"), nullptr);
    EXPECT_FALSE(SpawnPlacedObject(Level, "broken", 0, 0).has_value());
    EXPECT_EQ(Level.PlacedObjects.size(), 1u);
}

TEST(RequireClassesChecked, AFailedCheckRefusesEveryLoad)
{
    EXPECT_TRUE(RequireClassesChecked(true).has_value());
#ifdef NDEBUG
    const auto Refused = RequireClassesChecked(false);
    ASSERT_FALSE(Refused.has_value());
    EXPECT_EQ(Refused.error(), "class resolution self-check failed");
#else
    EXPECT_DEATH((void)RequireClassesChecked(false), "bClassesChecked");
#endif
}

// One broken bundle per error text the loader can give.
struct FErrorCase
{
    // Name is also the generated test name, so each one must be unique and valid as a gtest
    // identifier.
    const char* Name;
    // Break changes a default builder in place to produce one error.
    std::function<void(FLevelBuilder&)> Break;
    // The value "(either library)" is a marker that BrokenBundleGivesItsText treats specially, not
    // an error text.
    std::string Expected;
};

// Builds a library text whose root holds the given blocks.
std::string LibraryText(std::initializer_list<FBlock> Children)
{
    FBlock Root = Fixture::MakeRootBlock();
    Root.Children = Children;
    return Fixture::WriteBlockText(Root);
}

// Builds a patrol file with one path block. The keyword can be changed to test how it is matched.
std::string PathText(std::initializer_list<FBlockProperty> Properties, std::string_view Keyword = "CREATE-PATH")
{
    FBlock Root = Fixture::MakeRootBlock();
    FBlock Path = MakeBlock(Keyword, "", Properties);
    Root.Children.push_back(Path);
    return Fixture::WriteBlockText(Root);
}

const std::vector<FErrorCase>& ErrorCases()
{
    // The vector is static so the reference handed to ValuesIn stays valid for the whole run.
    static const std::vector<FErrorCase> Cases{
        {"ObjectListMissing", [](FLevelBuilder& B) { B.RemoveFile(B.FilePath(".3dx")); }, "cave\\1.1.3dx missing"},
        {"PlacementTruncated",
         [](FLevelBuilder& B) {
             // Three bytes are too short for a placement file, and the loader reports that as
             // truncated.
             B.SetFile(B.FilePath(".3di"), std::vector<uint8_t>{1, 2, 3});
         },
         "cave\\1.1.3di missing or truncated"},
        {"ObjectFileMissing", [](FLevelBuilder& B) { B.RemoveFile(B.FilePath(".3do")); }, "cave\\1.1.3do missing"},
        {"ObjectFileUnparsable", [](FLevelBuilder& B) { B.SetFile(B.FilePath(".3do"), "1.3\n]\n"); },
         "cave\\1.1.3do: unbalanced ']'"},
        {"LibraryUnparsable", [](FLevelBuilder& B) { B.SetFile("common\\broken.3dc", "1.2\n"); },
         "common\\broken.3dc: unknown block file format"},
        {"UnnamedClass",
         [](FLevelBuilder& B) {
             B.SetFile("common\\unnamed.3dc", LibraryText({MakeBlock("Object-Class", "", {{"Sub-type", "x"}})}));
         },
         "common\\unnamed.3dc: unnamed class"},
        {"DuplicateClassInOneLibrary",
         [](FLevelBuilder& B)
         {
             B.SetFile("common\\twice.3dc",
                       LibraryText({Fixture::MakeObjectClass("Tree", ""), Fixture::MakeObjectClass("TREE", "")}));
         },
         "common\\twice.3dc: duplicate class 'tree'"},
        {"DuplicateClassAcrossLibraries",
         [](FLevelBuilder& B) { B.SetFile("cave\\more.3dc", LibraryText({Fixture::MakeObjectClass("Talox", "")})); },
         "(either library)"},
        {"MissingParent",
         [](FLevelBuilder& B) {
             B.AddClass({"orphan", "Nobody", {}, {}, {}});
         },
         "class 'orphan': missing class 'nobody'"},
        {"InheritanceCycle",
         [](FLevelBuilder& B) {
             B.AddClass({"loop", "LOOP", {}, {}, {}});
         },
         "class 'loop': class inheritance cycle at 'loop'"},
        {"UnknownClass", [](FLevelBuilder& B) { B.Place("Dragon", 1, 1); }, "cave\\1.1.3do: unknown class 'Dragon'"},
        {"InvalidPosition",
         [](FLevelBuilder& B) {
             B.Place(Fixture::FObjectSpec{"Key", "", {}, {}, {}});
         },
         "cave\\1.1.3do: invalid position for 'Key'"},
        {"PositionOutOfRange",
         [](FLevelBuilder& B) {
             // 2147483648 is one more than the largest int32_t, so the position is rejected rather
             // than wrapped.
             B.Place(Fixture::FObjectSpec{"key", "2147483648, 0", {}, {}, {}});
         },
         "cave\\1.1.3do: invalid position for 'key'"},
        {"InvalidRenderingProperties",
         [](FLevelBuilder& B) {
             B.Place("cash", 1, 1, {{"GAF-index", "2147483624"}});
         },
         "cave\\1.1.3do: invalid rendering properties for 'cash'"},
        {"BuildErrorBeatsPosition",
         [](FLevelBuilder& B) {
             // The position is also missing here, but the rendering error is the one reported.
             B.Place(Fixture::FObjectSpec{"cash", "", {{"Dir", "north"}}, {}, {}});
         },
         "cave\\1.1.3do: invalid rendering properties for 'cash'"},
        {"MissingObjectGaf",
         [](FLevelBuilder& B) {
             B.Place("cash", 1, 1, {{"GAF-name", "gold.gaf"}});
         },
         "cave\\1.1.3do: class 'cash': missing object GAF 'gold.gaf' in cave or common"},
        {"MissingShadowGaf",
         [](FLevelBuilder& B) {
             // A missing shadow GAF gives the same message as a missing object GAF.
             B.Place("cash", 1, 1, {{"Shadow-GAF", "Shade.gaf"}});
         },
         "cave\\1.1.3do: class 'cash': missing object GAF 'Shade.gaf' in cave or common"},
        {"ObjectCountMissing", [](FLevelBuilder& B) { B.LevelProperty("OBJECT-COUNT", ""); },
         "cave\\1.1.3do: OBJECT-COUNT does not match 1 objects"},
        {"ObjectCountMalformed", [](FLevelBuilder& B) { B.LevelProperty("OBJECT-COUNT", "1.0"); },
         "cave\\1.1.3do: OBJECT-COUNT does not match 1 objects"},
        {"ObjectCountDifferent", [](FLevelBuilder& B) { B.LevelProperty("OBJECT-COUNT", "2"); },
         "cave\\1.1.3do: OBJECT-COUNT does not match 1 objects"},
        {"PatrolFileMissing", [](FLevelBuilder& B) { B.RemoveFile(B.FilePath(".3dp")); },
         "cave\\1.1.3dp: cave\\1.1.3dp missing"},
        {"PatrolFileUnparsable", [](FLevelBuilder& B) { B.SetFile(B.FilePath(".3dp"), "1.3\nP [ x\n"); },
         "cave\\1.1.3dp: unsupported line 'P [ x'"},
        {"PointWithThreeValues",
         [](FLevelBuilder& B) {
             B.SetFile(B.FilePath(".3dp"), PathText({{"Id", "4"}, {"Count", "1"}, {"Point", "10,20,30"}}));
         },
         "cave\\1.1.3dp: invalid point '10,20,30' in path 4"},
        {"PointWithOneValue",
         [](FLevelBuilder& B) {
             // A path without an Id is reported as path 0.
             B.SetFile(B.FilePath(".3dp"), PathText({{"Count", "1"}, {"Point", "10"}}));
         },
         "cave\\1.1.3dp: invalid point '10' in path 0"},
        {"PointNotAnInt",
         [](FLevelBuilder& B) {
             // An Id that is not a number, "x", also gives path 0.
             B.SetFile(B.FilePath(".3dp"), PathText({{"Id", "x"}, {"Count", "1"}, {"Point", "1.5, 2"}}));
         },
         "cave\\1.1.3dp: invalid point '1.5, 2' in path 0"},
        {"CountDifferent",
         [](FLevelBuilder& B) {
             B.SetFile(B.FilePath(".3dp"), PathText({{"Id", "3"}, {"Count", "2"}, {"Point", "10, 20"}}));
         },
         "cave\\1.1.3dp: path 3 Count does not match its points"},
        {"CountMissing",
         [](FLevelBuilder& B) {
             // A path with no Count fails even though it has no points.
             B.SetFile(B.FilePath(".3dp"), PathText({{"Id", "5"}}));
         },
         "cave\\1.1.3dp: path 5 Count does not match its points"},
        {"GraphicsMissing", [](FLevelBuilder& B) { B.RemoveFile(B.FilePath(".3dg")); }, "cave\\1.1.3dg missing"},
        {"GraphicsGridDiffers",
         [](FLevelBuilder& B)
         {
             Fixture::FTerrainGraphicsSpec Spec = B.GraphicsSpec();
             // The default graphics grid is 8x6, so one more column gives 9x6 against the 8x6 from
             // the extents.
             Spec.Columns += 1;
             Spec.Cells.assign(static_cast<size_t>(Spec.Columns) * Spec.Rows, 1);
             B.SetFile(B.FilePath(".3dg"), Fixture::WriteTerrainGraphics(Spec));
         },
         "cave\\1.1.3dg: MAP_ grid 9x6 does not match .3DI extents"},
        {"GraphicsRowsDiffer",
         [](FLevelBuilder& B)
         {
             // Spec is copied before the extents grow by one row of 32 pixels. The graphics file
             // therefore stays 8x6 while the extents now need another row.
             Fixture::FTerrainGraphicsSpec Spec = B.GraphicsSpec();
             B.Extent(B.Width(), static_cast<uint16_t>(B.Height() + 32));
             B.SetFile(B.FilePath(".3dg"), Fixture::WriteTerrainGraphics(Spec));
         },
         "cave\\1.1.3dg: MAP_ grid 8x6 does not match .3DI extents"},
    };
    return Cases;
}

// Lets gtest print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const FErrorCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class LoadLevelErrors : public testing::TestWithParam<FErrorCase>
{
};

TEST_P(LoadLevelErrors, BrokenBundleGivesItsText)
{
    FLevelBuilder Builder;
    GetParam().Break(Builder);
    const std::string Error = LoadError(Builder);
    // Which of the two libraries is visited second depends on archive order, so either file name
    // is accepted.
    if (GetParam().Expected == "(either library)")
    {
        EXPECT_TRUE(Error == "cave\\more.3dc: duplicate class 'talox'" ||
                    Error == "common\\objects.3dc: duplicate class 'talox'")
            << Error;
        return;
    }
    EXPECT_EQ(Error, GetParam().Expected);
}

// Each instance is named after its Name field.
INSTANTIATE_TEST_SUITE_P(Table, LoadLevelErrors, testing::ValuesIn(ErrorCases()),
                         [](const testing::TestParamInfo<FErrorCase>& Info) { return std::string(Info.param.Name); });

// A level path with no folder before the level id has no zone, so the load is refused before any
// file is read.
TEST(LoadLevel, PathWithoutZoneIsRefused)
{
    const FResourceArchive Archive = FLevelBuilder().Open();
    const auto Level = LoadLevel(Archive, "1.1");
    ASSERT_FALSE(Level.has_value());
    EXPECT_EQ(Level.error(), "level path '1.1' has no zone");
}

// Inheritance is resolved for every class, not only the classes placed in the level.
TEST(LoadLevel, ClassErrorsFailEvenWhenNoObjectUsesTheClass)
{
    FLevelBuilder Builder;
    Builder.AddClass({"unused", "missing-parent", {}, {}, {}});
    EXPECT_EQ(LoadError(Builder), "class 'unused': missing class 'missing-parent'");
}

TEST(LoadLevel, DuplicateErrorNamesTheLibraryVisitedSecond)
{
    FLevelBuilder Builder;
    Builder.AddClass({"Tree", "", {}, {}, "common\\a.3dc"});
    Builder.SetFile("common\\b.3dc", LibraryText({Fixture::MakeObjectClass("tree", "")}));
    const FResourceArchive Archive = Builder.Open();
    const auto Names = Archive.ListNames();
    const auto PositionOf = [&](std::string_view Name) { return std::ranges::find(Names, Name) - Names.begin(); };
    // The expected library is worked out from ListNames order, the order the loader visits
    // libraries in.
    const std::string Second =
        PositionOf("common\\a.3dc") < PositionOf("common\\b.3dc") ? "common\\b.3dc" : "common\\a.3dc";
    const auto Level = LoadLevel(Archive, Builder.LevelPath());
    ASSERT_FALSE(Level.has_value());
    EXPECT_EQ(Level.error(), Second + ": duplicate class 'tree'");
}

TEST(LoadLevel, PatrolPathEdges)
{
    FLevelBuilder Builder;
    FBlock Root = Fixture::MakeRootBlock();
    // This lower-case "create-path" block is skipped, because the keyword must match "CREATE-PATH"
    // exactly.
    Root.Children.push_back(MakeBlock("create-path", "", {{"Id", "1"}, {"Count", "1"}, {"Point", "1, 2"}}));
    Root.Children.push_back(MakeBlock(
        "CREATE-PATH", "", {{"Id", "2"}, {"Count", "2"}, {"Point", " 10 , 20 "}, {"point", "bad"}, {"Point", "-5,6"}}));
    Builder.SetFile(Builder.FilePath(".3dp"), Fixture::WriteBlockText(Root));
    const FLevel Level = LoadOrFail(Builder);
    ASSERT_EQ(Level.PatrolPaths.size(), 1u) << "the keyword is matched in its letter case";
    EXPECT_EQ(Level.PatrolPaths[0].Id, 2);
    ASSERT_EQ(Level.PatrolPaths[0].Points.size(), 2u) << "only keys written 'Point' are points";
    EXPECT_EQ(Level.PatrolPaths[0].Points[0].X, 10);
    EXPECT_EQ(Level.PatrolPaths[0].Points[1].X, -5);
    EXPECT_EQ(Level.PatrolPaths[0].Points[1].Y, 6);
}

TEST(LoadLevel, OutOfRangeTerrainRecordsAreCounted)
{
    FLevelBuilder Builder;
    // The records with -1 and 16 fall outside the accepted range and are counted, while 0 is kept.
    // The count is 2, and the level still loads.
    Builder.PlacementRecord(1, 1, -1).PlacementRecord(1, 1, 16).PlacementRecord(1, 1, 0);
    const FLevel Level = LoadOrFail(Builder);
    EXPECT_EQ(Level.BadCellCount, 2);
}
} // namespace
