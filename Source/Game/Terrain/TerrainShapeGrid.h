#pragma once

// Buckets of terrain shapes by world area, for queries near one point.

#include "Game/Terrain/TerrainCollision.h"

#include <span>

FTerrainShapeGrid BuildTerrainShapeGrid(std::span<const FTerrainShape> Shapes,
                                        const std::array<std::vector<FSweepEntry>, 2>& SweepLists);

// Bucket column and row of a coordinate, clamped to the grid. Both never
// decrease as the coordinate grows, so an area that overlaps a shape always
// shares a bucket with it. The coordinate must not be NaN.
uint64_t TerrainBucketColumn(const FTerrainShapeGrid& Grid, float X);
uint64_t TerrainBucketRow(const FTerrainShapeGrid& Grid, float Y);
