/*
 * Splits player-typed text into host and port, using CoopPort when there is no colon and returning
 * nothing for empty text, an empty host, or a port that is missing, zero or above 65535.
 */
#include "Coop/Transport/HostPort.h"

std::optional<FHostPort> ParseHostPort(std::string_view Text)
{
    if (Text.empty())
    {
        return std::nullopt;
    }
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string_view::npos)
    {
        return FHostPort{std::string(Text), CoopPort};
    }
    if (Colon == 0)
    {
        return std::nullopt;
    }

    uint32_t Value = 0;
    bool bAnyDigit = false;
    bool bOverflow = false;
    for (size_t Index = Colon + 1; Index < Text.size() && Text[Index] >= '0' && Text[Index] <= '9'; ++Index)
    {
        const uint32_t Digit = static_cast<uint32_t>(Text[Index] - '0');
        bAnyDigit = true;
        // A digit is appended only while the result stays at most 65535, so "h:65535" parses but
        // "h:65536" sets bOverflow and fails.
        if (Value < 6553 || (Value == 6553 && Digit < 6))
        {
            Value = Value * 10 + Digit;
        }
        else
        {
            bOverflow = true;
        }
    }
    if (!bAnyDigit || bOverflow || Value == 0)
    {
        return std::nullopt;
    }
    return FHostPort{std::string(Text.substr(0, Colon)), static_cast<uint16_t>(Value)};
}
