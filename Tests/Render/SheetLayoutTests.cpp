// Where a sprite sheet's pictures go on its textures: within the device's
// largest texture, in memory bounded by the pictures, never overlapping.

#include "Render/Sprites/SheetLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{
// Cells of pictures of the given size, each with its one-pixel border.
void AddPictures(std::vector<FCellSize>& Cells, size_t Count, uint32_t Width, uint32_t Height)
{
    // Each picture gets a one-pixel border on every side, so its cell is two pixels wider and two
    // taller than the picture. For example, a 9 x 14 glyph becomes an 11 x 16 cell. Count equal
    // cells are appended after whatever Cells already holds.
    Cells.insert(Cells.end(), Count, FCellSize{Width + 2, Height + 2});
}

std::vector<FCellSize> Pictures(size_t Count, uint32_t Width, uint32_t Height)
{
    std::vector<FCellSize> Cells;
    AddPictures(Cells, Count, Width, Height);
    return Cells;
}

// Many sizes from 1 to Longest on either side, narrow, wide and square, in
// no order: a fixed sequence of a small linear congruential generator.
std::vector<FCellSize> MixedPictures(size_t Count, uint32_t Longest)
{
    std::vector<FCellSize> Cells;
    uint32_t State = 12345;
    const auto Next = [&State](uint32_t Bound)
    {
        // Unsigned arithmetic wraps modulo 2^32, so every run and platform produces the same
        // sequence. The low bits of such a generator repeat with short periods, so eight of them
        // are shifted away before taking the bound.
        State = State * 1103515245u + 12345u;
        return (State >> 8) % Bound;
    };
    for (size_t Index = 0; Index < Count; ++Index)
    {
        // Next(13) yields 0 to 12, so Long is a power of two from 1 to 4096, capped at Longest,
        // and Short falls in 1 to Long. With Longest 4094, a 4096 draw becomes 4094, whose cell is
        // exactly 4096 once AddPictures adds the border.
        const uint32_t Long = std::min(1u << Next(13), Longest), Short = 1 + Next(Long);
        // A fair coin decides whether the long side is the height or the width, giving both tall
        // and wide pictures. When Short equals Long the picture is square.
        const bool bTall = Next(2) == 0;
        AddPictures(Cells, 1, bTall ? Short : Long, bTall ? Long : Short);
    }
    return Cells;
}

// The cells are half-open rectangles, so two cells that only touch edges do not overlap. They
// overlap only when they are on the same page and their ranges cross on both axes.
bool Overlap(FCellSize SizeA, FCellPlace A, FCellSize SizeB, FCellPlace B)
{
    return A.Page == B.Page && A.X < B.X + SizeB.Width && B.X < A.X + SizeA.Width && A.Y < B.Y + SizeB.Height &&
           B.Y < A.Y + SizeA.Height;
}

// Checks every rule a layout must keep. Each page fits the device. The summed page area stays
// within the area bound. Each cell lies on an existing page and inside it, and no two cells
// overlap. The overlap check compares all pairs, so its cost is quadratic in the cell count. An
// ASSERT failure here returns only from this helper, not from the calling test.
void ExpectSound(const FSheetLayout& Layout, const std::vector<FCellSize>& Cells, uint32_t MaxSide)
{
    for (const FCellSize Page : Layout.Pages)
    {
        EXPECT_LE(Page.Width, MaxSide);
        EXPECT_LE(Page.Height, MaxSide);
    }
    // The total page area may exceed CompactAreaFactor times the cell area only by one
    // SmallTextureArea allowance.
    EXPECT_LE(PageArea(Layout), CompactAreaFactor * CellArea(Cells) + SmallTextureArea);
    ASSERT_EQ(Layout.Cells.size(), Cells.size());
    for (size_t Index = 0; Index < Cells.size(); ++Index)
    {
        const FCellPlace Place = Layout.Cells[Index];
        // This is an ASSERT so that the page lookups below never index past Pages.
        ASSERT_LT(Place.Page, Layout.Pages.size()) << Index;
        EXPECT_LE(Place.X + Cells[Index].Width, Layout.Pages[Place.Page].Width) << Index;
        EXPECT_LE(Place.Y + Cells[Index].Height, Layout.Pages[Place.Page].Height) << Index;
        for (size_t Other = 0; Other < Index; ++Other)
        {
            ASSERT_FALSE(Overlap(Cells[Index], Place, Cells[Other], Layout.Cells[Other])) << Index << " " << Other;
        }
    }
}

struct FLayoutCase
{
    std::string Name;
    std::vector<FCellSize> Cells;
    uint32_t MaxSide = 16384;
    // Laid out in list order on one page, as before sheets could outgrow it.
    bool bInOrder = false;
    // Expected number of pages. Zero skips the page-count check, as the mixed-size cases use.
    size_t Pages = 1;
};

