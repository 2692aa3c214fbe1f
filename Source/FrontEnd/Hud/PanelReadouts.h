#pragma once

// The texts of the panel's figures. A readout is padded with zeros to the
// digit places of its panel art; a larger figure is written whole and runs
// over the art rather than showing a number the player does not have.

#include "FrontEnd/Hud/PanelTypes.h"

#include <cstdint>
#include <string>

// Truncated toward zero, limited to the 32-bit range; not-a-number is 0.
int32_t TruncateFigure(double Value);

// Zero-padded to at least Digits characters, a minus sign taking one of them.
std::string FormatDigits(int64_t Value, uint32_t Digits);

std::string FormatMoneyReadout(float Money);
std::string FormatAmmoReadout(float Ammo);
// Hundredths of the speed, the last three digits, keeping a minus sign; a
// speed of a thousand or more counts as 999 first.
std::string FormatSpeedReadout(float Speed);
std::string FormatCoordinateReadout(float Coordinate);
// Hours, minutes and seconds, each at least two digits.
std::string FormatClockReadout(uint32_t TimeMs);
// Minutes and seconds, unpadded; time past the end reads 0:0.
std::string FormatSurpriseTime(int32_t TimeMs);
// The one line shown at panel level 1 (the format is translated).
std::string FormatStatusLine(const FPanelStatus& Status);
