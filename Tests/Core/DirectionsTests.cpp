#include "Core/Directions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
FVector2 UnitAt(double Degrees)
{
    const double Radians = Degrees * std::numbers::pi / 180.0;
    return {static_cast<float>(std::sin(Radians)), static_cast<float>(std::cos(Radians))};
}
} // namespace

TEST(Directions, WrapDirectionReducesAnyIntegerToTheCompass)
{
    const std::pair<int, int> Cases[] = {{0, 0}, {23, 23}, {24, 0}, {25, 1}, {-1, 23}, {-24, 0}, {-25, 23}, {49, 1}};
    for (const auto& [Direction, Expected] : Cases)
    {
        EXPECT_EQ(WrapDirection(Direction), Expected) << Direction;
    }
}

TEST(Directions, DirectionComponentIsTheTenthSineOfTheTable)
{
    const std::pair<int, float> Cases[] = {{0, 0.0f},         {1, 0.0258819f},   {3, 0.0707107f},   {6, 0.1f},
                                           {7, 0.0965926f},   {12, 0.0f},        {13, -0.0258819f}, {18, -0.1f},
                                           {23, -0.0258819f}, {-1, -0.0258819f}, {30, 0.1f}};
    for (const auto& [Direction, Expected] : Cases)
    {
        EXPECT_EQ(DirectionComponent(Direction), Expected) << Direction;
    }
}

TEST(Directions, RotatedDirectionVectorTurnsFromPlusYTowardPlusX)
{
    EXPECT_EQ(RotatedDirectionVector(0, 0), (FVector2{0.0f, 0.1f}));
    EXPECT_EQ(RotatedDirectionVector(6, 0), (FVector2{0.1f, 0.0f}));
    EXPECT_EQ(RotatedDirectionVector(12, 0), (FVector2{0.0f, -0.1f}));
    EXPECT_EQ(RotatedDirectionVector(2, 4), (FVector2{0.1f, 0.0f}));
    // Offset 18: a quarter turn back, the sideways axis.
    EXPECT_EQ(RotatedDirectionVector(0, 18), (FVector2{-0.1f, 0.0f}));
    EXPECT_EQ(RotatedDirectionVector(6, 18), (FVector2{0.0f, 0.1f}));
}

TEST(Directions, FindDirectionInvertsRotatedDirectionVector)
{
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        EXPECT_EQ(FindDirection(RotatedDirectionVector(Direction, 0)), Direction);
    }
}

TEST(Directions, FindDirectionOfTheAxesAndSpecialVectors)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const std::pair<FVector2, int> Cases[] = {
        {{0.0f, 0.0f}, 24},  {{1.0f, 0.0f}, 6},    {{0.0f, 1.0f}, 0}, {{0.0f, -1.0f}, 12},
        {{-1.0f, 0.0f}, 18}, {{-0.001f, 1.0f}, 0}, {{NaN, 1.0f}, 24}, {{1.0f, NaN}, 24},
    };
    for (const auto& [Vector, Expected] : Cases)
    {
        EXPECT_EQ(FindDirection(Vector), Expected) << Vector.X << ", " << Vector.Y;
    }
}

// Each direction owns the 15-degree sector centred on it.
TEST(Directions, FindDirectionRoundsToTheNearestFifteenDegrees)
{
    for (int Tenth = 0; Tenth < 3600; Tenth += 7)
    {
        const double Degrees = Tenth / 10.0;
        const double Steps = Degrees / 15.0 + 0.5;
        if (std::abs(Steps - std::round(Steps)) < 0.01)
        {
            continue; // too near a sector edge for this plain reckoning
        }
        const int Expected = static_cast<int>(std::floor(Steps)) % 24;
        EXPECT_EQ(FindDirection(UnitAt(Degrees)), Expected) << Degrees;
    }
}

TEST(Directions, DirectionDistanceCountsStepsTheShortWayRound)
{
    const std::tuple<int, int, int> Cases[] = {{0, 23, 1}, {3, 15, 12}, {5, 24, 0},  {24, 5, 0}, {4, 4, 0},
                                               {2, 20, 6}, {20, 2, 6},  {0, 11, 11}, {0, 13, 11}};
    for (const auto& [A, B, Expected] : Cases)
    {
        EXPECT_EQ(DirectionDistance(A, B), Expected) << A << " to " << B;
    }
}

