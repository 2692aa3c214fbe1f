#pragma once

// The texts of the panel's figures. A readout stands in a fixed number of
// digit places on the panel art, so a figure is cut to what those places can
// show rather than running over the picture beside it.

#include "FrontEnd/Hud/PanelTypes.h"

#include <cstdint>
#include <string>

// Truncated toward zero, limited to the 32-bit range; not-a-number is 0.
int32_t TruncateFigure(double Value);

// Zero-padded to Digits characters, a minus sign taking one of them; a value
// beyond what fits shows the nearest one that does.
std::string FormatDigits(int64_t Value, uint32_t Digits);

std::string FormatMoneyReadout(float Money);
std::string FormatAmmoReadout(float Ammo);
// Hundredths of the speed, the last three digits, keeping a minus sign.
std::string FormatSpeedReadout(float Speed);
std::string FormatCoordinateReadout(float Coordinate);
// Hours, minutes and seconds; from 100 hours on it stays at 99:59:59.
std::string FormatClockReadout(uint32_t TimeMs);
// Minutes and seconds, unpadded; time past the end reads 0:0.
std::string FormatSurpriseTime(int32_t TimeMs);
// The one line shown at panel level 1 (the format is translated).
std::string FormatStatusLine(const FPanelStatus& Status);
