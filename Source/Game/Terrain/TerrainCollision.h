#pragma once

// The level's terrain as axis-aligned shapes in the world plane, built once per
// level, and the query that finds where a moving circle first meets them.

#include "Core/Vector2.h"
#include "Game/Terrain/TerrainSweepList.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

struct FLevel;

// Half the diagonal of a 64 x 32 cell in the world plane (16 * sqrt(5)), and
// the cell's full edge length there.
inline constexpr float TerrainHalfCell = 35.7770881652832f;
inline constexpr float TerrainCell = 71.5541763305664f;

// Marker values: the four halves of a cell, and the water bit.
inline constexpr int32_t TerrainMarkerLowerRight = 30;
inline constexpr int32_t TerrainMarkerLowerLeft = 120;
inline constexpr int32_t TerrainMarkerUpperRight = 135;
inline constexpr int32_t TerrainMarkerUpperLeft = 225;
inline constexpr int32_t TerrainMarkerWater = 256;

struct FTerrainShape
{
    std::array<FVector2, 4> Points{};
    // 2 for a segment, 4 for a closed quad.
    uint64_t PointCount = 0;
    // 1 when the segment separates the ground from water.
    uint8_t Water = 0;
};

struct FTerrainBounds
{
    float MinX = 0.0f;
    float MinY = 0.0f;
    float MaxX = 0.0f;
    float MaxY = 0.0f;
};

// Shapes bucketed by world area, with each shape's places in the sweep lists,
// so that a query looks closely only at the shapes near its path and still
// visits them in sweep-list order.
struct FTerrainShapeGrid
{
    double OriginX = 0.0;
    double OriginY = 0.0;
    double InverseCellSize = 0.0;
    uint64_t Columns = 0;
    uint64_t Rows = 0;
    // Shapes of bucket b are BucketShapes[BucketStarts[b] .. BucketStarts[b + 1]).
    std::vector<uint32_t> BucketStarts;
    std::vector<uint32_t> BucketShapes;
    // Per shape: positions of its lower and upper entry in the x list, then
    // in the y list.
    std::vector<std::array<uint32_t, 4>> EntryPositions;
};

struct FTerrainCollision
{
    std::vector<FTerrainShape> Shapes;
    // [0] along x, [1] along y; two entries per shape.
    std::array<std::vector<FSweepEntry>, 2> SweepLists;
    // One per cell, column-major, water bit included.
    std::vector<int32_t> Markers;
    uint64_t Columns = 0;
    uint64_t Rows = 0;
    FTerrainShapeGrid Grid;

    FTerrainCollision() = default;
    FTerrainCollision(const FTerrainCollision&) = delete;
    FTerrainCollision& operator=(const FTerrainCollision&) = delete;
    FTerrainCollision(FTerrainCollision&&) = default;
    FTerrainCollision& operator=(FTerrainCollision&&) = default;
    ~FTerrainCollision() = default;
};

struct FCircle
{
    float X = 0.0f;
    float Y = 0.0f;
    float Radius = 0.0f;
};

struct FTerrainContact
{
    uint64_t ShapeIndex = 0;
    FVector2 Point;
    uint8_t Water = 0;
};

std::expected<FTerrainCollision, std::string> BuildTerrainCollision(const FLevel& Level);

// Where a circle moving from Previous to Current first meets the terrain,
// nearest to Current; shapes along water are passed over when SkipWater is set.
std::optional<FTerrainContact> FindTerrainContact(const FTerrainCollision& Collision, const FCircle& Previous,
                                                  const FCircle& Current, uint8_t SkipWater);

// The same answer from the sweep lists alone (the counting window of each list
// walked in order): what the bucketed query falls back on for long or
// non-finite moves, and must always agree with.
std::optional<FTerrainContact> FindTerrainContactBySweep(const FTerrainCollision& Collision, const FCircle& Previous,
                                                         const FCircle& Current, uint8_t SkipWater);

std::optional<FVector2> CircleContact(const FCircle& Previous, const FCircle& Current, const FTerrainShape& Shape);

FTerrainBounds ShapeBounds(const FTerrainShape& Shape);

// Whether a kept contact point stays nearer to Reference than a new one; a
// caller that gets false takes the new point.
bool CurrentContactIsCloser(FVector2 Kept, FVector2 New, FVector2 Reference);
bool NewContactIsCloser(FVector2 Kept, FVector2 New, FVector2 Reference);
