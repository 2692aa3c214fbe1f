/*
 * Tests the value parsers that read ints, indices, floats, comma-separated float pairs, points and
 * compass directions from text. Each parser returns an empty optional for text it refuses, and the
 * tables pin both the accepted values and the refused forms. Floats are compared bit for bit
 * through Bits. A seeded random test checks ParseFloat against std::from_chars on generated
 * decimals, with FromChars as the reference and RandomDecimal producing the inputs.
 */
#include "Resources/Values/ValueParsers.h"
#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace
{
uint32_t Bits(float Value)
{
    // Comparing bit patterns tells -0 from 0 and one rounding step from the next, which == on
    // floats would not.
    return std::bit_cast<uint32_t>(Value);
}

std::optional<float> FromChars(const std::string& Text, std::errc& Error)
{
    float Value = 0.0f;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // The error is passed out even on failure, so the caller can tell an out-of-range result from
    // bad syntax.
    Error = Result.ec;
    // Text that parses only in part counts as refused, as ParseFloat refuses it.
    if (Result.ec != std::errc{} || Result.ptr != Text.data() + Text.size())
    {
        return std::nullopt;
    }
    return Value;
}

// A random decimal that the float syntax accepts: up to 40 digits, a point
// anywhere, an exponent around the float range.
std::string RandomDecimal(std::mt19937_64& Random)
{
    std::uniform_int_distribution<int> DigitCount(1, 40);
    std::uniform_int_distribution<int> Digit(0, 9);
    std::uniform_int_distribution<int> Exponent(-60, 45);
    std::uniform_int_distribution<int> Coin(0, 3);
    // A minus sign goes on about one text in four.
    std::string Text = Coin(Random) == 0 ? "-" : "";
    const int Count = DigitCount(Random);
    // Point may equal Count, and then the loop never reaches it and the text has no point.
    const int Point = std::uniform_int_distribution<int>(0, Count)(Random);
    for (int Index = 0; Index < Count; ++Index)
    {
        // Even at the chosen index, a point is written only three times in four.
        if (Index == Point && Coin(Random) != 0)
        {
            Text += '.';
        }
        Text += static_cast<char>('0' + Digit(Random));
    }
    if (Coin(Random) != 0)
    {
        Text += 'e';
        // The exponent is the drawn value less the number of digits after the point; for Count 5,
        // Point 2 and a draw of 10, this gives a text like "12.345e7".
        Text += std::to_string(Exponent(Random) - (Count - Point));
    }
    return Text;
}
} // namespace

TEST(ParseInt, AcceptsOnlyWholeDecimalInts)
{
    EXPECT_EQ(ParseInt("1"), 1);
    EXPECT_EQ(ParseInt("-1"), -1);
    EXPECT_EQ(ParseInt("2147483647"), 2147483647);
    EXPECT_EQ(ParseInt("-2147483648"), -2147483647 - 1);
    // Surrounding spaces and tabs are ignored, and leading zeros are accepted.
    EXPECT_EQ(ParseInt("  42\t"), 42);
    EXPECT_EQ(ParseInt("007"), 7);
    // These are refused: values outside int32, a plus sign, any fraction, exponent or hex form,
    // inner spaces, and text with no digits.
    for (const char* Refused :
         {"2147483648", "-2147483649", "99999999999999999999", "+1", "1.0", "1 2", "-", "", " ", "0x10", "1e3", "--1"})
    {
        EXPECT_FALSE(ParseInt(Refused)) << Refused;
    }
}

TEST(ParseIndex, KeepsToTheIndexRange)
{
    EXPECT_EQ(ParseIndex("1"), 1);
    EXPECT_EQ(ParseIndex(" 0 "), 0);
    // 2147483623 is the largest index accepted; 2147483624 and above are refused, as is any
    // negative value.
    EXPECT_EQ(ParseIndex("2147483623"), 2147483623);
    for (const char* Refused : {"-1", "2147483624", "2147483647", "2147483648", "x"})
    {
        EXPECT_FALSE(ParseIndex(Refused)) << Refused;
    }
}

struct FFloatCase
{
    const char* Text;
    uint32_t ExpectedBits;
};

void PrintTo(const FFloatCase& Case, std::ostream* Stream)
{
    *Stream << Fixture::EscapeForName(Case.Text);
}

