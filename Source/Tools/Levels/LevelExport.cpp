/*
 * Exports one level of a resource archive into the extracted tree as three files: a tileset image
 * of its blocks, a .tmj map from BuildTiledMap and a Terrain.json that describes the placement
 * grid. WriteLevelFiles loads the level, its .3do and .3dp block files and its terrain collision,
 * returns the first failure, and then writes the files into a scratch entry. ExportLevel either
 * appends that file list to every entry of the level or gives all of them the same error. The
 * property and object group helpers emit pieces for the map writer, and BeginTiledObjectGroup
 * leaves its object and array open for the caller.
 */
#include "Tools/Levels/LevelExport.h"

#include "Core/Random.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Text/TextHelpers.h"
#include "Tools/Extract/OutputFiles.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/Levels/TiledMap.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <expected>

namespace
{
// Block size in pixels, which is both a tile of the tileset and a cell of Terrain.json.
constexpr uint32_t BlockWidth = 64;
constexpr uint32_t BlockHeight = 32;
constexpr uint32_t TilesetMostColumns = 16;

// Indexed by kind number; TerrainKindName maps any kind of 16 or more to None.
constexpr std::array<std::string_view, 16> TerrainKindNames = {
    "None",       "Bridge",   "Corner",         "Ground",   "GroundLeftWall", "GroundRightWall",
    "HalfGround", "HalfRoof", "HorizontalWall", "LeftWall", "Obstacle",       "RightWall",
    "Roof",       "RoofPlus", "WallCorner",     "Water"};

struct FTileset
{
    FImageRgba Image;
    uint32_t Columns = 1;
};

// Lays the blocks out row by row, at most 16 to a row. With 20 blocks, Columns is 16 and Rows is
// (20 + 15) / 16 = 2, giving a 1024x64 image, and index 17 lands at column 1, row 1, pixel 64,32.
// With no blocks there is still one zero-filled 64x32 tile.
FTileset BuildTileset(const FLevel& Level)
{
    const uint64_t Count = Level.Blocks.size();
    FTileset Tileset;
    Tileset.Columns = static_cast<uint32_t>(std::max<uint64_t>(1, std::min<uint64_t>(Count, TilesetMostColumns)));
    const uint64_t Rows = std::max<uint64_t>(1, (Count + Tileset.Columns - 1) / Tileset.Columns);
    Tileset.Image.Width = Tileset.Columns * BlockWidth;
    Tileset.Image.Height = static_cast<uint32_t>(Rows * BlockHeight);
    // Four bytes per pixel; the size_t keeps the product from wrapping in 32 bits. Tiles with no
    // block stay zero.
    Tileset.Image.Pixels.assign(size_t{Tileset.Image.Width} * Tileset.Image.Height * 4, 0);
    for (size_t Index = 0; Index < Level.Blocks.size(); ++Index)
    {
        BlitRgba(Tileset.Image, BitmapToRgba(Level.Blocks[Index]), BlockWidth * (Index % Tileset.Columns),
                 static_cast<uint32_t>(BlockHeight * (Index / Tileset.Columns)), false, false);
    }
    return Tileset;
}

// The level file's text in UTF-8, parsed; Missing names the absent file.
std::expected<FBlock, std::string> ReadLevelBlocks(const FResourceArchive& Archive, const std::string& Name,
                                                   std::string_view Missing, const FCodePageTable& Table)
{
    const auto Bytes = Archive.Read(Name);
    if (!Bytes)
    {
        return std::unexpected(std::string(Missing));
    }
    // The bytes are converted from the code page to UTF-8 before ParseBlockFile sees them.
    return ParseBlockFile(
        CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()), Table));
}

// Appends one layer slot as a flat, compact array of MapColumns * MapRows values, row by row. The
// text goes straight into the writer's Text, so the caller must call Separator first.
void WriteSlotRow(std::string& Text, const FLevel& Level, uint32_t Slot)
{
    Text += '[';
    for (uint32_t Row = 0; Row < Level.MapRows; ++Row)
    {
        for (uint32_t Column = 0; Column < Level.MapColumns; ++Column)
        {
            // Cells beyond the placement grid hold nothing.
            const bool bInside = Column < Level.CellColumns() && Row < Level.CellRows() &&
                                 size_t{Column} * Level.CellRows() + Row < Level.Cells.size();
            // Cells is stored column by column at Column * CellRows + Row; the size check also
            // covers a Cells vector shorter than the grid it claims.
            const uint16_t Value =
                bInside ? static_cast<uint16_t>(Level.CellAt(Column, Row).Layers[Slot]) : uint16_t{0};
            // A comma goes before every value except the first.
            if (Row > 0 || Column > 0)
            {
                Text += ',';
            }
            Text += fmt::format("{}", Value);
        }
    }
    Text += ']';
}

