#pragma once

// Incremental route search around axis-aligned obstacle boxes: each pass
// tests the current segment of every candidate route and branches around the
// box that blocks it.

#include "Core/Vector2.h"
#include "Game/Terrain/TerrainSweepList.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct FObstacleBox
{
    float MinX = 0.0f;
    float MinY = 0.0f;
    float MaxX = 0.0f;
    float MaxY = 0.0f;
    uint8_t Disabled = 0;
    uint8_t Water = 0;
    uint8_t Actor = 0;

    // Closed rectangles.
    bool Overlaps(FVector2 Lo, FVector2 Hi) const;
};

struct FObstacleHit
{
    uint64_t BoxIndex = 0;
    FVector2 Point;
};

// The boxes with their sorted sweep lists, for the queries of one pass.
struct FObstacleQuery
{
    std::span<const FObstacleBox> Boxes;
    std::span<const FSweepEntry> SweepLists[2];
    uint8_t WaterPassable = 0;

    bool TakesPart(uint64_t BoxIndex) const;
    std::optional<uint64_t> FindFirstHit(FVector2 Start, FVector2 End, float Radius) const;
    std::optional<FObstacleHit> FindFirstHitOnAxis(FVector2 Start, FVector2 End, float Radius, int Axis) const;
    // A box that takes part within Radius of Point (a route restarting inside it).
    std::optional<uint64_t> FindBoxAround(FVector2 Point, float Radius) const;
};

struct FObstacleIndex
{
    // Not owned: the caller's boxes must outlive the index.
    std::span<const FObstacleBox> Boxes;
    uint8_t WaterPassable = 0;
    std::array<std::vector<FSweepEntry>, 2> SweepLists;

    FObstacleIndex(std::span<const FObstacleBox> Boxes, uint8_t WaterPassable);

    FObstacleQuery Query() const;
    std::optional<uint64_t> FindFirstHit(FVector2 Start, FVector2 End, float Radius) const;
    std::optional<FObstacleHit> FindFirstHitOnAxis(FVector2 Start, FVector2 End, float Radius, int Axis) const;
};

// The sorted index of boxes that cannot change within a step, kept and shared
// by every search of that step instead of being sorted again for each call.
// Rebuild it whenever the boxes may have changed (once per step): boxes that
// kept their coordinates cost one comparison, a few moved boxes a short
// re-sort. The flags are read from the boxes on every query.
struct FRouteObstacleCache
{
    std::span<const FObstacleBox> Boxes;
    std::array<std::vector<FSweepEntry>, 2> SweepLists;
    // Every box has finite coordinates in order.
    bool bBoxesValid = false;
    // The coordinates the lists were sorted for.
    std::vector<std::array<float, 4>> SortedCoordinates;

    void Rebuild(std::span<const FObstacleBox> NewBoxes);
    FObstacleQuery Query(uint8_t WaterPassable) const;
};

struct FRoute
{
    // The start, the corners, the goal.
    std::vector<FVector2> Points;
    // The segment Points[SegmentIndex] to Points[SegmentIndex + 1] still to be tested.
    uint64_t SegmentIndex = 0;

    bool IsFinished() const { return SegmentIndex + 1 == Points.size(); }
};

// Status of a pass.
inline constexpr int32_t RouteSearchFound = 1;
inline constexpr int32_t RouteSearchFailed = 0;
inline constexpr int32_t RouteSearchRunningFound = -1;
inline constexpr int32_t RouteSearchRunning = -2;

struct FRouteSearch
{
    std::vector<FRoute> Candidates;
    // The goal, the start, then every corner used so far.
    std::vector<FVector2> Visited;

    bool Begin(FVector2 Start, FVector2 Goal);
    int32_t FindRoute(std::span<const FObstacleBox> Boxes, float Radius, float MaxDistance, uint8_t WaterPassable);
    // The same passes over a cache rebuilt whenever the boxes change.
    int32_t FindRouteCached(const FRouteObstacleCache& Cache, float Radius, float MaxDistance, uint8_t WaterPassable);
    std::optional<FRoute> PickBestRoute(std::span<const FObstacleBox> Boxes, float Radius) const;
    std::optional<FRoute> PickBestRouteCached(const FRouteObstacleCache& Cache, float Radius) const;
};

bool ValidateObstacles(std::span<const FObstacleBox> Boxes, float Radius);

// Side codes of a point against a box and its widened outline Lo..Hi.
inline constexpr uint32_t RouteSideLeft = 16;
inline constexpr uint32_t RouteSideRight = 32;
inline constexpr uint32_t RouteSideBelow = 4;
inline constexpr uint32_t RouteSideAbove = 8;
inline constexpr uint32_t RouteSideOutsideX = 2;
inline constexpr uint32_t RouteSideOutsideY = 1;
uint32_t ClassifyPoint(FVector2 Point, const FObstacleBox& Box, FVector2 Lo, FVector2 Hi);

// Corner bits: 1 (min x, min y), 2 (max x, min y), 4 (min x, max y), 8 (max x, max y).
uint32_t CornersFromSides(uint32_t Sides);

// Lower is better: the squared distances of every later point from the first.
float RouteScore(std::span<const FVector2> Points);

bool PointsEqual(FVector2 A, FVector2 B);
