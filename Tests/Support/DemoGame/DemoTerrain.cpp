#include "Support/DemoGame/DemoTerrain.h"

#include "Support/DemoGame/DemoPainter.h"

#include <array>
#include <map>
#include <tuple>

namespace DemoGame
{
namespace
{
using Fixture::FLevelBuilder;

// Block cells are 64 x 32 pixels; a tile's diamond spans two of them each way.
constexpr int32_t BlockWidth = 64;
constexpr int32_t BlockHeight = 32;

// The tile's terrain kinds, by layer: a wall block stands on ground.
void PlaceTile(FLevelBuilder& Builder, uint32_t Column, uint32_t Row, ETileLook Look)
{
    switch (Look)
    {
    case ETileLook::Rock:
        return;
    case ETileLook::Water:
        Builder.Terrain(Column, Row, ETerrainKind::Water);
        return;
    case ETileLook::Wall:
        Builder.Terrain(Column, Row, ETerrainKind::Obstacle);
        break;
    case ETileLook::Ground:
        break;
    }
    Builder.Terrain(Column, Row, ETerrainKind::Ground);
}

uint32_t Blend(uint32_t First, uint32_t Second, uint32_t Percent)
{
    uint32_t Result = 0;
    for (const uint32_t Shift : {0u, 8u, 16u})
    {
        const uint32_t Sum = ((First >> Shift) & 0xFF) + ((Second >> Shift) & 0xFF);
        Result |= (Sum * Percent / 200) << Shift;
    }
    return Result;
}

// Which part of its tile's diamond a half cell shows.
enum class EQuarter : uint8_t
{
    UpperHalf,
    LowerLeft,
    LowerRight,
};

// A wall block is lit from the upper left: its top, the upper half of the
// diamond, is bright, its two lower faces darker, the right one the darkest.
uint32_t HalfColour(ETileLook Look, EQuarter Quarter)
{
    const size_t Part = static_cast<size_t>(Quarter);
    switch (Look)
    {
    case ETileLook::Ground:
        return std::array<uint32_t, 3>{0x4E3D2C, 0x4A3A2A, 0x483828}[Part];
    case ETileLook::Wall:
        return std::array<uint32_t, 3>{0xA4A4B4, 0x7A7A88, 0x585864}[Part];
    case ETileLook::Water:
        return std::array<uint32_t, 3>{0x2648C8, 0x2242BC, 0x2040B8}[Part];
    case ETileLook::Rock:
        break;
    }
    return 0x221C17;
}

// One block cell: its diagonal splits it between two tiles. A rising
// diagonal runs from the bottom-left corner to the top-right one.
struct FBlockLook
{
    bool bRising = false;
    ETileLook Upper = ETileLook::Rock;
    ETileLook Lower = ETileLook::Rock;

