/*
 * Parses a decimal text and converts it to the nearest float, with ties going to even.
 * FDecimalScanner accepts an optional '-', digits with at most one '.', and an optional exponent,
 * and it must consume the whole text. It yields the significant digits and a decimal place.
 * ConvertDecimal returns a signed zero, rejects places beyond the float range, tries one float
 * operation for short inputs and otherwise divides big integers. Values that overflow, and
 * non-zero values that would round to zero, give nullopt.
 */
#include "Resources/Values/DecimalToFloat.h"

#include "Resources/Values/BigUnsigned.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// A float's exact midpoints have at most 113 significant decimal digits, so
// 125 kept digits plus a sticky digit for the dropped non-zero ones decide
// every rounding as the full text would.
constexpr size_t MaxKeptDigits = 125;
// Exponents beyond this are far outside the float range either way.
constexpr int64_t ExponentSaturation = 1000000000;
// Every decimal from 10^39 on overflows; every one below 10^-46 rounds to zero
// (the smallest subnormal's half is about 7.0e-46).
constexpr int64_t HighestDecimalPlace = 39;
// Place -45 means a value of at least 10^-46.
constexpr int64_t LowestDecimalPlace = -45;
// The step between subnormal floats is 2^-149.
constexpr int SmallestUlpExponent = -149;
constexpr int MantissaBits = 24;

// A syntactically valid decimal as 0.Digits x 10^Place, Digits without
// leading zeros.
struct FDecimal
{
    bool bNegative = false;
    std::string Digits;
    bool bSticky = false;
    // "12.5" is Digits "125" with Place 2, and "0.05" is Digits "5" with Place -1.
    int64_t Place = 0;
};

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

class FDecimalScanner
{
public:
    explicit FDecimalScanner(std::string_view InText) : Text(InText) {}

    std::optional<FDecimal> Scan()
    {
        if (Peek() == '-')
        {
            Result.bNegative = true;
            ++Position;
        }
        if (!ScanMantissa() || !ScanExponent() || Position != Text.size())
        {
            return std::nullopt;
        }
        return std::move(Result);
    }

private:
    char Peek() const { return Position < Text.size() ? Text[Position] : '\0'; }

    bool ScanMantissa()
    {
        bool bSeenPoint = false;
        bool bSeenDigit = false;
        for (; Position < Text.size(); ++Position)
        {
            const char C = Text[Position];
            if (C == '.' && !bSeenPoint)
            {
                bSeenPoint = true;
            }
            else if (IsDigit(C))
            {
                bSeenDigit = true;
                AddDigit(C, bSeenPoint);
            }
            else
            {
                break;
            }
        }
        return bSeenDigit;
    }

    void AddDigit(char C, bool bAfterPoint)
    {
        // Leading zeros are not kept; after the point each one moves the place down, as in "0.05".
        if (Result.Digits.empty() && C == '0')
        {
            Result.Place -= bAfterPoint ? 1 : 0;
            return;
        }
        // Past MaxKeptDigits, digits are dropped but still raise the place before the point, and
        // any non-zero one sets the sticky flag.
        if (Result.Digits.size() < MaxKeptDigits)
        {
            Result.Digits.push_back(C);
        }
        else if (C != '0')
        {
            Result.bSticky = true;
        }
        Result.Place += bAfterPoint ? 0 : 1;
    }

    bool ScanExponent()
    {
        if (Peek() != 'e' && Peek() != 'E')
        {
            return true;
        }
        ++Position;
        bool bNegative = false;
        if (Peek() == '+' || Peek() == '-')
        {
            bNegative = Peek() == '-';
            ++Position;
        }
        if (!IsDigit(Peek()))
        {
            return false;
        }
        int64_t Exponent = 0;
        for (; IsDigit(Peek()); ++Position)
        {
            // Saturating the exponent keeps a long run of exponent digits from overflowing.
            Exponent = std::min(Exponent * 10 + (Peek() - '0'), ExponentSaturation);
        }
        Result.Place += bNegative ? -Exponent : Exponent;
        return true;
    }

    std::string_view Text;
    size_t Position = 0;
    FDecimal Result;
};

uint64_t DigitsValue(std::string_view Digits)
{
    uint64_t Value = 0;
    for (const char C : Digits)
    {
        Value = Value * 10 + static_cast<uint64_t>(C - '0');
    }
    return Value;
}

float WithSign(float Magnitude, bool bNegative)
{
    return bNegative ? -Magnitude : Magnitude;
}

// Short decimals whose digits and power of ten are both exact floats: one
// float operation rounds them correctly.
std::optional<float> TryExactFloatPath(uint64_t Mantissa, int64_t Exponent)
{
    static constexpr float PowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    // Below 2^24 the digits form an exact float, and 10^0 through 10^10 are exact too (5^10 =
    // 9765625 < 2^24), so the single operation does the only rounding. Exponents outside ±10 fall
    // through to the exact path.
    if (Mantissa >= (1u << MantissaBits) || Exponent < -10 || Exponent > 10)
    {
        return std::nullopt;
    }
    const float Value = static_cast<float>(Mantissa);
    return Exponent < 0 ? Value / PowersOfTen[-Exponent] : Value * PowersOfTen[Exponent];
}

