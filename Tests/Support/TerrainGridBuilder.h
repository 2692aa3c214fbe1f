#pragma once

// A level record holding only a terrain grid, for tests of what is built from
// the terrain (collision shapes, obstacle boxes) without loading level files:
//
//     Fixture::FTerrainGridBuilder Grid(4, 5);
//     Grid.Place(1, 1, TerrainLayerGround, ETerrainKind::Ground);
//     FLevel Level = Grid.Build();

#include "Game/Level/Level.h"

#include <cstdint>

namespace Fixture
{
class FTerrainGridBuilder
{
public:
    FTerrainGridBuilder(uint32_t Columns, uint32_t Rows);

    // Puts an object of the kind into one layer of a cell; each kind gets one
    // object number, shared by every cell that holds that kind.
    FTerrainGridBuilder& Place(uint32_t Column, uint32_t Row, ETerrainLayer Layer, ETerrainKind Kind);

    // Width, Height, MapColumns and MapRows agree with the grid.
    FLevel Build() const;

private:
    FLevel Level;
};
} // namespace Fixture
