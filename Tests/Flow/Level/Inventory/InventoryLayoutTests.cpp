// The inventory screen's geometry, scrolling keys and backdrop conversion.

#include "Flow/Level/Inventory/InventoryLayout.h"

#include <gtest/gtest.h>

namespace
{
TEST(InventoryLayout, TheTileDecidesTheFrameAndTheVisibleRows)
{
    // Tile size in; frame size, frame origin and visible rows out. For 60 by 40 tiles the frame is
    // 540 by 440, centred in 640 by 480 at (640 - 540) / 2 = 50 and (480 - 440) / 2 = 20.
    const struct
    {
        int32_t TileW, TileH, W, H, X0, Y0, Rows;
    } Cases[] = {
        {60, 40, 540, 440, 50, 20, 11},
        {64, 64, 576, 384, 32, 48, 9},
        {640, 480, 0, 0, 320, 240, 0},
    };
    for (const auto& Case : Cases)
    {
        const auto Layout = ComputeInventoryLayout(Case.TileW, Case.TileH);
        ASSERT_TRUE(Layout);
        EXPECT_EQ(Layout->Width, Case.W);
        EXPECT_EQ(Layout->Height, Case.H);
        EXPECT_EQ(Layout->X0, Case.X0);
        EXPECT_EQ(Layout->Y0, Case.Y0);
        EXPECT_EQ(Layout->VisibleRows, Case.Rows);
    }
    // A zero or negative tile side gives no layout at all.
    EXPECT_FALSE(ComputeInventoryLayout(0, 40));
    EXPECT_FALSE(ComputeInventoryLayout(60, -1));
}

// With 15 rows and 10 visible the scroll stops at 15 - 10 = 5, although 8 presses are made; a
// press at the end still counts as handled.
TEST(InventoryScroll, ArrowsStopAtTheEndsAndTheArrowsShowUntilThen)
{
    FInventoryScroll Scroll;
    Scroll.Total = 15;
    Scroll.VisibleRows = 10;
    EXPECT_FALSE(Scroll.ShowsUpArrow());
    for (int Press = 0; Press < 8; ++Press)
    {
        EXPECT_TRUE(Scroll.HandleInventoryKeys({.bDown = true}));
    }
    EXPECT_EQ(Scroll.Scroll, 5);
    EXPECT_FALSE(Scroll.ShowsDownArrow());
    EXPECT_TRUE(Scroll.ShowsUpArrow());
    for (int Press = 0; Press < 8; ++Press)
    {
        Scroll.HandleInventoryKeys({.bUp = true});
    }
    EXPECT_EQ(Scroll.Scroll, 0);
    // No key is not handled and keeps the screen running; close is handled and stops it.
    EXPECT_FALSE(Scroll.HandleInventoryKeys({}));
    EXPECT_TRUE(Scroll.bRunning);
    EXPECT_TRUE(Scroll.HandleInventoryKeys({.bClose = true}));
    EXPECT_FALSE(Scroll.bRunning);
}

// The opening key still held across two reads must not close the screen; only a release and then a
// fresh press close it.
TEST(InventoryScroll, TheKeyThatOpenedTheScreenMustBeLetGoFirst)
{
    FInventoryScroll Scroll;
    Scroll.ReadToggle(true);
    Scroll.ReadToggle(true);
    EXPECT_FALSE(Scroll.HandleInventoryKeys({}));
    Scroll.ReadToggle(false);
    Scroll.ReadToggle(true);
    EXPECT_TRUE(Scroll.HandleInventoryKeys({}));
    EXPECT_FALSE(Scroll.bRunning);
}

// Alpha is always 0xFF, red lands in the low byte, and the top bit of the input is ignored: in
// 0x8421 each channel is 1, which widens to 0x08, while 31 widens to 0xFF.
TEST(InventoryBackdrop, FiveBitChannelsWidenToEightBits)
{
    std::vector<uint32_t> Out;
    ConvertX1R5G5B5ToRgba(std::vector<uint16_t>{0x7FFF, 0x0000, 0x7C00, 0x03E0, 0x001F, 0x8421}, Out);
    EXPECT_EQ(Out, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF080808}));
}
} // namespace