// Writes the map size in cells, the cell size in pixels, each GAF with its written name and the
// relative path of its extracted JSON, each descriptor with its kind, and four slot arrays.
std::string BuildTerrainJson(const FExtractContext& Context, const FLevel& Level, std::string_view LevelFolder,
                             const FCodePageTable& Table)
{
    FJsonWriter Writer;
    Writer.BeginObject();
    Writer.KeyUnsigned("Width", Level.MapColumns);
    Writer.KeyUnsigned("Height", Level.MapRows);
    Writer.KeyInt("CellWidth", BlockWidth);
    Writer.KeyInt("CellHeight", BlockHeight);
    Writer.Key("Gafs");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Level.GafPaths.size(); ++Index)
    {
        // A GAF with no as-written name gets an empty Source.
        const std::string_view Written =
            Index < Level.GafPathsAsWritten.size() ? std::string_view(Level.GafPathsAsWritten[Index]) : "";
        Writer.BeginObject();
        Writer.KeyString("Source", CodePageToUtf8(Written, Table));
        Writer.KeyString("Json", RelativeJsonPath(Context, Level.GafPaths[Index], LevelFolder));
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.Key("Descriptors");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Level.Objects.size(); ++Index)
    {
        // ObjectKinds is read one ahead of Objects: descriptor Index uses ObjectKinds[Index + 1],
        // entry 0 is never read, and a missing kind becomes 0, which is None. The written Index is
        // 1-based to match.
        const size_t Kind =
            Index + 1 < Level.ObjectKinds.size() ? static_cast<size_t>(Level.ObjectKinds[Index + 1]) : 0;
        Writer.BeginObject();
        Writer.KeyUnsigned("Index", static_cast<uint32_t>(Index + 1));
        Writer.KeyStringView("Type", TerrainKindName(static_cast<uint32_t>(Kind)));
        Writer.KeyInt("Gaf", Level.Objects[Index].GafNumber);
        Writer.KeyString("Name", CodePageToUtf8(Level.Objects[Index].Name, Table));
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.Key("Slots");
    Writer.BeginArray();
    for (uint32_t Slot = 0; Slot < 4; ++Slot)
    {
        // WriteSlotRow appends raw text, so Separator must supply the comma, newline and indent
        // for each of the four slots.
        Writer.Separator();
        WriteSlotRow(Writer.Text, Level, Slot);
    }
    Writer.EndArray();
    Writer.EndObject();
    return std::move(Writer.Text);
}

// The level's files, once all of them are made; the first failure ends it.
std::expected<std::vector<FExtractedFile>, std::string> WriteLevelFiles(FExtractContext& Context,
                                                                        std::string_view LevelFolder,
                                                                        std::string_view LevelPath,
                                                                        const FResourceArchive& Archive,
                                                                        const FCodePageTable& Table)
{
    auto Level = LoadLevel(Archive, LevelPath);
    if (!Level)
    {
        return std::unexpected(Level.error());
    }
    const std::string Path(LevelPath);
    // All three are attempted before any is checked, so the reported error follows the fixed order
    // .3do, .3dp, collision.
    const auto Objects = ReadLevelBlocks(Archive, Path + ".3do", "no .3do", Table);
    const auto Paths = ReadLevelBlocks(Archive, Path + ".3dp", "no .3dp", Table);
    auto Collision = BuildTerrainCollision(*Level);
    if (!Objects)
    {
        return std::unexpected(Objects.error());
    }
    if (!Paths)
    {
        return std::unexpected(Paths.error());
    }
    if (!Collision)
    {
        return std::unexpected(Collision.error());
    }

    FRandom Random;
    const std::vector<FAnimatedScenery> Scenery = LoadAnimatedScenery(*Level, Archive, Random);
    // The files are recorded in a scratch entry and handed to every entry of
    // the level together.
    FExtractedEntry Scratch;
    const FTileset Tileset = BuildTileset(*Level);
    const auto Png = EncodePng(Tileset.Image);
    // A PNG that fails to encode and one that fails to write give the same message.
    if (!Png || !WriteOutputFile(Context, Scratch, JoinTreePath(LevelFolder, "Tileset.png"), *Png))
    {
        return std::unexpected(std::string("cannot write the tileset"));
    }
    const FTiledMapSource Source{
        Context,        *Level, *Objects, *Collision, Scenery, LevelFolder, Tileset.Image.Width, Tileset.Image.Height,
        Tileset.Columns};
    // The map is named after the level folder's last tree component.
    const std::string MapName = fmt::format("{}.tmj", LastTreeComponent(LevelFolder));
    if (!WriteOutputText(Context, Scratch, JoinTreePath(LevelFolder, MapName), BuildTiledMap(Source)))
    {
        return std::unexpected(std::string("cannot write the map"));
    }
    if (!WriteOutputText(Context, Scratch, JoinTreePath(LevelFolder, "Terrain.json"),
                         BuildTerrainJson(Context, *Level, LevelFolder, Table)))
    {
        return std::unexpected(std::string("cannot write the terrain"));
    }
    // Nothing is recorded in any real entry until all three files have been written.
    return std::move(Scratch.Files);
}
} // namespace