TEST(Directions, StepTowardOnRingTakesOneStepAndWrapsAtHalfTheRing)
{
    const std::tuple<int, int, int, int> Cases[] = {
        {1, 48, 48, 48},
        {48, 1, 48, 1},
        {1, 25, 48, 48},
        {2, 3, 48, 3},
        {5, 5, 48, 5},
        {10, 3, 48, 9},
        {3, 10, 48, 4},
        {25, 1, 48, 26},
        {1, 13, 24, 24},
        {13, 1, 24, 14},
        {1, 12, 24, 2},
        {12, 1, 24, 11},
        // An odd ring takes its wrap-around step from the truncated half on.
        {1, 3, 5, 5},
        {3, 1, 5, 4},
        {1, 2, 5, 2},
        {5, 1, 5, 1},
    };
    for (const auto& [A, B, Ring, Expected] : Cases)
    {
        EXPECT_EQ(StepTowardOnRing(A, B, Ring), Expected) << A << " toward " << B << " on " << Ring;
    }
}

TEST(Directions, DegreesToSectorCountsWhole30DegreeSectors)
{
    const std::pair<float, int> Cases[] = {{0.0f, 0},
                                           {29.9f, 0},
                                           {30.0f, 1},
                                           {359.9f, 11},
                                           {360.0f, 12},
                                           {361.0f, 0},
                                           {721.0f, 12},
                                           {-30.0f, -1},
                                           // Out of range: the processor's 0x80000000.
                                           {std::numeric_limits<float>::quiet_NaN(), -2},
                                           {1e10f, -2}};
    for (const auto& [Degrees, Expected] : Cases)
    {
        EXPECT_EQ(DegreesToSector(Degrees), Expected) << Degrees;
    }
}

TEST(Coordinates, ScreenToWorldMapsTileStepsOntoTheTileEdge)
{
    const float Edge = static_cast<float>(35.7770881652832);
    EXPECT_EQ(ScreenToWorld({64.0f, 0.0f}), (FVector2{Edge, -Edge}));
    EXPECT_EQ(ScreenToWorld({0.0f, 32.0f}), (FVector2{Edge, Edge}));
    EXPECT_EQ(WorldToScreen({1.0f, 0.0f}),
              (FVector2{static_cast<float>(0.8944271802902222), static_cast<float>(0.4472135901451111)}));
}

TEST(Coordinates, WorldToScreenUndoesScreenToWorld)
{
    const FVector2 Cases[] = {{0.0f, 0.0f}, {64.0f, 32.0f}, {-100.5f, 7.25f}, {1234.0f, -987.0f}, {0.001f, 3000.0f}};
    for (const FVector2& Screen : Cases)
    {
        const FVector2 Back = WorldToScreen(ScreenToWorld(Screen));
        const float Tolerance = 1e-6f * (1.0f + std::abs(Screen.X) + std::abs(Screen.Y));
        EXPECT_NEAR(Back.X, Screen.X, Tolerance);
        EXPECT_NEAR(Back.Y, Screen.Y, Tolerance);
    }
}

TEST(Coordinates, ScreenDirectionTableHoldsTheProjectedDirectionVectors)
{
    EXPECT_EQ(ScreenDirectionTable[0], (FVector2{-0.0894427f, 0.0447214f}));
    EXPECT_EQ(ScreenDirectionTable[9], (FVector2{0.126491f, 0.0f}));
    EXPECT_EQ(ScreenDirectionTable[16], (FVector2{-0.0327383f, -0.0610905f}));
    EXPECT_EQ(ScreenDirectionTable[23], (FVector2{-0.109545f, 0.0316228f}));
    // Six significant digits: within 5e-7 of the projection.
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        const FVector2 Projected = WorldToScreen(RotatedDirectionVector(Direction, 0));
        EXPECT_NEAR(ScreenDirectionTable[Direction].X, Projected.X, 6e-7f) << Direction;
        EXPECT_NEAR(ScreenDirectionTable[Direction].Y, Projected.Y, 6e-7f) << Direction;
    }
}
