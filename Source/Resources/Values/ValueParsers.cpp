/*
 * Strict text-to-number readers for property values: ParseInt and ParseFloat trim the text and
 * accept only a complete number, the index, point and pair readers add range checks on top, and
 * ParseDirection maps a compass word with an optional step onto 0..23. Any failure, overflow
 * included, gives an empty optional rather than a partial value.
 */
#include "Resources/Values/ValueParsers.h"

#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/DecimalToFloat.h"

#include <array>
#include <cstdint>

namespace
{
// The bounds of the int range as exact floats: 2^31 lies outside it, -2^31 inside.
constexpr float IntRangeTop = 2147483648.0f;
constexpr float IntRangeBottom = -2147483648.0f;
constexpr int LargestIndex = 2147483623;

constexpr std::array<std::string_view, 8> CompassWords = {"sw", "s", "se", "e", "ne", "n", "nw", "w"};

// Splits at the first comma only; a second comma stays in the right side, which then fails to
// parse, so "1,2,3" gives no value. Each side is trimmed by ParseFloat.
std::optional<std::pair<float, float>> ParseCommaPair(std::string_view Text)
{
    const size_t Comma = Text.find(',');
    if (Text.empty() || Comma == std::string_view::npos)
    {
        return std::nullopt;
    }
    const std::optional<float> First = ParseFloat(Text.substr(0, Comma));
    const std::optional<float> Second = ParseFloat(Text.substr(Comma + 1));
    if (!First || !Second)
    {
        return std::nullopt;
    }
    return std::pair{*First, *Second};
}

// Half-open range: -2147483648.0f passes, while 2147483648.0f and anything above it fail, so a
// point such as 3e9 is rejected.
bool IsInIntRange(float Value)
{
    return Value >= IntRangeBottom && Value < IntRangeTop;
}

// Gives the position in CompassWords, 0 for "sw" through 7 for "w"; the match is exact and
// case-sensitive, so the caller lower-cases first.
std::optional<int> CompassSector(std::string_view Word)
{
    for (size_t Sector = 0; Sector < CompassWords.size(); ++Sector)
    {
        if (CompassWords[Sector] == Word)
        {
            return static_cast<int>(Sector);
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<int> ParseInt(std::string_view Text)
{
    Text = Trim(Text);
    const bool bNegative = !Text.empty() && Text.front() == '-';
    const std::string_view Digits = bNegative ? Text.substr(1) : Text;
    if (Digits.empty())
    {
        return std::nullopt;
    }
    // Accumulated as a magnitude so that -2147483648 fits.
    const int64_t Limit = bNegative ? 2147483648LL : 2147483647LL;
    int64_t Magnitude = 0;
    for (const char C : Digits)
    {
        if (C < '0' || C > '9')
        {
            return std::nullopt;
        }
        // The limit is checked after every digit, so Magnitude stays at most 2^31 and the next
        // step cannot overflow int64; a leading '+' or an inner space fails as a non-digit.
        Magnitude = Magnitude * 10 + (C - '0');
        if (Magnitude > Limit)
        {
            return std::nullopt;
        }
    }
    return static_cast<int>(bNegative ? -Magnitude : Magnitude);
}

std::optional<int> ParseIndex(std::string_view Text)
{
    const std::optional<int> Value = ParseInt(Text);
    if (!Value || *Value < 0 || *Value > LargestIndex)
    {
        return std::nullopt;
    }
    return Value;
}

std::optional<float> ParseFloat(std::string_view Text)
{
    return DecimalToFloat(Trim(Text));
}

std::optional<float> ParseFloatForward(std::string_view Text)
{
    return ParseFloat(Text);
}

std::optional<std::pair<float, float>> ParseFloatPair(std::string_view Text)
{
    return ParseCommaPair(Text);
}

std::optional<std::pair<float, float>> ParsePoint(std::string_view Text)
{
    const auto Pair = ParseCommaPair(Text);
    if (!Pair || !IsInIntRange(Pair->first) || !IsInIntRange(Pair->second))
    {
        return std::nullopt;
    }
    return Pair;
}

std::optional<int> ParseDirection(std::string_view Text)
{
    if (Text.empty())
    {
        return 24;
    }
    const std::string Lower = ToLowerAscii(Text);
    const size_t Underscore = Lower.find('_');
    const std::optional<int> Sector = CompassSector(std::string_view(Lower).substr(0, Underscore));
    if (!Sector)
    {
        return std::nullopt;
    }
    if (Underscore == std::string::npos)
    {
        // Without a step the sector's first value is used: "ne" is sector 4, giving 12.
        return *Sector * 3;
    }
    // The step goes through ParseInt: "ne_2" gives 4*3+2 = 14, while "ne_" or "ne_3" give no
    // value.
    const std::optional<int> Step = ParseInt(std::string_view(Lower).substr(Underscore + 1));
    if (!Step || *Step < 0 || *Step > 2)
    {
        return std::nullopt;
    }
    return *Sector * 3 + *Step;
}