// Floor of log2(Numerator / Denominator), both non-zero.
int FloorLog2OfRatio(const FBigUnsigned& Numerator, const FBigUnsigned& Denominator)
{
    // The bit lengths put the ratio's log2 at Estimate or Estimate - 1, and comparing Numerator
    // with Denominator * 2^Estimate picks which. For 3/2, Estimate is 1, and 3 < 4 gives 0.
    const int Estimate = static_cast<int>(Numerator.BitLength()) - static_cast<int>(Denominator.BitLength());
    FBigUnsigned Top = Numerator;
    FBigUnsigned Bottom = Denominator;
    if (Estimate >= 0)
    {
        Bottom.ShiftLeft(static_cast<uint32_t>(Estimate));
    }
    else
    {
        Top.ShiftLeft(static_cast<uint32_t>(-Estimate));
    }
    return Top.Compare(Bottom) >= 0 ? Estimate : Estimate - 1;
}

// Numerator / Denominator rounded to the nearest multiple of 2^UlpExponent,
// in units of it; the quotient is below 2^24 before rounding.
uint32_t RoundedQuotient(FBigUnsigned Numerator, FBigUnsigned Denominator, int UlpExponent)
{
    if (UlpExponent < 0)
    {
        Numerator.ShiftLeft(static_cast<uint32_t>(-UlpExponent));
    }
    else
    {
        Denominator.ShiftLeft(static_cast<uint32_t>(UlpExponent));
    }
    // Long division finds one quotient bit per step, from bit 23 down, subtracting Denominator *
    // 2^Bit whenever the remainder allows.
    FBigUnsigned Step = Denominator;
    Step.ShiftLeft(MantissaBits - 1);
    uint32_t Quotient = 0;
    for (int Bit = MantissaBits - 1; Bit >= 0; --Bit)
    {
        if (Numerator.Compare(Step) >= 0)
        {
            Numerator.Subtract(Step);
            Quotient |= 1u << Bit;
        }
        Step.ShiftRightOne();
    }
    // Doubling the remainder compares it with half the denominator: above half rounds up, and an
    // exact half rounds to an even quotient. A round-up to 2^24 still gives an exact float through
    // ldexp.
    Numerator.ShiftLeft(1);
    const int Half = Numerator.Compare(Denominator);
    if (Half > 0 || (Half == 0 && (Quotient & 1u) != 0))
    {
        ++Quotient;
    }
    return Quotient;
}

std::optional<float> ExactConversion(const std::string& Digits, int64_t Exponent)
{
    FBigUnsigned Numerator;
    for (const char C : Digits)
    {
        Numerator.MultiplyAdd(10, static_cast<uint32_t>(C - '0'));
    }
    FBigUnsigned Denominator(1);
    if (Exponent >= 0)
    {
        Numerator.MultiplyByPowerOfTen(static_cast<uint32_t>(Exponent));
    }
    else
    {
        Denominator.MultiplyByPowerOfTen(static_cast<uint32_t>(-Exponent));
    }
    const int Log2 = FloorLog2OfRatio(Numerator, Denominator);
    // A floor log2 above 127 means the value is at least 2^128, beyond the largest float.
    if (Log2 > 127)
    {
        return std::nullopt;
    }
    // 24 significant bits put the unit 23 bits below the leading one; subnormals keep the unit at
    // 2^-149 and so have fewer bits. For 1.5, Log2 is 0, the unit is 2^-23 and Units is 12582912.
    const int UlpExponent = std::max(Log2 - (MantissaBits - 1), SmallestUlpExponent);
    const uint32_t Units = RoundedQuotient(std::move(Numerator), std::move(Denominator), UlpExponent);
    const float Value = std::ldexp(static_cast<float>(Units), UlpExponent);
    // Zero units means the value rounded to zero, and inf means rounding carried it past the
    // largest float; both give nullopt.
    if (Units == 0 || std::isinf(Value))
    {
        return std::nullopt;
    }
    return Value;
}

std::optional<float> ConvertDecimal(FDecimal& Decimal)
{
    // No kept digits means the text was all zeros, as in "-0.0", which gives a signed zero.
    if (Decimal.Digits.empty())
    {
        return WithSign(0.0f, Decimal.bNegative);
    }
    if (Decimal.Place > HighestDecimalPlace || Decimal.Place < LowestDecimalPlace)
    {
        return std::nullopt;
    }
    if (Decimal.bSticky)
    {
        // The extra '1' makes the kept digits strictly greater than their prefix, so a dropped
        // non-zero tail still tips a tie upward.
        Decimal.Digits.push_back('1');
    }
    // Digits starts with a non-zero digit, so this loop stops before emptying it.
    while (Decimal.Digits.back() == '0')
    {
        Decimal.Digits.pop_back();
    }
    // The value is now Digits read as an integer times 10^Exponent: "12.5" gives 125 × 10^-1.
    const int64_t Exponent = Decimal.Place - static_cast<int64_t>(Decimal.Digits.size());
    if (Decimal.Digits.size() <= 7)
    {
        if (const auto Fast = TryExactFloatPath(DigitsValue(Decimal.Digits), Exponent))
        {
            return WithSign(*Fast, Decimal.bNegative);
        }
    }
    const auto Magnitude = ExactConversion(Decimal.Digits, Exponent);
    if (!Magnitude)
    {
        return std::nullopt;
    }
    return WithSign(*Magnitude, Decimal.bNegative);
}
} // namespace

std::optional<float> DecimalToFloat(std::string_view Text)
{
    std::optional<FDecimal> Decimal = FDecimalScanner(Text).Scan();
    if (!Decimal)
    {
        return std::nullopt;
    }
    return ConvertDecimal(*Decimal);
}