    auto operator<=>(const FBlockLook&) const = default;
};

// The lower triangle of a cell is the upper half of the tile above it; the
// upper triangle is a lower quarter of the tile two rows up, its right one
// when the diagonal rises.
FBitmap DrawBlock(const FBlockLook& Look)
{
    const uint32_t Upper = HalfColour(Look.Upper, Look.bRising ? EQuarter::LowerRight : EQuarter::LowerLeft);
    const uint32_t Lower = HalfColour(Look.Lower, EQuarter::UpperHalf);
    const uint16_t Edge = Colour(Blend(Upper, Lower, 70));
    FCanvas Block(BlockWidth, BlockHeight);
    for (int32_t Y = 0; Y < BlockHeight; ++Y)
    {
        for (int32_t X = 0; X < BlockWidth; ++X)
        {
            // Which side of the diagonal the pixel's centre lies on:
            // positive below it, -1..1 on it.
            const int32_t Side =
                Look.bRising ? (2 * Y + 1) * 2 + (2 * X + 1) - 2 * BlockWidth : (2 * Y + 1) * 2 - (2 * X + 1);
            uint16_t Value = Colour(Side > 0 ? Lower : Upper);
            if (Side >= -1 && Side <= 1)
            {
                Value = Edge;
            }
            Block.Set(X, Y, Value);
        }
    }
    return Block.Bitmap(0, 0);
}

FBlockLook LookOfCell(const FTileMap& Tiles, uint32_t Column, uint32_t Row)
{
    const int64_t C = Column;
    const int64_t R = Row;
    if (FTileMap::HoldsTile(Column + 1, Row))
    {
        return {true, Tiles.At(C - 1, R - 2), Tiles.At(C, R - 1)};
    }
    return {false, Tiles.At(C, R - 2), Tiles.At(C - 1, R - 1)};
}

void DrawTerrainBlocks(FLevelBuilder& Builder, const FTileMap& Tiles)
{
    Fixture::FTerrainGraphicsSpec Spec;
    Spec.Columns = Builder.Columns();
    Spec.Rows = Builder.Rows();
    std::map<FBlockLook, uint32_t> Numbers;
    for (uint32_t Row = 0; Row < Spec.Rows; ++Row)
    {
        for (uint32_t Column = 0; Column < Spec.Columns; ++Column)
        {
            const FBlockLook Look = LookOfCell(Tiles, Column, Row);
            auto [Found, bNew] = Numbers.try_emplace(Look, static_cast<uint32_t>(Spec.Blocks.size() + 1));
            if (bNew)
            {
                Spec.Blocks.push_back(DrawBlock(Look));
                const bool bWall = Look.Upper == ETileLook::Wall || Look.Lower == ETileLook::Wall;
                Spec.Depths.push_back(bWall ? 1 : 0);
            }
            Spec.Cells.push_back(Found->second);
        }
    }
    Builder.SetFile(Builder.FilePath(".3dg"), Fixture::WriteTerrainGraphics(Spec));
}
} // namespace

FTileMap::FTileMap(uint32_t Columns, uint32_t Rows)
    : MapColumns(Columns), MapRows(Rows), Looks(static_cast<size_t>(Columns) * Rows, ETileLook::Rock)
{
}

ETileLook FTileMap::At(int64_t Column, int64_t Row) const
{
    if (Column < 0 || Row < 0 || Column >= MapColumns || Row >= MapRows)
    {
        return ETileLook::Rock;
    }
    return Looks[static_cast<size_t>(Row) * MapColumns + static_cast<size_t>(Column)];
}

void FTileMap::Set(uint32_t Column, uint32_t Row, ETileLook Look)
{
    if (HoldsTile(Column, Row) && Column < MapColumns && Row < MapRows)
    {
        Looks[static_cast<size_t>(Row) * MapColumns + Column] = Look;
    }
}

void FTileMap::Fill(uint32_t FirstColumn, uint32_t FirstRow, uint32_t LastColumn, uint32_t LastRow, ETileLook Look)
{
    for (uint32_t Row = FirstRow; Row <= LastRow; ++Row)
    {
        for (uint32_t Column = FirstColumn; Column <= LastColumn; ++Column)
        {
            Set(Column, Row, Look);
        }
    }
}

void FTileMap::SetBlock(uint32_t Column, uint32_t Row, ETileLook Look)
{
    Set(Column, Row, Look);
    Set(Column - 1, Row + 1, Look);
    Set(Column + 1, Row + 1, Look);
    Set(Column, Row + 2, Look);
}

void LayTiles(FLevelBuilder& Builder, const FTileMap& Tiles)
{
    Builder.ClearTerrain();
    for (uint32_t Row = 0; Row < Tiles.Rows(); ++Row)
    {
        for (uint32_t Column = 0; Column < Tiles.Columns(); ++Column)
        {
            PlaceTile(Builder, Column, Row, Tiles.At(Column, Row));
        }
    }
    DrawTerrainBlocks(Builder, Tiles);
}

FVector2 TileCentre(uint32_t Column, uint32_t Row)
{
    return {static_cast<float>((Column + 1) * BlockWidth), static_cast<float>((Row + 2) * BlockHeight)};
}
} // namespace DemoGame