class ParseFloatAccepts : public testing::TestWithParam<FFloatCase>
{
};

TEST_P(ParseFloatAccepts, RoundsCorrectlyToSinglePrecision)
{
    const std::optional<float> Value = ParseFloat(GetParam().Text);
    ASSERT_TRUE(Value.has_value()) << GetParam().Text;
    EXPECT_EQ(Bits(*Value), GetParam().ExpectedBits) << GetParam().Text;
}

// Each case gives the exact IEEE single-precision bits expected, so a value one unit off fails.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFloatAccepts,
    testing::Values(FFloatCase{"0", 0x00000000}, FFloatCase{"-0", 0x80000000}, FFloatCase{"-0.000e-999999", 0x80000000},
                    FFloatCase{"0e99999999999999999999", 0x00000000}, FFloatCase{"1e3", 0x447A0000},
                    FFloatCase{"1E+3", 0x447A0000}, FFloatCase{"1000.", 0x447A0000}, FFloatCase{"5", 0x40A00000},
                    FFloatCase{".5", 0x3F000000}, FFloatCase{"-.5", 0xBF000000}, FFloatCase{"5.25", 0x40A80000},
                    FFloatCase{" \t1.5\r ", 0x3FC00000}, FFloatCase{"0.1", 0x3DCCCCCD},
                    // Ties go to the even neighbour.
                    FFloatCase{"16777217", 0x4B800000}, FFloatCase{"16777219", 0x4B800002},
                    // Rounded through a double first, this would tie to 1.
                    FFloatCase{"1.000000059604644776257986737988403547205962240695953369140625", 0x3F800001},
                    // Subnormals are kept, down to the smallest.
                    FFloatCase{"1e-40", 0x000116C2}, FFloatCase{"1.401298464324817e-45", 0x00000001},
                    FFloatCase{"7.0064923216240854e-46", 0x00000001}, FFloatCase{"1.17549421e-38", 0x007FFFFF},
                    FFloatCase{"1.17549435e-38", 0x00800000}, FFloatCase{"3.4028234663852886e38", 0x7F7FFFFF},
                    FFloatCase{"340282356779733661637539395458142568447", 0x7F7FFFFF},
                    FFloatCase{"2147483520", 0x4EFFFFFF}, FFloatCase{"-2147483648", 0xCF000000},
                    // Far more digits than matter: the tail still decides the rounding.
                    FFloatCase{"16777217.000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "000000000000000000000000000000000000000000000000000000000000000000000000000000001",
                               0x4B800001},
                    FFloatCase{"000000000000000000000000000000000000000000000000000123.5e-2", 0x3F9E147B}));

// Besides bad syntax, a value is refused when it rounds to infinity or when a non-zero value
// rounds to zero, while zero with any exponent is still accepted.
// "340282356779733661637539395458142568448" is the midpoint above the largest float and is
// refused, while one less rounds down to 0x7F7FFFFF. The long 7.006...e-46 is half the smallest
// subnormal and ties to zero, while the shorter 7.0064923216240854e-46 lies just above it and
// gives 0x00000001.
TEST(ParseFloat, RefusesWhatIsNotAFiniteDecimal)
{
    for (const char* Refused :
         {"",
          " ",
          ".",
          "-",
          "-.",
          "1e",
          "1e+",
          "1e-",
          "+1",
          "0x10",
          "1,5",
          "1.5.",
          "1..5",
          "e5",
          ".e5",
          "1 5",
          "1e5.5",
          "1e39",
          "-1e39",
          "3.5e38",
          "340282356779733661637539395458142568448",
          "1e-50",
          "-1e-46",
          "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-"
          "46",
          "1e99999999999999999999",
          "inf",
          "INF",
          "-infinity",
          "Infinity",
          "nan",
          "NaN",
          "nan(1)",
          "1f",
          "1.0f"})
    {
        EXPECT_FALSE(ParseFloat(Refused)) << Refused;
    }
}

TEST(ParseFloat, ForwardEntryBehavesTheSame)
{
    // ParseFloatForward returns the same value as ParseFloat and, like it, refuses trailing text.
    EXPECT_EQ(ParseFloatForward("2.5"), 2.5f);
    EXPECT_FALSE(ParseFloatForward("2.5x"));
}

