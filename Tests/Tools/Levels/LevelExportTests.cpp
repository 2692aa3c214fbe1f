/*
 * Tests level export. A small level is built with FLevelBuilder, packed into an archive and run
 * through ExportArchive into a temporary tree. The checks cover the files each archive entry lists
 * (tileset PNG, Tiled map, Terrain.json) and the JSON in the map and terrain files. They also
 * cover the folder a second level gets when its name would meet the first, the shared error when
 * the patrol path file is gone, relative links to GAF JSON, and the forgiving position parser.
 * Checks with identify, jq and tmxrasterizer run only when those programs are installed.
 */
#include "Tools/Extract/ExportArchive.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/JsonValue.h"
#include "Tools/Levels/LevelExport.h"
#include "Tools/Levels/TiledMap.h"
#include "Tools/ToolFiles.h"

#include "Extract/ToolClients.h"
#include "Support/LevelBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Returns nullopt when the file cannot be read; otherwise the result of ParseJson.
std::optional<FJsonValue> ReadJson(const std::filesystem::path& Path)
{
    const auto Bytes = ReadWholeFile(Path);
    if (!Bytes)
    {
        return std::nullopt;
    }
    return ParseJson(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
}

// The archive of the given files extracted into a fresh tree.
struct FExtractedLevels
{
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    FExtractedArchive Result;

    explicit FExtractedLevels(const std::vector<FArchiveFile>& Files)
    {
        Fixture::FArchiveBuilder Archive;
        // try_emplace keeps the first data for a repeated name, and the map sorts the names. The
        // archive therefore gets each name once and in order, which matters when two builders'
        // file lists are merged.
        std::map<std::string, std::vector<uint8_t>> Unique;
        for (const FArchiveFile& File : Files)
        {
            Unique.try_emplace(File.Name, File.Data);
        }
        for (auto& [Name, Data] : Unique)
        {
            Archive.Add(Name, Data);
        }
        const auto Path = Archive.Write(Folder / "qz-data.rsc");
        // Root must be set before ExportArchive runs; the tree goes under the temporary folder.
        Context.Root = Folder / "Tree";
        Result = ExportArchive(Context, Path, "");
    }

    // Searches by the exact archive name, with its backslash; returns nullptr when no entry has
    // it.
    const FExtractedEntry* Entry(std::string_view Name) const
    {
        for (const FExtractedEntry& Each : Result.Entries)
        {
            if (Each.Name == Name)
            {
                return &Each;
            }
        }
        return nullptr;
    }

    std::filesystem::path operator/(std::string_view Relative) const { return Folder / "Tree" / Relative; }
};

// Returns the first layer whose name matches. Otherwise it returns the map's lookup of a member
// named "missing" rather than throwing.
const FJsonValue& Layer(const FJsonValue& Map, std::string_view Name)
{
    for (const FJsonValue& Each : FindJsonMember(Map, "layers").Items)
    {
        if (FindJsonMember(Each, "name").String == Name)
        {
            return Each;
        }
    }
    return FindJsonMember(Map, "missing");
}

std::string PropertyValue(const FJsonValue& Object, std::string_view Name)
{
    for (const FJsonValue& Each : FindJsonMember(Object, "properties").Items)
    {
        if (FindJsonMember(Each, "name").String == Name)
        {
            const FJsonValue& Value = FindJsonMember(Each, "value");
            return Value.Kind == EJsonKind::Number ? std::to_string(static_cast<int64_t>(Value.Number)) : Value.String;
        }
    }
    return "<none>";
}

// A 6x5 grid with a wall, water and a player start. It places a tank at "100.5, 20" facing "sw",
// cash at "300,60", and patrol path 1 through three points, so the Objects layer gets three
// objects.
Fixture::FLevelBuilder SampleLevel(std::string Name = "t1c1")
{
    Fixture::FLevelBuilder Builder("cave", std::move(Name));
    Builder.Grid(6, 5).Wall(3, 2).Water(4, 4).PlayerStart(96, 48);
    Builder.Place(Fixture::FObjectSpec{"tank", "100.5, 20", {{"Dir", "sw"}}, {}, {}});
    Builder.Place(Fixture::FObjectSpec{"cash", "300,60", {}, {}, {}});
    Builder.PatrolPath(1, {{320, 96}, {448, 96}, {448, 128}});
    return Builder;
}
} // namespace

