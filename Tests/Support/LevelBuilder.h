#pragma once

// Builds whole level bundles for tests: object list (.3dx), terrain placement
// (.3di), terrain graphics (.3dg with its BLK_ and MAP_ entries), level
// objects (.3do), patrol paths (.3dp), the class libraries under "common"
// and the zone, and a small GAF file for every object and terrain tile.
//
// The defaults make a loadable level: an 8 x 6 grid of ground, the player
// class "talox" placed at (96, 48), and a class library with "enemy",
// "tank", "turret", "cash", "key" and the zone's "crate":
//
//     Fixture::FLevelBuilder Builder;
//     Builder.Grid(10, 8).Wall(3, 2).Water(4, 4).PlayerStart(160, 80);
//     Builder.Place("tank", 320, 96, {{"Dir", "sw"}});
//     Builder.PatrolPath(1, {{320, 96}, {448, 96}});
//     Builder.SetClassProperty("tank", "Energy-Max", "40");
//     FResourceArchive Archive = Builder.Open();
//     auto Level = LoadLevel(Archive, Builder.LevelPath());
//
// Every file can be replaced or removed afterwards (SetFile, RemoveFile) to
// test what the loader makes of a broken bundle.

#include "Game/Level/Level.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Gaf/GafTypes.h"
#include "Support/ArchiveBuilder.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Fixture
{
struct FClassSpec
{
    std::string Name;
    // "Derived-From"; empty for none.
    std::string Parent;
    std::vector<FBlockProperty> Properties;
    std::vector<FBlock> Children;
    // Archive name of the library holding it; empty for "common\objects.3dc".
    std::string Library;
};

struct FObjectSpec
{
    std::string ClassName;
    // "Position" as written; empty writes no position line.
    std::string Position;
    std::vector<FBlockProperty> Properties;
    // Written as bare "HAVE<tab>item" lines.
    std::vector<std::string> HaveItems;
    std::vector<FBlock> Children;
};

struct FTerrainRecord
{
    uint16_t Column = 0;
    uint16_t Row = 0;
    int16_t Object = 0;
};

struct FTerrainGraphicsSpec
{
    std::vector<FBitmap> Blocks;
    // One per block.
    std::vector<int32_t> Depths;
    uint32_t Layers = 1;
    uint32_t Columns = 0;
    uint32_t Rows = 0;
    // Layers x Rows x Columns block numbers.
    std::vector<uint32_t> Cells;
};

// A 64 x 32 terrain block of one colour.
FBitmap TerrainBlock(uint16_t Colour);

// A ".3dg" file: "BLK_" with the depth records in stream 0 and the BMP_
// records in stream 1, "MAP_" with its 24-byte header in stream 0 and the
// cells in stream 3.
std::vector<uint8_t> WriteTerrainGraphics(const FTerrainGraphicsSpec& Spec);

// A ".3di" file.
std::vector<uint8_t> WriteTerrainPlacement(uint16_t Width, uint16_t Height, std::span<const FTerrainRecord> Records);

// A ".3dx" file from its GAF paths and whole object lines ("3 palm").
std::string WriteObjectList(std::span<const std::string> GafPaths, std::span<const std::string> ObjectLines);

// The folder name that gives a terrain kind (empty for None).
std::string_view TerrainFolderName(ETerrainKind Kind);

// A small sprite GAF: one bitmap and one looping animation.
std::vector<uint8_t> WriteObjectGaf(uint32_t Width = 8, uint32_t Height = 8);

class FLevelBuilder
{
public:
    explicit FLevelBuilder(std::string Zone = "cave", std::string Name = "1.1");

    // Terrain. The grid has Columns x Rows cells (extent (Columns-1)*64 x
    // (Rows-1)*32): 1..1024 columns and 1..2048 rows. Grid keeps the terrain
    // already set inside it.
    FLevelBuilder& Grid(uint32_t Columns, uint32_t Rows);
    FLevelBuilder& Extent(uint16_t Width, uint16_t Height);
    FLevelBuilder& Terrain(uint32_t Column, uint32_t Row, ETerrainKind Kind);
    // Inclusive rectangle.
    FLevelBuilder& FillTerrain(uint32_t FirstColumn, uint32_t FirstRow, uint32_t LastColumn, uint32_t LastRow,
                               ETerrainKind Kind);
    FLevelBuilder& Ground(uint32_t Column, uint32_t Row) { return Terrain(Column, Row, ETerrainKind::Ground); }
    FLevelBuilder& Wall(uint32_t Column, uint32_t Row) { return Terrain(Column, Row, ETerrainKind::Obstacle); }
    FLevelBuilder& Water(uint32_t Column, uint32_t Row) { return Terrain(Column, Row, ETerrainKind::Water); }
    // Removes every placed tile, the default ground included.
    FLevelBuilder& ClearTerrain();
    // No default ground in the last column and the last two rows, which the
    // original game needs empty (the archive tools refuse terrain there).
    FLevelBuilder& EmptyEdges();
    // A raw ".3di" record written after the tiles (object numbers out of range too).
    FLevelBuilder& PlacementRecord(uint16_t Column, uint16_t Row, int16_t Object);

    // Objects, written to the ".3do" in this order; the player start first.
    FLevelBuilder& PlayerStart(float X, float Y);
    FLevelBuilder& NoPlayerStart();
    FLevelBuilder& Place(std::string ClassName, float X, float Y, std::vector<FBlockProperty> Properties = {});
    FLevelBuilder& Place(FObjectSpec Object);

    // Classes. AddClass replaces a class of the same name (any case).
    FLevelBuilder& AddClass(FClassSpec Class);
    FLevelBuilder& SetClassProperty(std::string_view ClassName, std::string Key, std::string Value);
    FLevelBuilder& RemoveClassProperty(std::string_view ClassName, std::string_view Key);
    FLevelBuilder& RemoveClass(std::string_view ClassName);
    FLevelBuilder& ClearClasses();
    // A "default-property" block of a library, written before its classes.
    FLevelBuilder& AddDefaults(std::string Library, std::vector<FBlockProperty> Properties);
    FClassSpec* FindClass(std::string_view ClassName);

    // Root properties of the ".3do"; OBJECT-COUNT is written automatically
    // unless set here.
    FLevelBuilder& LevelProperty(std::string Key, std::string Value);
    FLevelBuilder& RemoveLevelProperty(std::string_view Key);
    FLevelBuilder& PatrolPath(int32_t Id, std::vector<std::pair<int32_t, int32_t>> Points);

    // Replaces (or adds) and removes whole archive entries.
    FLevelBuilder& SetFile(std::string Name, std::vector<uint8_t> Bytes);
    FLevelBuilder& SetFile(std::string Name, std::string_view Text);
    FLevelBuilder& RemoveFile(std::string Name);

    const std::string& Zone() const { return ZoneName; }
    // zone\name
    std::string LevelPath() const;
    // zone\name + Extension (".3dx", ...)
    std::string FilePath(std::string_view Extension) const;
    uint16_t Width() const { return LevelWidth; }
    uint16_t Height() const { return LevelHeight; }
    uint32_t Columns() const { return LevelWidth / 64u + 1; }
    uint32_t Rows() const { return LevelHeight / 32u + 1; }
    size_t ObjectCount() const { return Objects.size() + (Player ? 1 : 0); }

    // The parts, as they would be written.
    std::string ObjectListText() const;
    std::vector<uint8_t> PlacementBytes() const;
    bool IsEdge(uint32_t Column, uint32_t Row) const;
    FBlock LevelObjectRoot() const;
    std::string LevelObjectText() const;
    std::string PatrolPathText() const;
    FTerrainGraphicsSpec GraphicsSpec() const;
    // Library name -> text.
    std::map<std::string, std::string> ClassLibraryTexts() const;

    std::vector<FArchiveFile> Files() const;
    FArchiveBuilder Archive() const;
    FResourceArchive Open() const;

private:
    struct FLibraryDefaults
    {
        std::string Library;
        std::vector<FBlockProperty> Properties;
    };

    std::string LibraryOf(const FClassSpec& Class) const;
    std::vector<FArchiveFile> GeneratedFiles() const;
    void AddObjectGafs(std::map<std::string, std::vector<uint8_t>>& Files) const;

    std::string ZoneName;
    std::string LevelName;
    uint16_t LevelWidth = 0;
    uint16_t LevelHeight = 0;
    // (column, row) -> kind per layer, on top of the default ground.
    std::map<std::pair<uint32_t, uint32_t>, std::array<ETerrainKind, 4>> Tiles;
    bool bDefaultGround = true;
    bool bEmptyEdges = false;
    std::vector<FTerrainRecord> ExtraRecords;
    std::optional<FObjectSpec> Player;
    std::vector<FObjectSpec> Objects;
    std::vector<FClassSpec> Classes;
    std::vector<FLibraryDefaults> Defaults;
    std::vector<FBlockProperty> RootProperties;
    std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>> Paths;
    std::map<std::string, std::optional<std::vector<uint8_t>>> FileOverrides;
};
} // namespace Fixture
