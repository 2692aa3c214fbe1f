#pragma once

// The ground of a demo level, tile by tile, and the terrain blocks drawn to
// match it. A tile is a diamond two cells wide and two cells tall, standing
// on the cells below its own; tiles meet edge to edge only on the cells
// whose column and row add up to an even number, so only those hold one.
// The terrain collision outlines where the ground ends and where a wall
// block stands on it; overlapping tiles would leave it nothing to outline.

#include "Core/Vector2.h"
#include "Support/LevelBuilder.h"

#include <cstdint>
#include <vector>

namespace DemoGame
{
enum class ETileLook : uint8_t
{
    // No tile: the rock beyond the ground's edge, the level's outer wall.
    Rock,
    Ground,
    // A block standing on ground, which nothing passes.
    Wall,
    Water,
};

class FTileMap
{
public:
    FTileMap(uint32_t Columns, uint32_t Rows);

    // Rock outside the map.
    ETileLook At(int64_t Column, int64_t Row) const;
    // Only cells that can hold a tile take one; the others stay rock.
    void Set(uint32_t Column, uint32_t Row, ETileLook Look);
    // Every tile cell of the inclusive rectangle.
    void Fill(uint32_t FirstColumn, uint32_t FirstRow, uint32_t LastColumn, uint32_t LastRow, ETileLook Look);
    // Four tiles that make one square in the ground plane, a diamond twice a
    // tile's size on screen, with (Column, Row) the top one.
    void SetBlock(uint32_t Column, uint32_t Row, ETileLook Look);

    uint32_t Columns() const { return MapColumns; }
    uint32_t Rows() const { return MapRows; }

    static bool HoldsTile(uint32_t Column, uint32_t Row) { return (Column + Row) % 2 == 0; }

private:
    uint32_t MapColumns;
    uint32_t MapRows;
    std::vector<ETileLook> Looks;
};

// The level's tiles and its terrain blocks, replacing the builder's own.
void LayTiles(Fixture::FLevelBuilder& Builder, const FTileMap& Tiles);

// The picture of tile (Column, Row) lies in the block cells below it: the
// screen point at its centre.
FVector2 TileCentre(uint32_t Column, uint32_t Row);
} // namespace DemoGame
