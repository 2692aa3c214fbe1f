#pragma once

// The record of one loaded level: its terrain, its placed objects, the class
// libraries it was built from and its patrol paths. Placed objects are
// referred to by their index in PlacedObjects, never by pointer: the list
// grows during play.

#include "Core/Fnv1aHash.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Terrain kind of a level object, from the folder that holds its GAF file.
enum class ETerrainKind : uint8_t
{
    None = 0,
    Bridge = 1,
    Corner = 2,
    Ground = 3,
    GroundLeftWall = 4,
    GroundRightWall = 5,
    HalfGround = 6,
    HalfRoof = 7,
    HorizontalWall = 8,
    LeftWall = 9,
    Obstacle = 10,
    RightWall = 11,
    Roof = 12,
    RoofPlus = 13,
    WallCorner = 14,
    Water = 15,
};

// Cell layers, indexed by the layer a terrain kind is placed in.
enum ETerrainLayer : uint8_t
{
    TerrainLayerGround = 0,
    TerrainLayerRoof = 1,
    TerrainLayerBridge = 2,
    TerrainLayerWall = 3,
};

struct FLevelObject
{
    // 1-based number in the level's GAF list; 0 for none.
    int32_t GafNumber = 0;
    std::string Name;
};

struct FTerrainCell
{
    // Object numbers per layer (1-based into FLevel::Objects); 0 = empty.
    int16_t Layers[4] = {0, 0, 0, 0};
};

struct FPathPoint
{
    int32_t X = 0;
    int32_t Y = 0;
};

struct FPatrolPath
{
    int32_t Id = 0;
    std::vector<FPathPoint> Points;
};

struct FPlacedObject
{
    std::string ClassName;
    float X = 0.0f;
    float Y = 0.0f;
    float Altitude = 0.0f;
    int32_t BoundingBoxSize = 0;
    std::string Behaviour;
    std::string GafPath;
    std::string ShadowGafPath;
    int32_t GafIndex = 0;
    int32_t ShadowIndex = 0;
    int32_t Dir = 24;
    bool bInGround = false;
    bool bZShadow = false;
    // Drawn with 24 directional frames.
    bool bActor = false;
    bool bDetail = false;
    // Set by the world simulation when the object leaves the level.
    bool bRemoved = false;
    bool bOnlyBase = false;
    // Fine heading (1-based) of objects turning in finer steps; 0 = by Dir.
    int32_t Heading = 0;
    // Aim direction 1..24 of a mobile object's gun; 0 = none. Written by
    // the level loop, read by the scene.
    int32_t AimDirection = 0;
    // Own index in PlacedObjects for objects of the level text; -1 otherwise.
    int64_t Index = -1;
    std::string SubType;
    FBlock Class;
    std::vector<std::string> HaveItems;
};

// Name-keyed maps hash their lower-cased keys with 64-bit FNV-1a.
template <typename TValue>
using TNameMap = std::unordered_map<std::string, TValue, FFnv1aHash, std::equal_to<>>;

struct FLevel
{
    std::string Name;
    std::string Id;

    // Terrain graphics: 64x32 block pictures and the block grid.
    std::vector<FBitmap> Blocks;
    std::vector<int32_t> BlockDepths;
    uint32_t MapLayers = 0;
    uint32_t MapColumns = 0;
    uint32_t MapRows = 0;
    // Element l*(MapColumns*MapRows) + r*MapColumns + c; 0 = no block.
    std::vector<uint32_t> MapCells;

    // The object list and the terrain placement.
    std::vector<std::string> GafPaths;
    std::vector<std::string> GafPathsAsWritten;
    // Element 0 is always None; element n is the kind of object n.
    std::vector<ETerrainKind> ObjectKinds;
    std::vector<FLevelObject> Objects;
    uint32_t Width = 0;
    uint32_t Height = 0;
    // (Width/64 + 1) columns by (Height/32 + 1) rows, column-major.
    std::vector<FTerrainCell> Cells;
    int32_t BadCellCount = 0;

    std::vector<FPlacedObject> PlacedObjects;
    std::string TerrainGraphicsFile;
    std::optional<int32_t> Difficulty;
    std::vector<FPatrolPath> PatrolPaths;
    TNameMap<FBlock> Classes;
    TNameMap<std::string> ClassGafs;
    TNameMap<FPlacedObject> Prototypes;

    uint32_t CellColumns() const { return Width / 64 + 1; }
    uint32_t CellRows() const { return Height / 32 + 1; }
    const FTerrainCell& CellAt(uint32_t Column, uint32_t Row) const { return Cells[Column * CellRows() + Row]; }

    // The resolved class block of a name in any letter case, or null.
    const FBlock* FindClass(std::string_view ClassName) const;
};
