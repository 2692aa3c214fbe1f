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
constexpr float SpeedLimitFrom = 1000.0f;

float LimitSpeed(float Speed)
{
    if (std::isnan(Speed))
    {
        return 0.0f;
    }
    if (Speed >= SpeedLimitFrom)
    {
        return SpeedLimit;
    }
    return Speed <= -SpeedLimitFrom ? -SpeedLimit : Speed;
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
    return fmt::format("{:0{}}", Value, std::min<uint32_t>(Digits, 32));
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
    // The product stays in single precision, as the figure itself is: 999.99
    // reads 999, where a double product would give 998.
    const float Scaled = LimitSpeed(Speed) * 100.0f;
    // The remainder keeps the sign: a negative speed reads negative.
    const int32_t Hundredths = TruncateFigure(Scaled) % 1000;
    return fmt::format("{:0{}}", Hundredths, SpeedDigits);
}

std::string FormatCoordinateReadout(float Coordinate)
{
    return FormatDigits(TruncateFigure(Coordinate), CoordinateDigits);
}

std::string FormatClockReadout(uint32_t TimeMs)
{
    return fmt::format("{:02}:{:02}:{:02}", TimeMs / 3600000, TimeMs % 3600000 / 60000, TimeMs % 60000 / 1000);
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
