#include "FrontEnd/Hud/PanelReadouts.h"

#include "Resources/Text/TextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t MoneyDigits = 8;
constexpr uint32_t AmmoDigits = 8;
constexpr uint32_t SpeedDigits = 3;
constexpr uint32_t CoordinateDigits = 4;
constexpr float SpeedLimit = 999.0f;
constexpr uint32_t LongestClockMs = ((99u * 60 + 59) * 60 + 59) * 1000 + 999;

int64_t PowerOfTen(uint32_t Exponent)
{
    int64_t Result = 1;
    for (uint32_t Index = 0; Index < Exponent; ++Index)
    {
        Result *= 10;
    }
    return Result;
}

// Percent of a maximum in whole numbers; 0 for a maximum that truncates to 0.
int64_t Percent(float Value, float Maximum)
{
    const int64_t Whole = TruncateFigure(Maximum);
    return Whole == 0 ? 0 : int64_t{TruncateFigure(Value)} * 100 / Whole;
}
} // namespace

int32_t TruncateFigure(double Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(std::trunc(Value), Lowest, Highest));
}

std::string FormatDigits(int64_t Value, uint32_t Digits)
{
    Digits = std::clamp<uint32_t>(Digits, 1, 18);
    const int64_t Highest = PowerOfTen(Digits) - 1;
    const int64_t Lowest = -(PowerOfTen(Digits - 1) - 1);
    return fmt::format("{:0{}}", std::clamp(Value, Lowest, Highest), Digits);
}

std::string FormatMoneyReadout(float Money)
{
    return FormatDigits(TruncateFigure(Money), MoneyDigits) + " $";
}

std::string FormatAmmoReadout(float Ammo)
{
    return FormatDigits(TruncateFigure(Ammo), AmmoDigits);
}

std::string FormatSpeedReadout(float Speed)
{
    const float Limited = std::isnan(Speed) ? 0.0f : std::clamp(Speed, -SpeedLimit, SpeedLimit);
    // The remainder keeps the sign: a negative speed reads negative.
    const int32_t Hundredths = TruncateFigure(Limited * 100.0f) % 1000;
    return fmt::format("{:0{}}", Hundredths, SpeedDigits);
}

std::string FormatCoordinateReadout(float Coordinate)
{
    return FormatDigits(TruncateFigure(Coordinate), CoordinateDigits);
}

std::string FormatClockReadout(uint32_t TimeMs)
{
    const uint32_t Shown = std::min(TimeMs, LongestClockMs);
    return fmt::format("{:02}:{:02}:{:02}", Shown / 3600000, Shown % 3600000 / 60000, Shown % 60000 / 1000);
}

std::string FormatSurpriseTime(int32_t TimeMs)
{
    // A surprise that ran past its end shows as over, not as negative time.
    const int32_t Left = std::max(TimeMs, 0);
    const int32_t Minutes = Left / 60000;
    return fmt::format("{}:{}", Minutes, Left / 1000 - Minutes * 60);
}

std::string FormatStatusLine(const FPanelStatus& Status)
{
    return FormatText("SHIELD : %d / 100      ENERGY : %d / 100      AMMO : %d      CASH : %d $",
                      {Percent(Status.Shield, Status.ShieldMax), Percent(Status.Energy, Status.EnergyMax),
                       TruncateFigure(Status.Ammo), TruncateFigure(Status.Money)});
}