TEST(ParseFloat, AgreesWithFromCharsOnRandomDecimals)
{
    // A fixed seed keeps the 200000 texts the same on every run.
    std::mt19937_64 Random(20261214);
    int Compared = 0;
    for (int Round = 0; Round < 200000; ++Round)
    {
        const std::string Text = RandomDecimal(Random);
        std::errc Error{};
        const std::optional<float> Expected = FromChars(Text, Error);
        const std::optional<float> Value = ParseFloat(Text);
        // A zero from from_chars is compared only when the text has no non-zero digit, because
        // ParseFloat refuses a non-zero text that rounds to zero.
        if (Expected && (*Expected != 0.0f || Text.find_first_of("123456789") == std::string::npos))
        {
            ASSERT_TRUE(Value.has_value()) << Text;
            ASSERT_EQ(Bits(*Value), Bits(*Expected)) << Text;
            ++Compared;
        }
        else if (Error == std::errc::result_out_of_range && Value)
        {
            // A library may call a subnormal out of range; the value must then
            // still be one.
            ASSERT_LT(std::fabs(*Value), std::numeric_limits<float>::min()) << Text;
        }
    }
    // Requiring more than half the rounds to be compared keeps the test from passing while
    // skipping most texts.
    EXPECT_GT(Compared, 100000);
}

TEST(ParseFloatPair, SplitsAtTheFirstComma)
{
    EXPECT_EQ(ParseFloatPair("1,2"), std::pair(1.0f, 2.0f));
    EXPECT_EQ(ParseFloatPair(" 1 , 2 "), std::pair(1.0f, 2.0f));
    // A pair accepts values beyond the int range, unlike ParsePoint.
    EXPECT_EQ(ParseFloatPair("3e9,1"), std::pair(3e9f, 1.0f));
    // A pair needs exactly one comma with a number on each side; a third value, an empty side or
    // another separator is refused.
    for (const char* Refused : {"1,2,3", ",2", "1,", "", "1", "1;2", "a,b"})
    {
        EXPECT_FALSE(ParseFloatPair(Refused)) << Refused;
    }
}

TEST(ParsePoint, KeepsBothCoordinatesInTheIntRange)
{
    EXPECT_TRUE(ParsePoint("-2147483648, 0"));
    // 2147483520 is the largest float below 2^31, the bit pattern 0x4EFFFFFF accepted in the float
    // table.
    EXPECT_TRUE(ParsePoint("2147483520, -2147483648"));
    EXPECT_EQ(ParsePoint("10.5,-3"), std::pair(10.5f, -3.0f));
    // A coordinate is refused when it rounds outside the int range: 2147483648 is 2^31, and
    // -2147483904 is the next float below -2^31. NaN and a third value are refused as well.
    for (const char* Refused : {"2147483648, 0", "0, -2147483904", "3e9,1", "nan, 0", "1,2,3"})
    {
        EXPECT_FALSE(ParsePoint(Refused)) << Refused;
    }
}

TEST(ParseDirection, ReadsCompassWordsAndSteps)
{
    // Compass words count up in steps of three from sw at 0 through s, se, e, ne, n and nw to w at
    // 21, and a "_k" suffix adds k, from 0 to 2. So se_2 is 6 + 2 = 8 and e_002 is 9 + 2 = 11.
    // Words ignore case, the step may have spaces around it, and the empty text gives 24.
    const std::pair<const char*, int> Accepted[] = {{"", 24},     {"SW", 0},     {"sw_2", 2}, {"s", 3},  {"n", 15},
                                                    {"n_1", 16},  {"se_2", 8},   {"SE_2", 8}, {"w", 21}, {"w_ 1 ", 22},
                                                    {"Nw_0", 18}, {"e_002", 11}, {"ne", 12}};
    for (const auto& [Text, Expected] : Accepted)
    {
        EXPECT_EQ(ParseDirection(Text), Expected) << Text;
    }
    // These are refused: a step above 2 or with a sign, a suffix without digits, a second suffix,
    // spaces around the word, and any other word.
    for (const char* Refused : {"se_3", "se_-1", "x", "north", " n", "n ", "n_", "n_ ", "n_1_2", "n_+1", "_1", "nn"})
    {
        EXPECT_FALSE(ParseDirection(Refused)) << Refused;
    }
}