TEST(ExportLevel, WritesATiledMapThatTiledRenders)
{
    const Fixture::FLevelBuilder Builder = SampleLevel();
    const FExtractedLevels Out(Builder.Files());
    const FExtractedEntry* Entry = Out.Entry("cave\\t1c1.3dx");
    ASSERT_TRUE(Entry);
    ASSERT_EQ(Entry->Error, "");
    // The tileset, the map and the terrain file, in that order.
    ASSERT_EQ(Entry->Files.size(), 3u);
    EXPECT_EQ(Entry->Files[0].Path, "Cave/Levels/T1C1/Tileset.png");
    EXPECT_EQ(Entry->Files[1].Path, "Cave/Levels/T1C1/T1C1.tmj");
    EXPECT_EQ(Entry->Files[2].Path, "Cave/Levels/T1C1/Terrain.json");
    // Every file of the level lists the same three files.
    EXPECT_EQ(Out.Entry("cave\\t1c1.3do")->Files.size(), 3u);

    const auto Map = ReadJson(Out / "Cave/Levels/T1C1/T1C1.tmj");
    ASSERT_TRUE(Map);
    EXPECT_EQ(FindJsonMember(*Map, "version").String, "1.10");
    const uint32_t Columns = static_cast<uint32_t>(FindJsonMember(*Map, "width").Number);
    const uint32_t Rows = static_cast<uint32_t>(FindJsonMember(*Map, "height").Number);
    EXPECT_EQ(Columns, Builder.GraphicsSpec().Columns);
    EXPECT_EQ(PropertyValue(*Map, "Format"), "1.3");
    EXPECT_EQ(PropertyValue(*Map, "WorldExtentX"), std::to_string(Builder.Width()));
    const FJsonValue& Tileset = GetJsonItem(FindJsonMember(*Map, "tilesets"), 0);
    EXPECT_EQ(FindJsonMember(Tileset, "name").String, "T1C1");
    // One tile per graphics block of the builder.
    EXPECT_EQ(FindJsonMember(Tileset, "tilecount").Number, Builder.GraphicsSpec().Blocks.size());

    const FJsonValue& Objects = FindJsonMember(Layer(*Map, "Objects"), "objects");
    ASSERT_EQ(Objects.Items.size(), 3u);
    EXPECT_EQ(PropertyValue(GetJsonItem(Objects, 0), "Spawn"), "Player");
    EXPECT_EQ(FindJsonMember(GetJsonItem(Objects, 1), "type").String, "tank");
    EXPECT_EQ(FindJsonMember(GetJsonItem(Objects, 1), "x").Number, 100.5);
    EXPECT_EQ(PropertyValue(GetJsonItem(Objects, 1), "Dir"), "sw");
    EXPECT_EQ(PropertyValue(GetJsonItem(Objects, 1), "Spawn"), "<none>");
    EXPECT_EQ(FindJsonMember(GetJsonItem(Objects, 2), "y").Number, 60);
    const FJsonValue& Path = GetJsonItem(FindJsonMember(Layer(*Map, "PatrolPaths"), "objects"), 0);
    EXPECT_EQ(FindJsonMember(Path, "name").String, "Path1");
    // Polyline points are relative to the path's first point, so the third point (448, 128) has y
    // 128 - 96 = 32.
    EXPECT_EQ(FindJsonMember(GetJsonItem(FindJsonMember(Path, "polyline"), 2), "y").Number, 32);
    EXPECT_FALSE(FindJsonMember(Layer(*Map, "Collision"), "objects").Items.empty());
    // Object ids run on over the groups.
    EXPECT_EQ(FindJsonMember(GetJsonItem(Objects, 0), "id").Number, 1);
    // The three placed objects take ids 1 to 3, so the first patrol path gets 4.
    EXPECT_EQ(FindJsonMember(Path, "id").Number, 4);

    const auto Terrain = ReadJson(Out / "Cave/Levels/T1C1/Terrain.json");
    ASSERT_TRUE(Terrain);
    const FJsonValue& Slots = FindJsonMember(*Terrain, "Slots");
    ASSERT_EQ(Slots.Items.size(), 4u);
    // Four slots, each with one item per cell.
    EXPECT_EQ(GetJsonItem(Slots, 0).Items.size(), size_t{Columns} * Rows);
    // Links to the GAFs lead to their exported JSON in the same tree.
    const FJsonValue& Gafs = FindJsonMember(*Terrain, "Gafs");
    ASSERT_FALSE(Gafs.Items.empty());
    for (const FJsonValue& Gaf : Gafs.Items)
    {
        const std::string Link = FindJsonMember(Gaf, "Json").String;
        EXPECT_TRUE(std::filesystem::exists(Out / "Cave/Levels/T1C1" / Link)) << Link;
    }

    if (ToolClients::Have("identify"))
    {
        EXPECT_TRUE(ToolClients::PngSize(Out / "Cave/Levels/T1C1/Tileset.png"));
    }
    if (ToolClients::Have("jq"))
    {
        EXPECT_TRUE(ToolClients::JqAccepts(Out / "Cave/Levels/T1C1/T1C1.tmj"));
    }
    if (!ToolClients::Have("tmxrasterizer") || !ToolClients::Have("identify"))
    {
        GTEST_SKIP() << "Tiled or ImageMagick is not installed";
    }
    const auto Rendered = Out.Folder / "rendered.png";
    ASSERT_TRUE(ToolClients::RenderTiledMap(Out / "Cave/Levels/T1C1/T1C1.tmj", Rendered));
    // The rendered image size must follow the map's own width and height.
    EXPECT_EQ(ToolClients::PngSize(Rendered), std::to_string(Columns * 64) + "x" + std::to_string(Rows * 32));
}

