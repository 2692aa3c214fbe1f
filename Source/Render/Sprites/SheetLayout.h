#pragma once

// Where the cells of a sprite sheet (each picture with its one-pixel border)
// go on the sheet's textures.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct FCellSize
{
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct FCellPlace
{
    uint32_t Page = 0;
    uint32_t X = 0;
    uint32_t Y = 0;
};

struct FSheetLayout
{
    // The size of each texture.
    std::vector<FCellSize> Pages;
    // One place per cell, in the cells' order.
    std::vector<FCellPlace> Cells;
};

// Shelves in list order on one texture at least 512 wide that grows in height
// only: how every sheet that fits is laid out.
FSheetLayout LayoutShelvesInOrder(std::span<const FCellSize> Cells);

// Shelves of cells sorted by height, on as few textures as fit within MaxSide
// on both axes, whose total area is at most CompactAreaFactor times the
// cells' own. Nothing when a cell alone is larger than MaxSide.
std::optional<FSheetLayout> LayoutShelvesByHeight(std::span<const FCellSize> Cells, uint32_t MaxSide);

inline constexpr uint64_t CompactAreaFactor = 6;
// Below this area a texture's waste does not matter.
inline constexpr uint64_t SmallTextureArea = 512 * 512;

// The list-order layout while it fits within MaxSide and wastes little
// (at most CompactAreaFactor times the cells' area plus SmallTextureArea),
// else the compact one.
std::optional<FSheetLayout> LayoutSheet(std::span<const FCellSize> Cells, uint32_t MaxSide);

uint64_t CellArea(std::span<const FCellSize> Cells);
uint64_t PageArea(const FSheetLayout& Layout);
