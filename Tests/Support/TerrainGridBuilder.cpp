/*
 * Builds an FLevel holding only a terrain grid, sized from a column and row count. Terrain kinds
 * are written straight into cell layers. Build returns a copy, so the builder can keep placing
 * objects after building.
 */
#include "Support/TerrainGridBuilder.h"

namespace Fixture
{
FTerrainGridBuilder::FTerrainGridBuilder(uint32_t Columns, uint32_t Rows)
{
    // With 4 columns and 5 rows this gives Width 192 and Height 128; a zero count gives 0 rather
    // than an unsigned wrap.
    Level.Width = Columns == 0 ? 0 : (Columns - 1) * 64;
    Level.Height = Rows == 0 ? 0 : (Rows - 1) * 32;
    Level.MapColumns = Columns;
    Level.MapRows = Rows;
    Level.Cells.resize(static_cast<uint64_t>(Columns) * Rows);
    // Object n has kind n, so a cell's layer holds the kind's own number.
    for (uint8_t Kind = 0; Kind <= static_cast<uint8_t>(ETerrainKind::Water); ++Kind)
    {
        Level.ObjectKinds.push_back(static_cast<ETerrainKind>(Kind));
    }
}

FTerrainGridBuilder& FTerrainGridBuilder::Place(uint32_t Column, uint32_t Row, ETerrainLayer Layer, ETerrainKind Kind)
{
    // Cells are stored column by column: cell (Column, Row) is at Column * MapRows + Row, so in a
    // 4 by 5 grid cell (1, 1) is cell 6.
    Level.Cells[static_cast<uint64_t>(Column) * Level.MapRows + Row].Layers[Layer] = static_cast<int16_t>(Kind);
    return *this;
}

FLevel FTerrainGridBuilder::Build() const
{
    return Level;
}
} // namespace Fixture
