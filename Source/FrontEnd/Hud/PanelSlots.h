#pragma once

// What the panel's slots show: the slot number is the animation index in
// panel.gaf (or v-panel.gaf for the overlay slots).

#include <cstddef>
#include <cstdint>

namespace PanelSlot
{
inline constexpr size_t GaugeFrame = 0;
inline constexpr size_t UpperRight = 1;
inline constexpr size_t LowerPanel = 2;
inline constexpr size_t LowSpeedLamp = 3;
inline constexpr size_t SpeedLamp = 4;
inline constexpr size_t AmmoLamp = 5;
inline constexpr size_t TopBorder = 6;
inline constexpr size_t BottomBorder = 7;
inline constexpr size_t LeftBorder = 8;
inline constexpr size_t RightBorder = 9;
inline constexpr size_t ShieldBar = 10;
inline constexpr size_t EnergyBar = 11;
inline constexpr size_t LockLamp = 12;
inline constexpr size_t LowerRight = 13;
inline constexpr size_t UpperLeftAnimated = 14;
inline constexpr size_t UpperLeft = 15;
inline constexpr size_t FirstRadar = 16;
inline constexpr size_t LastRadar = 18;
inline constexpr size_t BriefingTile = 21;

// The slots taken from v-panel.gaf; every other one comes from panel.gaf.
inline constexpr bool IsOverlaySlot(size_t Slot)
{
    return Slot == LowerPanel || (Slot >= TopBorder && Slot <= RightBorder) || Slot == BriefingTile;
}
} // namespace PanelSlot

// One draw in this many lights the out-of-ammo lamp for a moment.
inline constexpr int32_t AmmoFlickerOdds = 53;
