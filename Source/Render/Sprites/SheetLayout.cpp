#include "Render/Sprites/SheetLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace
{
uint64_t CeilSqrt(uint64_t Value)
{
    uint64_t Root = static_cast<uint64_t>(std::sqrt(static_cast<double>(Value)));
    while (Root * Root < Value)
    {
        ++Root;
    }
    while (Root > 0 && (Root - 1) * (Root - 1) >= Value)
    {
        --Root;
    }
    return Root;
}

// Cells whose heights share their highest bit: on a shelf of such cells at
// most half of the shelf's height goes to waste.
uint32_t HeightClass(uint32_t Height)
{
    return static_cast<uint32_t>(std::bit_width(Height));
}

// A shelf as long as the class's widest cell, or as the side of a square of
// its area when that is longer, but never so long that the first shelf (as
// tall as the tallest cell) covers more than the class's area.
uint32_t ShelfWidthFor(std::span<const uint32_t> Order, std::span<const FCellSize> Cells, uint32_t Widest,
                       uint32_t MaxSide)
{
    uint64_t Area = 0;
    for (uint32_t Index : Order)
    {
        Area += uint64_t(Cells[Index].Width) * Cells[Index].Height;
    }
    const uint64_t Tallest = std::max<uint32_t>(1, Cells[Order.front()].Height);
    const uint64_t Square = std::min({CeilSqrt(Area), Area / Tallest, uint64_t(MaxSide)});
    return static_cast<uint32_t>(std::max<uint64_t>(Widest, Square));
}

struct FShelfPacker
{
    std::span<const FCellSize> Cells;
    uint32_t MaxSide = 0;
    FSheetLayout Layout;
    uint32_t ShelfWidth = 0;
    uint32_t ShelfX = 0;
    uint32_t ShelfY = 0;

    void OpenPage() { Layout.Pages.push_back({}); }

    // Cells come tallest first, so a shelf is as tall as its first cell.
    void Place(uint32_t Index, bool bNewShelf)
    {
        const FCellSize Cell = Cells[Index];
        if (bNewShelf || ShelfX + uint64_t(Cell.Width) > ShelfWidth)
        {
            OpenShelf(Cell.Height);
        }
        FCellSize& Page = Layout.Pages.back();
        Layout.Cells[Index] = {static_cast<uint32_t>(Layout.Pages.size() - 1), ShelfX, ShelfY};
        ShelfX += Cell.Width;
        Page.Width = std::max(Page.Width, ShelfX);
    }

    void OpenShelf(uint32_t Height)
    {
        if (uint64_t(Layout.Pages.back().Height) + Height > MaxSide)
        {
            OpenPage();
        }
        FCellSize& Page = Layout.Pages.back();
        ShelfX = 0;
        ShelfY = Page.Height;
        Page.Height += Height;
    }

    // A class goes on below the last page when its cells fit that page's
    // width. Its first shelf may stay nearly empty, but it is at most half as
    // tall as the cells of the class that opened the page, one of whose
    // shelves fills that width; the classes below halve again, so all such
    // shelves of a page together waste less than twice that full shelf.
    void PlaceClass(std::span<const uint32_t> Order)
    {
        uint32_t Widest = 0;
        for (uint32_t Index : Order)
        {
            Widest = std::max(Widest, Cells[Index].Width);
        }
        if (Layout.Pages.empty() || Widest > Layout.Pages.back().Width)
        {
            OpenPage();
            ShelfWidth = ShelfWidthFor(Order, Cells, Widest, MaxSide);
        }
        else
        {
            ShelfWidth = Layout.Pages.back().Width;
        }
        for (uint32_t Index : Order)
        {
            Place(Index, Index == Order.front());
        }
    }
};
} // namespace

uint64_t CellArea(std::span<const FCellSize> Cells)
{
    return std::accumulate(Cells.begin(), Cells.end(), uint64_t{0},
                           [](uint64_t Sum, FCellSize Cell) { return Sum + uint64_t(Cell.Width) * Cell.Height; });
}

uint64_t PageArea(const FSheetLayout& Layout)
{
    return CellArea(Layout.Pages);
}

FSheetLayout LayoutShelvesInOrder(std::span<const FCellSize> Cells)
{
    FSheetLayout Layout;
    uint32_t Widest = 0;
    for (const FCellSize Cell : Cells)
    {
        Widest = std::max(Widest, Cell.Width);
    }
    const uint64_t Width = std::max<uint32_t>(512, Widest);
    uint64_t X = 0, Y = 0, ShelfHeight = 0;
    for (const FCellSize Cell : Cells)
    {
        if (Width < X + Cell.Width)
        {
            Y += ShelfHeight;
            X = 0;
            ShelfHeight = 0;
        }
        Layout.Cells.push_back({0, static_cast<uint32_t>(X), static_cast<uint32_t>(std::min<uint64_t>(Y, UINT32_MAX))});
        ShelfHeight = std::max<uint64_t>(ShelfHeight, Cell.Height);
        X += Cell.Width;
    }
    Layout.Pages.push_back(
        {static_cast<uint32_t>(Width), static_cast<uint32_t>(std::min<uint64_t>(Y + ShelfHeight, UINT32_MAX))});
    return Layout;
}

std::optional<FSheetLayout> LayoutShelvesByHeight(std::span<const FCellSize> Cells, uint32_t MaxSide)
{
    for (const FCellSize Cell : Cells)
    {
        if (Cell.Width > MaxSide || Cell.Height > MaxSide)
        {
            return std::nullopt;
        }
    }
    std::vector<uint32_t> Order(Cells.size());
    std::iota(Order.begin(), Order.end(), 0u);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](uint32_t Left, uint32_t Right) { return Cells[Left].Height > Cells[Right].Height; });
    FShelfPacker Packer{Cells, MaxSide};
    Packer.Layout.Cells.resize(Cells.size());
    for (auto First = Order.begin(); First != Order.end();)
    {
        const uint32_t Class = HeightClass(Cells[*First].Height);
        const auto Last =
            std::find_if(First, Order.end(), [&](uint32_t Index) { return HeightClass(Cells[Index].Height) != Class; });
        Packer.PlaceClass(std::span(First, Last));
        First = Last;
    }
    return std::move(Packer.Layout);
}

std::optional<FSheetLayout> LayoutSheet(std::span<const FCellSize> Cells, uint32_t MaxSide)
{
    FSheetLayout InOrder = LayoutShelvesInOrder(Cells);
    const FCellSize Page = InOrder.Pages.front();
    if (Page.Width <= MaxSide && Page.Height <= MaxSide &&
        PageArea(InOrder) <= CompactAreaFactor * CellArea(Cells) + SmallTextureArea)
    {
        return InOrder;
    }
    return LayoutShelvesByHeight(Cells, MaxSide);
}