// Any kind outside the table reads as None instead of failing.
std::string_view TerrainKindName(uint32_t Kind)
{
    return Kind < TerrainKindNames.size() ? TerrainKindNames[Kind] : TerrainKindNames[0];
}

// Looks up the GAF's extracted folder in GafFolders, or derives it with ExtractedPathFor when it
// is absent. It names the JSON file after the folder's last component and returns that file's path
// relative to LevelFolder. Example: target pieces a, gafs, x, x.json against base pieces a,
// levels, l share one piece, giving ../../gafs/x/x.json.
std::string RelativeJsonPath(const FExtractContext& Context, std::string_view GafArchivePath,
                             std::string_view LevelFolder)
{
    std::string Name = ToLowerCopyTools(GafArchivePath);
    // The name is lowered and its slashes turned into backslashes before both the lookup and
    // ExtractedPathFor.
    std::replace(Name.begin(), Name.end(), '/', '\\');
    std::string Folder;
    if (const auto Found = Context.GafFolders.find(Name); Found != Context.GafFolders.end())
    {
        Folder = Found->second;
    }
    else
    {
        const FExtractedPath Place = ExtractedPathFor(Name);
        Folder = JoinTreePath(Place.Folder, Place.Name);
    }
    const std::string Json = fmt::format("{}/{}.json", Folder, LastTreeComponent(Folder));
    // Both are tree paths below the same root, so the relative path is found
    // on their pieces alone, without any conversion that could fail.
    const std::vector<std::string_view> Target = SplitPathComponents(Json);
    const std::vector<std::string_view> Base = SplitPathComponents(LevelFolder);
    size_t Shared = 0;
    // Counts the leading pieces the two paths share.
    while (Shared < Target.size() && Shared < Base.size() && Target[Shared] == Base[Shared])
    {
        ++Shared;
    }
    std::string Relative;
    // One "../" for each base piece beyond the shared prefix.
    for (size_t Index = Shared; Index < Base.size(); ++Index)
    {
        Relative += "../";
    }
    for (size_t Index = Shared; Index < Target.size(); ++Index)
    {
        Relative += Target[Index];
        // A slash goes between pieces, never after the last one.
        Relative += Index + 1 < Target.size() ? "/" : "";
    }
    return Relative;
}

// One property object with name, type "string" and value.
void WriteTiledStringProperty(FJsonWriter& Writer, std::string_view Name, std::string_view Value)
{
    Writer.BeginObject();
    Writer.KeyStringView("name", Name);
    Writer.KeyStringView("type", "string");
    Writer.KeyStringView("value", Value);
    Writer.EndObject();
}

void WriteTiledIntProperty(FJsonWriter& Writer, std::string_view Name, int64_t Value)
{
    Writer.BeginObject();
    Writer.KeyStringView("name", Name);
    Writer.KeyStringView("type", "int");
    Writer.Key("value");
    Writer.Int(Value);
    Writer.EndObject();
}

// Opens an objectgroup layer and its objects array. After writing the objects, the caller must
// call EndArray and then EndObject to close both.
void BeginTiledObjectGroup(FJsonWriter& Writer, std::string_view Name, uint32_t LayerId)
{
    Writer.BeginObject();
    Writer.KeyStringView("type", "objectgroup");
    Writer.KeyUnsigned("id", LayerId);
    Writer.KeyStringView("name", Name);
    Writer.KeyStringView("draworder", "index");
    Writer.KeyInt("x", 0);
    Writer.KeyInt("y", 0);
    Writer.KeyInt("opacity", 1);
    Writer.KeyBool("visible", true);
    Writer.Key("objects");
    Writer.BeginArray();
}

// Always returns false, so callers can return its result directly.
bool FailLevelEntries(std::span<FExtractedEntry*> Entries, std::string_view Message)
{
    for (FExtractedEntry* Entry : Entries)
    {
        Entry->Error = std::string(Message);
    }
    return false;
}

// On success, every entry gets the same file list appended after its existing files; on failure,
// every entry gets the same error and the result is false.
bool ExportLevel(FExtractContext& Context, std::span<FExtractedEntry*> Entries, std::string_view LevelFolder,
                 std::string_view LevelPath, const FResourceArchive& Archive, const FCodePageTable& Table)
{
    auto Files = WriteLevelFiles(Context, LevelFolder, LevelPath, Archive, Table);
    if (!Files)
    {
        return FailLevelEntries(Entries, Files.error());
    }
    for (FExtractedEntry* Entry : Entries)
    {
        Entry->Files.insert(Entry->Files.end(), Files->begin(), Files->end());
    }
    return true;
}
