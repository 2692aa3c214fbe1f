/*
 * Tests for a seeded generator with two words of state. A fresh FRandom must start from fixed
 * State and Counter words and produce a pinned sequence, whether read raw through Next or bounded
 * through Draw. Every call moves the sequence on, including a draw whose result is 0. Negative and
 * extreme counts must stay inside their range, and a copy must continue the same sequence as the
 * original.
 */
#include "Core/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

using testing::ElementsAre;

TEST(Random, AFreshGeneratorStartsFromTheFixedWords)
{
    const FRandom Random;
    EXPECT_EQ(Random.State, 0xFEABCEFEu);
    EXPECT_EQ(Random.Counter, 0xABCDEFDAu);
}

// Five values from a fresh generator, and its Counter afterwards.
template <typename FValue>
std::pair<std::vector<FValue>, uint32_t> FirstFive(FValue (*Take)(FRandom&))
{
    FRandom Random;
    std::vector<FValue> Values;
    for (int Index = 0; Index < 5; ++Index)
    {
        Values.push_back(Take(Random));
    }
    return {Values, Random.Counter};
}

TEST(Random, FirstFiveRawValuesAndDraws)
{
    const auto [Raw, RawCounter] = FirstFive<uint32_t>([](FRandom& Random) { return Random.Next(); });
    EXPECT_THAT(Raw, ElementsAre(0xAFF3664Cu, 0x0E9FB32Eu, 0x5045ABB4u, 0x799A2BC2u, 0xB8D17D4Au));
    // Five calls move Counter from 0xABCDEFDA to 0xABCDEFDF, one step per call.
    EXPECT_EQ(RawCounter, 0xABCDEFDFu);

    const auto [Drawn, DrawnCounter] = FirstFive<int32_t>([](FRandom& Random) { return Random.Draw(100); });
    EXPECT_THAT(Drawn, ElementsAre(68, 5, 31, 47, 72));
    // Draw steps Counter exactly as Next does: again five steps for five draws.
    EXPECT_EQ(DrawnCounter, 0xABCDEFDFu);
}

// A draw whose value is thrown away still moves the sequence on.
TEST(Random, EveryDrawAdvancesTheGenerator)
{
    FRandom Random;
    // Draw(0) still uses up a value, so the next Draw(100) gives 5, the second value of the fresh
    // sequence.
    EXPECT_EQ(Random.Draw(0), 0);
    EXPECT_EQ(Random.Draw(100), 5);
}

TEST(Random, NegativeCountsGiveValuesDownFromZero)
{
    FRandom Random;
    // With a negative count the result is the positive-count value negated: 68 becomes -68, then 5
    // becomes -5.
    EXPECT_EQ(Random.Draw(-100), -68);
    EXPECT_EQ(Random.Draw(-100), -5);
}

TEST(Random, ExtremeCountsStayInRange)
{
    FRandom Random;
    for (int Index = 0; Index < 1000; ++Index)
    {
        const int32_t High = Random.Draw(INT32_MAX);
        EXPECT_GE(High, 0);
        const int32_t Low = Random.Draw(INT32_MIN);
        EXPECT_LE(Low, 0);
        // Even for INT32_MIN the result stays strictly above it.
        EXPECT_GT(Low, INT32_MIN);
        const int32_t One = Random.Draw(1);
        EXPECT_EQ(One, 0);
    }
}

TEST(Random, ACopyContinuesTheSameSequence)
{
    FRandom Random;
    Random.Next();
    FRandom Copy = Random;
    for (int Index = 0; Index < 10; ++Index)
    {
        // Subtracting 16 shifts the 0..32 range to -16..16; the copy, taken after one Next, must
        // match the original at every step.
        EXPECT_EQ(Copy.Draw(33) - 16, Random.Draw(33) - 16);
    }
}