std::vector<FLayoutCase> LayoutCases()
{
    std::vector<FLayoutCase> Table;
    // The fields are filled by position: Name, Cells, MaxSide, bInOrder, Pages. The omitted ones
    // keep their defaults.
    Table.push_back({"glyphs", Pictures(224, 9, 14), 16384, true});
    Table.push_back({"one large picture", Pictures(1, 4096, 4096), 16384, true});
    // A 4094 picture plus its border is a 4096 cell, exactly filling the smallest device's side.
    Table.push_back({"a 4096 x 4096 picture on the smallest device", Pictures(1, 4094, 4094), 4096, true});
    Table.push_back({"200 of 500 x 100", Pictures(200, 500, 100)});
    Table.push_back({"64 of 256 x 256", Pictures(64, 256, 256)});
    Table.push_back({"64 of 256 x 256 on the smallest device", Pictures(64, 256, 256), 4096});
    std::vector<FCellSize> Pairs;
    for (int Pair = 0; Pair < 4; ++Pair)
    {
        AddPictures(Pairs, 1, 1, 4096);
        AddPictures(Pairs, 1, 4096, 1);
    }
    Table.push_back({"four pairs of 1 x 4096 and 4096 x 1", Pairs, 16384, false, 2});
    std::vector<FCellSize> TallAndSmall = Pictures(1, 1, 4096);
    AddPictures(TallAndSmall, 500, 16, 16);
    Table.push_back({"a tall line and many small pictures", TallAndSmall, 16384, false, 2});
    std::vector<FCellSize> LargeAndIcons = Pictures(64, 256, 256);
    AddPictures(LargeAndIcons, 20, 16, 16);
    Table.push_back({"large frames and a few icons", LargeAndIcons});
    // Forty 1002 x 1002 cells cannot share one 4096 texture. The case expects them to be spread
    // over three.
    Table.push_back({"more than one texture holds", Pictures(40, 1000, 1000), 4096, false, 3});
    Table.push_back({"mixed sizes", MixedPictures(300, 4096), 16384, false, 0});
    Table.push_back({"mixed sizes on the smallest device", MixedPictures(300, 4094), 4096, false, 0});
    return Table;
}

TEST(SheetLayout, FitsTheDeviceInMemoryBoundedByThePictures)
{
    for (const FLayoutCase& Case : LayoutCases())
    {
        SCOPED_TRACE(Case.Name);
        const std::optional<FSheetLayout> Layout = LayoutSheet(Case.Cells, Case.MaxSide);
        ASSERT_TRUE(Layout.has_value());
        ExpectSound(*Layout, Case.Cells, Case.MaxSide);
        if (Case.Pages != 0)
        {
            EXPECT_EQ(Layout->Pages.size(), Case.Pages);
        }
        // The result counts as kept in order only when LayoutSheet produced one page with exactly
        // the in-order layout's size. So bInOrder cases expect that choice, and every other case
        // expects a different one.
        const FSheetLayout InOrder = LayoutShelvesInOrder(Case.Cells);
        const bool bKeptInOrder = Layout->Pages.size() == 1 && Layout->Pages[0].Width == InOrder.Pages[0].Width &&
                                  Layout->Pages[0].Height == InOrder.Pages[0].Height;
        EXPECT_EQ(bKeptInOrder, Case.bInOrder);
        // The compact layout alone keeps the bound without the small
        // texture's allowance.
        const std::optional<FSheetLayout> Compact = LayoutShelvesByHeight(Case.Cells, Case.MaxSide);
        ASSERT_TRUE(Compact.has_value());
        ExpectSound(*Compact, Case.Cells, Case.MaxSide);
        // The same bound as in ExpectSound, but without the SmallTextureArea allowance.
        EXPECT_LE(PageArea(*Compact), CompactAreaFactor * CellArea(Case.Cells));
    }
}

TEST(SheetLayout, SheetsThatFitKeepTheirListOrderShelves)
{
    // 300 + 2 + 210 + 2 > 512: the second picture starts the second shelf.
    std::vector<FCellSize> Cells = Pictures(1, 300, 10);
    AddPictures(Cells, 1, 210, 10);
    AddPictures(Cells, 1, 100, 4);
    const std::optional<FSheetLayout> Layout = LayoutSheet(Cells, 16384);
    ASSERT_TRUE(Layout.has_value());
    ASSERT_EQ(Layout->Pages.size(), 1u);
    // The cells are 302 x 12, 212 x 12 and 102 x 6. 302 + 212 > 512, so the second cell opens a
    // shelf at Y 12. The third fits beside it at X 212 because 212 + 102 <= 512. Two shelves of
    // height 12 give 24.
    EXPECT_EQ(Layout->Pages[0].Width, 512u);
    EXPECT_EQ(Layout->Pages[0].Height, 24u);
    EXPECT_EQ(Layout->Cells[1].Y, 12u);
    EXPECT_EQ(Layout->Cells[2].X, 212u);
}

TEST(SheetLayout, APictureLargerThanTheDeviceTakesIsRefused)
{
    for (const FCellSize Cell : {FCellSize{4098, 3}, FCellSize{3, 4098}})
    {
        std::vector<FCellSize> Cells = Pictures(10, 16, 16);
        Cells.push_back(Cell);
        // A cell 4098 long on either side exceeds a 4096 device, so the whole sheet is refused.
        // The same cells succeed once the device side reaches 4098.
        EXPECT_FALSE(LayoutSheet(Cells, 4096).has_value());
        EXPECT_TRUE(LayoutSheet(Cells, 4098).has_value());
    }
}
} // namespace