// Both names would lead to the folder T1C1. The second level gets T1C12 instead, and its tileset
// takes the same name, so no file of one level overwrites the other's.
TEST(ExportLevel, LevelsWhoseCodesMeetKeepTheirOwnFolders)
{
    std::vector<FArchiveFile> Files = SampleLevel("t1c1").Files();
    for (FArchiveFile& File : SampleLevel("t1c1-b").Files())
    {
        Files.push_back(std::move(File));
    }
    const FExtractedLevels Out(Files);
    const FExtractedEntry* First = Out.Entry("cave\\t1c1.3dx");
    const FExtractedEntry* Second = Out.Entry("cave\\t1c1-b.3dx");
    ASSERT_TRUE(First && Second);
    ASSERT_EQ(First->Files.size(), 3u) << First->Error;
    ASSERT_EQ(Second->Files.size(), 3u) << Second->Error;
    EXPECT_EQ(First->Files[1].Path, "Cave/Levels/T1C1/T1C1.tmj");
    EXPECT_EQ(Second->Files[1].Path, "Cave/Levels/T1C12/T1C12.tmj");
    for (size_t Index = 0; Index < 3; ++Index)
    {
        EXPECT_NE(First->Files[Index].Path, Second->Files[Index].Path);
    }
    const auto Map = ReadJson(Out / Second->Files[1].Path);
    ASSERT_TRUE(Map);
    EXPECT_EQ(FindJsonMember(GetJsonItem(FindJsonMember(*Map, "tilesets"), 0), "name").String, "T1C12");
}

// Removing the .3dp file makes loading fail. All four entries must then carry the same error,
// which names .3dp, and list no files.
TEST(ExportLevel, ALevelWithoutPatrolPathsFailsAllItsEntries)
{
    Fixture::FLevelBuilder Builder = SampleLevel();
    Builder.RemoveFile(Builder.FilePath(".3dp"));
    const FExtractedLevels Out(Builder.Files());
    for (const char* Name : {"cave\\t1c1.3dx", "cave\\t1c1.3di", "cave\\t1c1.3do", "cave\\t1c1.3dg"})
    {
        const FExtractedEntry* Entry = Out.Entry(Name);
        ASSERT_TRUE(Entry) << Name;
        // The loader itself already needs the patrol paths.
        EXPECT_NE(Entry->Error.find(".3dp"), std::string::npos) << Name;
        EXPECT_EQ(Entry->Error, Out.Entry("cave\\t1c1.3dx")->Error);
        EXPECT_TRUE(Entry->Files.empty());
    }
}

// A GafFolders entry, keyed by the lowercase name with backslashes, overrides the folder even when
// the query uses mixed case and slashes. Without an entry, the folder is derived from the path
// with "data" dropped. Both links climb two levels from Cave/Levels/T1C1.
TEST(ExportLevel, LinksFollowTheNumberingOfGafNames)
{
    FExtractContext Context;
    Context.GafFolders["cave\\data\\menu\\vmenu.gaf"] = "Cave/Menu/VMenu2";
    EXPECT_EQ(RelativeJsonPath(Context, "Cave/Data/Menu/VMenu.gaf", "Cave/Levels/T1C1"),
              "../../Menu/VMenu2/VMenu2.json");
    EXPECT_EQ(RelativeJsonPath(Context, "cave\\data\\anim\\lava.gaf", "Cave/Levels/T1C1"), "../../Anim/Lava/Lava.json");
}

TEST(ExportLevel, ObjectPositionsAreReadForgivingly)
{
    const struct
    {
        const char* Text;
        float X;
        float Y;
    } Cases[] = {{"100.5, 20", 100.5f, 20.0f}, {"3 ,4", 3.0f, 4.0f},     {"", 0.0f, 0.0f},
                 {"x, 7", 0.0f, 7.0f},         {"inf, nan", 0.0f, 0.0f}, {"12", 0.0f, 0.0f}};
    for (const auto& Case : Cases)
    {
        const auto [X, Y] = ReadObjectPosition(Case.Text);
        EXPECT_EQ(X, Case.X) << Case.Text;
        EXPECT_EQ(Y, Case.Y) << Case.Text;
    }
    // 16 falls past the last kind and gives "None".
    EXPECT_EQ(TerrainKindName(15), "Water");
    EXPECT_EQ(TerrainKindName(16), "None");
}
