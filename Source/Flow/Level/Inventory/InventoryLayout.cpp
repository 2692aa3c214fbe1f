/*
 * Computes the inventory window, runs its scroll and close keys, and converts the backdrop's
 * 16-bit pixels.
 */
#include "Flow/Level/Inventory/InventoryLayout.h"

std::optional<FInventoryLayout> ComputeInventoryLayout(int32_t TileWidth, int32_t TileHeight)
{
    if (TileWidth <= 0 || TileHeight <= 0 || TileWidth > 640 || TileHeight > 480)
    {
        return std::nullopt;
    }
    FInventoryLayout Layout;
    // Example with a 100 x 100 tile: SpareX = 540 % 100 = 40, Width = 500, X0 = 70; SpareY = 380 %
    // 100 = 80, Height = 300, Y0 = 90, VisibleRows = 7.
    const int32_t SpareX = (640 - TileWidth) % TileWidth;
    const int32_t SpareY = (480 - TileHeight) % TileHeight;
    Layout.Width = 640 - TileWidth - SpareX;
    Layout.Height = 480 - TileHeight - SpareY;
    Layout.X0 = (TileWidth + SpareX) >> 1;
    Layout.Y0 = (TileHeight + SpareY) >> 1;
    Layout.VisibleRows = Layout.Height / InventoryRowHeight;
    return Layout;
}

void FInventoryScroll::ReadToggle(bool bHeld)
{
    // A press is latched until HandleInventoryKeys consumes it, so a tap that comes and goes
    // between two key handlings is not lost.
    bTogglePressed |= bHeld && !bToggleWasHeld;
    bToggleWasHeld = bHeld;
}

bool FInventoryScroll::HandleInventoryKeys(const FInventoryKeys& Keys)
{
    if (Keys.bClose)
    {
        bRunning = false;
        return true;
    }
    if (bTogglePressed)
    {
        bTogglePressed = false;
        bRunning = false;
        return true;
    }
    if (Keys.bUp)
    {
        Scroll -= Scroll != 0 ? 1 : 0;
        return true;
    }
    if (Keys.bDown)
    {
        // Down stops once the last row is in view; when Total is at most VisibleRows it never
        // moves.
        Scroll += Scroll < Total - VisibleRows ? 1 : 0;
        return true;
    }
    return false;
}

void ConvertX1R5G5B5ToRgba(std::span<const uint16_t> Pixels, std::vector<uint32_t>& Output)
{
    // Five bits widen to eight by repeating the top bits: 31 gives 255, and 16 gives 128 | 4 =
    // 132.
    const auto Widen = [](uint32_t Channel) { return (Channel << 3) | (Channel >> 2); };
    Output.resize(Pixels.size());
    for (size_t Index = 0; Index < Pixels.size(); ++Index)
    {
        const uint32_t Value = Pixels[Index];
        Output[Index] =
            Widen((Value >> 10) & 31) | Widen((Value >> 5) & 31) << 8 | Widen(Value & 31) << 16 | 0xFF000000u;
    }
}
