#pragma once

// The inventory screen's geometry, its scroll state and keys, and the
// conversion of the captured game picture that serves as its backdrop.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr int32_t InventoryRowHeight = 40;
inline constexpr int32_t InventoryKeyRepeatMs = 100;

// The largest multiples of the tile that leave at least one tile of margin
// on the 640 x 480 screen, centred.
struct FInventoryLayout
{
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t VisibleRows = 0;
};

// Nothing for a tile without width or height.
std::optional<FInventoryLayout> ComputeInventoryLayout(int32_t TileWidth, int32_t TileHeight);

// The keys the screen reads, held now.
struct FInventoryKeys
{
    bool bClose = false;
    bool bUp = false;
    bool bDown = false;
};

struct FInventoryScroll
{
    int32_t Scroll = 0;
    int32_t Total = 0;
    int32_t VisibleRows = 0;
    bool bRunning = true;
    bool bTogglePressed = false;
    // Starts held: the key that opened the screen must be let go first.
    bool bToggleWasHeld = true;
    int32_t RepeatTimerMs = InventoryKeyRepeatMs;

    // Notes a fresh press of the screen's own key.
    void ReadToggle(bool bHeld);
    // One reading of the keys; true when a key acted.
    bool HandleInventoryKeys(const FInventoryKeys& Keys);
    bool ShowsUpArrow() const { return Scroll > 0; }
    bool ShowsDownArrow() const { return Scroll < Total - VisibleRows; }
};

// RGB555 to 32-bit RGBA (bytes R, G, B, A in memory), opaque.
void ConvertX1R5G5B5ToRgba(std::span<const uint16_t> Pixels, std::vector<uint32_t>& Output);
