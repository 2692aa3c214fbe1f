/*
 * Checks StepDownedDrift, which moves a downed enemy's screen position along a square spiral: each
 * call moves it by Velocity, and at each turn Velocity rotates a quarter and LegLength grows by
 * 30. Outside the level it only turns, without moving. DriftTurns finds each turn by watching
 * LegLength change and records where it happened.
 */
#include "Core/Directions.h"
#include "Game/Ai/EnemyDownedDrift.h"
#include "Support/World/MotionFixtures.h"

#include <gtest/gtest.h>

using Fixture::OpenLevel;

namespace
{
struct FTurn
{
    float X;
    float Y;
    FVector2 Velocity;
    uint32_t LegLength;
};

// Steps until the drift has turned Count times, recording where each turn
// happened.
std::vector<FTurn> DriftTurns(FDownedDrift& Drift, FMotionState& Motion, const FLevel& Level, size_t Count)
{
    std::vector<FTurn> Turns;
    // The 10000-call cap keeps the loop finite if the drift never turns Count times.
    for (int Call = 0; Call < 10000 && Turns.size() < Count; ++Call)
    {
        const uint32_t Before = Drift.LegLength;
        StepDownedDrift(Drift, Motion, Level, 14);
        if (Drift.LegLength != Before)
        {
            Turns.push_back({Motion.Position.X, Motion.Position.Y, Drift.Velocity, Drift.LegLength});
        }
    }
    return Turns;
}
} // namespace

TEST(DownedDrift, SpiralsOutFromItsStart)
{
    const FLevel Level = OpenLevel(1100, 600);
    FDownedDrift Drift;
    FMotionState Motion = Fixture::StateAt({1001, 517});
    StepDownedDrift(Drift, Motion, Level, 14);
    // A default drift moves half a pixel on the first 14 ms step, and WorldPosition is kept in
    // line with Position.
    EXPECT_EQ(Motion.Position, (FVector2{1001.5f, 517}));
    EXPECT_EQ(Motion.WorldPosition, ScreenToWorld(Motion.Position));
    const std::vector<FTurn> Turns = DriftTurns(Drift, Motion, Level, 3);
    ASSERT_EQ(Turns.size(), 3u);
    // The turns rotate Velocity a quarter each time, (0,−3) then (−3,0) then (0,3), while
    // LegLength grows 62, 92, 122.
    const FTurn Expected[] = {
        {1024, 517, {0, -3}, 62},
        {1024, 496, {-3, 0}, 92},
        {1012, 496, {0, 3}, 122},
    };
    for (size_t Index = 0; Index < 3; ++Index)
    {
        EXPECT_EQ(Turns[Index].X, Expected[Index].X) << Index;
        EXPECT_EQ(Turns[Index].Y, Expected[Index].Y) << Index;
        EXPECT_EQ(Turns[Index].Velocity, Expected[Index].Velocity) << Index;
        EXPECT_EQ(Turns[Index].LegLength, Expected[Index].LegLength) << Index;
    }
}

TEST(DownedDrift, TurnsTwiceInARowOnACommonMultiple)
{
    const FLevel Level = OpenLevel(1100, 600);
    FDownedDrift Drift{{3, 0}, 30};
    FMotionState Motion = Fixture::StateAt({57, 45});
    StepDownedDrift(Drift, Motion, Level, 14);
    EXPECT_EQ(Motion.Position, (FVector2{60, 45}));
    // At x = 60 the drift turns on two calls running without moving, from leg 30 to 60 and then to
    // 90.
    StepDownedDrift(Drift, Motion, Level, 14);
    EXPECT_EQ(Motion.Position, (FVector2{60, 45}));
    EXPECT_EQ(Drift.Velocity, (FVector2{0, -3}));
    EXPECT_EQ(Drift.LegLength, 60u);
    StepDownedDrift(Drift, Motion, Level, 14);
    EXPECT_EQ(Motion.Position, (FVector2{60, 45}));
    EXPECT_EQ(Drift.Velocity, (FVector2{-3, 0}));
    EXPECT_EQ(Drift.LegLength, 90u);
}

TEST(DownedDrift, OutsideTheLevelOnlyTurns)
{
    const FLevel Level = OpenLevel(1100, 600);
    // One point just outside each edge; x = 1100 and y = 600 already count as outside.
    for (const FVector2 Outside : {FVector2{-1, 45}, FVector2{45, -0.5f}, FVector2{1100, 45}, FVector2{45, 600}})
    {
        FDownedDrift Drift{{3, 0}, 31};
        FMotionState Motion = Fixture::StateAt(Outside);
        const FVector2 Turned[] = {{0, -3}, {-3, 0}, {0, 3}, {3, 0}};
        for (int Call = 0; Call < 4; ++Call)
        {
            StepDownedDrift(Drift, Motion, Level, 14);
            EXPECT_EQ(Motion.Position, Outside);
            EXPECT_EQ(Drift.Velocity, Turned[Call]);
            // Leg 31 grows by 30 on each call: 61, 91, 121, 151.
            EXPECT_EQ(Drift.LegLength, 31u + 30u * (Call + 1));
        }
    }
}

TEST(DownedDrift, TurnSpeedFollowsTheStepLength)
{
    const FLevel Level = OpenLevel(1100, 600);
    FDownedDrift Drift{{0, 2}, 32};
    FMotionState Motion = Fixture::StateAt({64, 64});
    StepDownedDrift(Drift, Motion, Level, 7);
    // 1.5 is 3 × 7 / 14: the speed of 3 seen on 14 ms steps, scaled to this 7 ms step.
    EXPECT_EQ(Drift.Velocity, (FVector2{1.5f, 0}));
    // A zero velocity stays zero; a zero length still turns.
    FDownedDrift Still{{0, 0}, 0};
    StepDownedDrift(Still, Motion, Level, 14);
    EXPECT_EQ(Still.Velocity, (FVector2{0, 0}));
    EXPECT_EQ(Still.LegLength, 30u);
}
