/*
 * Exercises the motion code with Google Test. It covers the per-frame Propel velocity step,
 * StepMotion's heading countdown, level clamping, object contacts, mines and damage, wall bounces,
 * momentum exchange, the steering helpers and the mapping of keys and demo flags to control
 * commands. Bodies come from the MotionFixtures helpers and are driven in fixed 14 ms steps, and
 * the expected numbers follow from that step. Objects passed to StepMotion live in a local vector
 * that the call may change and point into. The push tests call MoveObjects after every StepMotion,
 * so a pushed crate keeps moving by itself in the same round. One test sets the process-wide
 * bCoopClient flag and clears it again before it checks anything.
 */
#include "Core/Directions.h"
#include "Game/Motion/MotionCommands.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/ProcessGlobals.h"
#include "Support/World/MotionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Fixture::CraftProperties;
using Fixture::OpenLevel;
using Fixture::StateAt;
using Fixture::StateAtWorld;

// Builds a command holding forward thrust. The key-mapping test below shows that Thrust 1 means
// forward and Thrust 2 means reverse.
FControlCommand Forward()
{
    FControlCommand Command;
    Command.Thrust = 1;
    return Command;
}

// A body that does nothing but turn: no thrust, no velocity.
struct FTurningBody
{
    FMotionProperties Props;
    FMotionState State;
    FLevel Level = OpenLevel();
    FTerrainCollision Terrain;

    FTurningBody(int32_t Heading, int32_t TargetHeading)
    {
        // With a 50 ms turn timeout and the default 14 ms step, the heading moves about once every
        // three to four calls, which the countdown tests rely on.
        Props.TurnTimeout = 50;
        State.Heading = Heading;
        State.TargetHeading = TargetHeading;
    }

    // Runs one StepMotion with an empty object list and no owner or player contact, so only
    // turning and free movement can happen.
    void Step(uint8_t Turn = 0, uint32_t ElapsedMs = 14)
    {
        FControlCommand Command;
        Command.Turn = Turn;
        StepMotion(State, Props, Command, ElapsedMs, Terrain, Level, {}, nullptr, nullptr);
    }
};

TEST(MotionPropel, StationaryBulletMovesByTheDirectionTable)
{
    FMotionProperties Props;
    Props.ThrustInitial = Props.ThrustMin = Props.ThrustMax = 300.0f;
    Props.Weight = 1.0f;
    Props.SpeedMax = 300.0f;
    Props.Elasticity = Props.Grip = 1.0f;
    Props.FrictionFactor = {1.0f, 1.0f};
    Props.Radius = 20.0f;
    // Checks each of the 24 directions: with full thrust, weight 1 and friction factor 1, one
    // frame's move should equal 300 times the unit direction vector.
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        FMotionState State;
        State.Thrust = 300.0f;
        State.Direction = Direction;
        const FVector2 Moved = State.Propel(Props, Forward(), 1.0f);
        const FVector2 Expected = RotatedDirectionVector(Direction, 0);
        EXPECT_NEAR(Moved.X, 300.0f * Expected.X, 0.01f) << Direction;
        EXPECT_NEAR(Moved.Y, 300.0f * Expected.Y, 0.01f) << Direction;
    }
}

TEST(MotionPropel, FrictionThresholdScalesWithTheSubStep)
{
    FMotionProperties Props = CraftProperties();
    FMotionState State;
    State.bInertiaActive = 1;
    Props.bUseInertia = 0;
    Props.FrictionFactor = {1.0f, 1.0f};
    Props.FrictionThreshold = {0.5f, 0.5f};
    // 0.4 is below the full-frame threshold but above it at half a frame
    // (k = 2 halves the threshold to 0.25).
    State.Inertia = {0.4f, 0.0f};
    State.InertiaSpeed = 0.4f;
    // Works on a copy so that State can be reused unchanged for the half-frame case below.
    FMotionState Slow = State;
    // At a full frame, 0.4 is under the 0.5 threshold, so the velocity is dropped entirely, the
    // speed becomes zero and the inertia flag is cleared.
    EXPECT_EQ(Slow.Propel(Props, {}, 1.0f), FVector2{});
    EXPECT_EQ(Slow.InertiaSpeed, 0.0f);
    EXPECT_EQ(Slow.bInertiaActive, 0);

    // At k = 2 the 0.4 velocity is spread over two sub-steps, so one sub-step moves 0.4 / 2 = 0.2
    // and the stored speed stays 0.4.
    const FVector2 Moved = State.Propel(Props, {}, 2.0f);
    EXPECT_FLOAT_EQ(Moved.X, 0.2f);
    EXPECT_FLOAT_EQ(State.InertiaSpeed, 0.4f);
    // The speed fell below 1, so the collision inertia is no longer carried.
    EXPECT_EQ(State.bInertiaActive, 0);
}

TEST(MotionPropel, ReverseDecelerationAndStrafeLimits)
{
    FMotionProperties Props = CraftProperties();
    Props.ThrustMin = -1.0f;
    FMotionState State;
    FControlCommand Reverse;
    Reverse.Thrust = 2;
    State.Thrust = 2.0f;
    // Reverse thrust lowers 2.0 to 0.5 and then to -1.0, a fall of 1.5 per call here; the second
    // value is also ThrustMin.
    State.Propel(Props, Reverse, 1.0f);
    EXPECT_FLOAT_EQ(State.Thrust, 0.5f);
    State.Propel(Props, Reverse, 1.0f);
    EXPECT_FLOAT_EQ(State.Thrust, -1.0f);

    // A strafe of -2 is raised to ThrustMin = -1: the sideways velocity is
    // one step of the sideways axis before friction.
    FMotionState Strafing;
    Props.FrictionFactor = {1.0f, 1.0f};
    Props.FrictionThreshold = {0.0f, 0.0f};
    Props.bUseInertia = 0;
    FControlCommand Left;
    Left.Strafe = -2.0f;
    const FVector2 Moved = Strafing.Propel(Props, Left, 1.0f);
    // The expected sideways step is the negated rotated vector, because the strafe is negative and
    // is clamped to a magnitude of one.
    const FVector2 Side = RotatedDirectionVector(0, 18);
    EXPECT_FLOAT_EQ(Moved.X, -Side.X);
    EXPECT_FLOAT_EQ(Moved.Y, -Side.Y);
}

TEST(MotionPropel, WeightlessBodyIsNotDriven)
{
    FMotionProperties Props = CraftProperties();
    // A zero weight must not produce a move or a non-finite speed, even though Propel presumably
    // divides by the weight.
    Props.Weight = 0.0f;
    FMotionState State;
    const FVector2 Moved = State.Propel(Props, Forward(), 1.0f);
    EXPECT_EQ(Moved, FVector2{});
    EXPECT_TRUE(std::isfinite(State.InertiaSpeed));
}

TEST(StepMotion, CraftMovesForwardLikeTheSelfCheck)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    const FMotionProperties Props = CraftProperties();
    // PrevPosition is set far from Position so the body counts as moving and takes the full
    // movement path rather than the resting one.
    FMotionState State = StateAt({2000.0f, 2000.0f}, 9);
    State.PrevPosition = {0.0f, 0.0f};
    for (int Step = 0; Step < 20; ++Step)
    {
        // A null return means no object was hit, which holds here because the list is empty.
        EXPECT_EQ(StepMotion(State, Props, Forward(), 14, Terrain, Level, {}, nullptr, nullptr), nullptr);
    }
    // After 20 forward steps the thrust has built up to exactly 20 and the timer reads 1000. The
    // move is purely horizontal on screen, and the world position stays in step with the screen
    // position.
    EXPECT_EQ(State.Thrust, 20.0f);
    EXPECT_GT(State.Position.X, 2000.0f);
    EXPECT_NEAR(State.Position.Y, 2000.0f, 0.01f);
    EXPECT_EQ(State.ThrustTimer, 1000u);
    EXPECT_EQ(State.WorldPosition, ScreenToWorld(State.Position));
}

TEST(StepMotion, RestingBodyOnlyLosesThrust)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    FMotionProperties Props = CraftProperties();
    Props.DecelerationStep = 0.2f;
    FMotionState State = StateAt({500.0f, 500.0f});
    // PrevPosition is given a different value so that the expectation on the next check proves
    // StepMotion copied Position into it.
    State.PrevPosition = {1.0f, 1.0f};
    State.Thrust = 0.3f;
    State.ThrustTimer = 20;
    // An object right on top of the body: a resting body makes no contact test.
    std::vector<FObject> Objects = {Fixture::Crate({500.0f, 500.0f}, 0.9f)};

    EXPECT_EQ(StepMotion(State, Props, {}, 14, Terrain, Level, Objects, nullptr, nullptr), nullptr);
    EXPECT_EQ(State.PrevPosition, State.Position);
    // With a deceleration step of 0.2, thrust falls from 0.3 to 0.1 and then to 0. The timer falls
    // from 20 to 6 (minus 14 ms) and then stops at 0 instead of going negative.
    EXPECT_FLOAT_EQ(State.Thrust, 0.1f);
    EXPECT_EQ(State.ThrustTimer, 6u);
    StepMotion(State, Props, {}, 14, Terrain, Level, Objects, nullptr, nullptr);
    EXPECT_EQ(State.Thrust, 0.0f);
    EXPECT_EQ(State.ThrustTimer, 0u);
    // The crate placed on top of the body is neither marked hit nor given inertia, so a resting
    // body makes no contact test.
    EXPECT_EQ(Objects[0].bHit, 0);
    EXPECT_EQ(Objects[0].Motion.Inertia, FVector2{});
}

TEST(StepMotion, TurnCountdownFollowsTheWorkedSequence)
{
    FTurningBody Body(1, 13);
    // Traced with timeout 50 and 14 ms steps, starting from countdown 0. The first call gives 0 -
    // 14 = -14, so the heading steps to 2 and 50 is added, leaving 36. The next calls give 22 and
    // 8. Then 8 - 14 = -6 plus 50 gives 44 and heading 3, and so on. Each time the countdown
    // reaches zero or below, the heading advances one unit toward the target.
    const std::vector<int32_t> Countdowns = {36, 22, 8, 44, 30, 16, 2, 38, 24, 10, 46};
    const std::vector<int32_t> Headings = {2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5};
    for (size_t Call = 0; Call < Countdowns.size(); ++Call)
    {
        Body.Step();
        EXPECT_EQ(Body.State.TurnCountdown, Countdowns[Call]) << "call " << Call + 1;
        EXPECT_EQ(Body.State.Heading, Headings[Call]) << "call " << Call + 1;
    }
}

TEST(StepMotion, CountdownReachingZeroStepsAndLongStepsTakeSeveral)
{
    FTurningBody Exact(1, 13);
    // A countdown of exactly 14 reaches 0 after one step, which already counts as expiry: the
    // heading moves and the countdown is reset to 50.
    Exact.State.TurnCountdown = 14;
    Exact.Step();
    EXPECT_EQ(Exact.State.Heading, 2);
    EXPECT_EQ(Exact.State.TurnCountdown, 50);

    // 120 ms against a 50-ms timeout: three half-steps in one call.
    FTurningBody Long(1, 13);
    // Traced: 0 - 120 = -120. Adding 50 three times gives -70, -20 and 30, and each addition
    // advances the heading, so it goes from 1 to 4.
    Long.Step(0, 120);
    EXPECT_EQ(Long.State.Heading, 4);
    EXPECT_EQ(Long.State.TurnCountdown, 30);

    // Settling stops the repeats although the countdown is still negative.
    FTurningBody Settling(1, 2);
    // The target is only one unit away, so after the first repeat (-120 + 50 = -70) the heading
    // equals the target and no further 50 is added.
    Settling.Step(0, 120);
    EXPECT_EQ(Settling.State.Heading, 2);
    EXPECT_EQ(Settling.State.TurnCountdown, -70);
}

TEST(StepMotion, HeldTurnKeyTurnsOnceTheHeadingHasSettled)
{
    FTurningBody Body(1, 1);
    // A turn command changes Direction right away and sets TargetHeading to 2 * Direction + 1 (1
    // gives 3, 2 gives 5, 23 gives 47). The heading itself only follows through the countdown.
    Body.Step(1);
    EXPECT_EQ(Body.State.Direction, 1);
    EXPECT_EQ(Body.State.TargetHeading, 3);
    EXPECT_EQ(Body.State.Heading, 1);
    Body.Step(1);
    Body.Step(1);
    Body.Step(1);
    EXPECT_EQ(Body.State.Heading, 2);
    EXPECT_EQ(Body.State.Direction, 1);
    // The turn key is held, but Direction only advances again once the heading has reached the
    // target left by the earlier turn.
    for (int Call = 0; Call < 4; ++Call)
    {
        Body.Step(1);
    }
    EXPECT_EQ(Body.State.Heading, 3);
    EXPECT_EQ(Body.State.Direction, 2);
    EXPECT_EQ(Body.State.TargetHeading, 5);

    FTurningBody Right(1, 1);
    // Turn value 2 turns the other way, and Direction wraps from 0 to 23.
    Right.Step(2);
    EXPECT_EQ(Right.State.Direction, 23);
    EXPECT_EQ(Right.State.TargetHeading, 47);
}

TEST(StepMotion, HeadingTakesTheShortWayRoundTheRing)
{
    struct FCase
    {
        int32_t Heading;
        int32_t Target;
        int32_t Next;
    };
    // Each case gives a start, a target and the heading expected after one step. The values wrap
    // between 48 and 1. When both ways are equally long, as with 1 to 25, the heading goes down
    // (to 48). From 30 to 5 the way up through 48 is shorter, so the heading goes to 31.
    const FCase Cases[] = {{1, 47, 48}, {1, 25, 48}, {48, 2, 1}, {2, 3, 3}, {10, 5, 9}, {30, 5, 31}};
    for (const FCase& Case : Cases)
    {
        FTurningBody Body(Case.Heading, Case.Target);
        Body.Step();
        EXPECT_EQ(Body.State.Heading, Case.Next) << Case.Heading << " -> " << Case.Target;
    }
}

TEST(StepMotion, BodiesWithMobileAiAreNotTurnedHere)
{
    FTurningBody Body(1, 13);
    FObject Mover;
    // Giving the owner object a Mobile part is enough to make StepMotion skip turning, so both
    // heading and countdown stay untouched.
    Mover.Mobile.emplace();
    FControlCommand Command;
    StepMotion(Body.State, Body.Props, Command, 14, Body.Terrain, Body.Level, {}, &Mover, nullptr);
    EXPECT_EQ(Body.State.Heading, 1);
    EXPECT_EQ(Body.State.TurnCountdown, 0);
}

TEST(StepMotion, ScreenPositionStaysInsideTheLevel)
{
    const FLevel Level = OpenLevel(1000, 800);
    const FTerrainCollision Terrain;
    FMotionProperties Props = CraftProperties();
    Props.bUseInertia = 1;

    // A big shove to the right and down: both coordinates end at the
    // extent minus 2.
    FMotionState State = StateAt({990.0f, 790.0f}, 6);
    State.Inertia = {200.0f, 0.0f};
    StepMotion(State, Props, {}, 14, Terrain, Level, {}, nullptr, nullptr);
    EXPECT_EQ(State.Position.X, 998.0f);
    EXPECT_EQ(State.WorldPosition, ScreenToWorld(State.Position));

    // Up and left: clamped to 1.
    FMotionState Back = StateAt({10.0f, 10.0f});
    Back.Inertia = {-200.0f, 0.0f};
    StepMotion(Back, Props, {}, 14, Terrain, Level, {}, nullptr, nullptr);
    EXPECT_EQ(Back.Position.Y, 1.0f);

    // Moving straight down the screen at x = W - 1.5 keeps that x.
    FMotionState Edge = StateAt({998.5f, 400.0f}, 3);
    Edge.Inertia = {1.0f, 1.0f};
    StepMotion(Edge, Props, {}, 14, Terrain, Level, {}, nullptr, nullptr);
    EXPECT_NEAR(Edge.Position.X, 998.5f, 0.001f);
    EXPECT_GT(Edge.Position.Y, 400.0f);
}

TEST(StepMotion, HeavyBodyKeepsNoInertiaAfterAFreeMove)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    FMotionProperties Walker = CraftProperties();
    // A legged, heavy body keeps no inertia after each unobstructed move.
    Walker.bLegged = Walker.bHeavy = 1;
    FMotionState State = StateAt({2000.0f, 2000.0f}, 9);
    // Light is copied before the loop so that both bodies start from the same state.
    FMotionState Light = State;
    for (int Step = 0; Step < 5; ++Step)
    {
        StepMotion(State, Walker, Forward(), 14, Terrain, Level, {}, nullptr, nullptr);
        EXPECT_EQ(State.Inertia, FVector2{});
    }
    EXPECT_GT(State.Position.X, 2000.0f);

    // Legged thrust is not divided by the weight: the walker outruns the
    // same body that is not legged.
    FMotionProperties Plain = CraftProperties();
    Plain.bHeavy = 1;
    for (int Step = 0; Step < 5; ++Step)
    {
        StepMotion(Light, Plain, Forward(), 14, Terrain, Level, {}, nullptr, nullptr);
    }
    EXPECT_GT(State.Position.X, Light.Position.X);
}

// Runs the object-collision self-check: a craft drives into a crate 100
// pixels to its right, and the crate drifts on its own.
FObject PushCrate(float Friction, FMotionState& Player)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    const FMotionProperties Props = CraftProperties();
    Player = StateAt({2000.0f, 2000.0f}, 9);
    Player.PrevPosition = {0.0f, 0.0f};
    std::vector<FObject> Objects = {Fixture::Crate({2100.0f, 2000.0f}, Friction)};
    // Every round moves the craft first and then lets the objects move by themselves, so a pushed
    // crate drifts before the craft's next step.
    for (int Round = 0; Round < 200; ++Round)
    {
        StepMotion(Player, Props, Forward(), 14, Terrain, Level, Objects, nullptr, nullptr);
        MoveObjects(Objects, 14, Terrain, Level, {});
    }
    return Objects[0];
}

TEST(StepMotion, CraftPushesACrateOnlyWhenItCanMove)
{
    FMotionState Player;
    // With friction 0 the crate cannot be moved: it stays at exactly 2100, and the craft stays to
    // its left.
    const FObject Fixed = PushCrate(0.0f, Player);
    EXPECT_GT(Fixed.Motion.Position.X, Player.Position.X);
    EXPECT_EQ(Fixed.Motion.Position.X, 2100.0f);

    const FObject Pushed = PushCrate(0.9f, Player);
    EXPECT_GT(Pushed.Motion.Position.X, Player.Position.X);
    // With friction 0.9 the crate is pushed past its start and stays ahead of the craft, and its
    // velocity stays finite.
    EXPECT_GT(Pushed.Motion.Position.X, 2100.0f);
    EXPECT_TRUE(std::isfinite(Pushed.Motion.Inertia.X));
}

// The wall fixture of the movement self-check: one ground tile in an 8 x 8
// grid, outlined by four wall segments.
FLevel WallFixtureLevel()
{
    FLevel Level = OpenLevel();
    Level.MapColumns = 8;
    Level.MapRows = 8;
    Level.Cells.resize(64);
    Level.ObjectKinds = {ETerrainKind::None, ETerrainKind::Ground};
    // Cell 27 is row 3, column 3 of the 8 by 8 grid, and its ground layer uses kind index 1, which
    // is Ground. Only this cell is solid, so the collision builder yields the four segments the
    // test asserts.
    Level.Cells[27].Layers[TerrainLayerGround] = 1;
    return Level;
}

TEST(StepMotion, PushedCrateNeverCrossesATerrainWall)
{
    const FLevel Level = WallFixtureLevel();
    const FTerrainCollision Terrain = Fixture::BuildCollision(Level);
    ASSERT_EQ(Terrain.Shapes.size(), 4u);
    FMotionProperties Pusher = CraftProperties();
    Pusher.Radius = 10.0f;
    for (const FTerrainShape& Shape : Terrain.Shapes)
    {
        const FVector2 Middle{(Shape.Points[0].X + Shape.Points[1].X) * 0.5f,
                              (Shape.Points[0].Y + Shape.Points[1].Y) * 0.5f};
        // A segment is vertical when both ends share X. The wall normal is then along X, otherwise
        // along Y.
        const bool bVertical = Shape.Points[0].X == Shape.Points[1].X;
        for (const float Side : {-1.0f, 1.0f})
        {
            // A gap of 20 starts the crate clear of the wall. A gap of -0.25 starts it slightly
            // nearer than its 10-pixel offset, at 9.75 from the segment.
            for (const float Gap : {20.0f, -0.25f})
            {
                const FVector2 Normal = bVertical ? FVector2{Side, 0.0f} : FVector2{0.0f, Side};
                const auto Along = [&](FVector2 From, float Distance) {
                    return FVector2{From.X + Normal.X * Distance, From.Y + Normal.Y * Distance};
                };
                std::vector<FObject> Objects = {Fixture::Crate({0.0f, 0.0f}, 0.9f)};
                Objects[0].Motion = StateAtWorld(Along(Middle, Gap + 10.0f));
                // Adding 0 keeps a negated zero from turning FindDirection's
                // arctangent the wrong way round.
                const int Facing = FindDirection({-Normal.X + 0.0f, -Normal.Y + 0.0f});
                // The pusher starts 25 pixels further out on the same normal and faces back toward
                // the crate and the wall.
                FMotionState Body = StateAtWorld(Along(Objects[0].Motion.WorldPosition, 25.0f), Facing);
                bool bReached = false;
                for (int Round = 0; Round < 200; ++Round)
                {
                    StepMotion(Body, Pusher, Forward(), 14, Terrain, Level, Objects, nullptr, nullptr);
                    // Records whether the crate was ever pushed, taking a set inertia flag as the
                    // sign that contact happened.
                    bReached = bReached || Objects[0].Motion.bInertiaActive;
                    MoveObjects(Objects, 14, Terrain, Level, {});
                    const FVector2 Crate = Objects[0].Motion.WorldPosition;
                    const float Distance = Side * (bVertical ? Crate.X - Middle.X : Crate.Y - Middle.Y);
                    // After every round the crate's centre must stay at least 9.49 from the wall
                    // line on its own side, on every side and at both gaps.
                    ASSERT_GE(Distance, 9.49f) << "vertical " << bVertical << " side " << Side << " gap " << Gap;
                }
                EXPECT_TRUE(bReached) << "vertical " << bVertical << " side " << Side << " gap " << Gap;
            }
        }
    }
}

TEST(StepMotion, FirstOfTwoEquallyNearObjectsIsHit)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    const FMotionProperties Props = CraftProperties();
    FMotionState Player = StateAt({2000.0f, 2000.0f}, 9);
    Player.Inertia = {3.0f, -3.0f};
    Player.Thrust = 10.0f;
    const FVector2 Ahead = WorldToScreen({Player.WorldPosition.X + 20.0f, Player.WorldPosition.Y - 20.0f});
    // Both crates share a spot, so they are equally near. The returned object must be the first in
    // the vector, the one with placed index 0.
    std::vector<FObject> Objects = {Fixture::Crate(Ahead, 0.9f, 0), Fixture::Crate(Ahead, 0.9f, 1)};
    const FObject* Hit = StepMotion(Player, Props, Forward(), 14, Terrain, Level, Objects, nullptr, nullptr);
    ASSERT_NE(Hit, nullptr);
    EXPECT_EQ(Hit->PlacedIndex, 0u);
}

TEST(StepMotion, TouchingAnUnsetMineSetsItOffAndKicksTheCraft)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    FMotionProperties Props = CraftProperties();
    // A weight of 10 gives the existing comment's kick of 40 * 0.1 / 10 = 0.4.
    Props.Weight = 10.0f;
    FMotionState Craft = StateAt({2000.0f, 2000.0f}, 9);
    Craft.Inertia = {1.0f, -1.0f};
    const FVector2 Start = Craft.WorldPosition;

    FObject Mine = Fixture::Crate(WorldToScreen({Start.X + 15.0f, Start.Y - 15.0f}), 0.9f);
    // Only an unset mine is used here: the touch sets it off, counts one non-enemy touch,
    // deactivates it, marks it hit and drains its energy.
    Mine.Mine.emplace();
    Mine.Motion.Direction = 6;
    Mine.Energy = 20.0f;
    std::vector<FObject> Objects = {Mine};

    const FObject* Hit = StepMotion(Craft, Props, {}, 14, Terrain, Level, Objects, nullptr, nullptr);
    ASSERT_EQ(Hit, &Objects[0]);
    EXPECT_EQ(Objects[0].Mine->bTriggered, 1);
    EXPECT_EQ(Objects[0].Mine->OtherTouches, 1u);
    EXPECT_EQ(Objects[0].Mine->EnemyTouches, 0u);
    EXPECT_EQ(Objects[0].bInactive, 1);
    EXPECT_EQ(Objects[0].bHit, 1);
    EXPECT_EQ(Objects[0].Energy, 0.0f);

    // The kick is 40 * 0.1 / weight = 0.4 per frame along the mine's
    // direction (6 is +x in the ground plane), on top of this step's move.
    const FVector2 Moved = ScreenToWorld(Craft.Position);
    // The step's own move is subtracted from the stored inertia, which leaves just the kick along
    // +x.
    EXPECT_NEAR(Craft.Inertia.X - (Moved.X - Start.X), 0.4f, 1e-4f);
    EXPECT_NEAR(Craft.Inertia.Y - (Moved.Y - Start.Y), 0.0f, 1e-4f);
    EXPECT_EQ(Craft.WorldPosition, Start);
}

TEST(StepMotion, MovingMineBlowsOnThePlayerAndPushesIt)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    std::vector<FObject> Objects = {Fixture::Crate({2000.0f, 2000.0f}, 0.9f)};
    FObject& Mine = Objects[0];
    Mine.Mine.emplace();
    Mine.Energy = 5.0f;
    Mine.Motion.Direction = 6;
    Mine.Motion.Inertia = {2.0f, 0.0f};
    Mine.Motion.bInertiaActive = 1;

    FPlayerContact Player;
    // The player contact is 25 to the right with radius 20, so the mine, moving +x at 2 per frame,
    // reaches it within this step.
    Player.X = Mine.Motion.WorldPosition.X + 25.0f;
    Player.Y = Mine.Motion.WorldPosition.Y;
    Player.Radius = 20.0f;
    EXPECT_EQ(StepMotion(Mine.Motion, Mine.Props, {}, 14, Terrain, Level, Objects, &Mine, &Player), nullptr);
    EXPECT_EQ(Player.bTouched, 1);
    // The player is pushed 4 along +x and none along y, and the mine is spent on the player just
    // as when a craft touches it.
    EXPECT_FLOAT_EQ(Player.Push.X, 4.0f);
    EXPECT_FLOAT_EQ(Player.Push.Y, 0.0f);
    EXPECT_EQ(Mine.Mine->bTriggered, 1);
    EXPECT_EQ(Mine.Mine->OtherTouches, 1u);
    EXPECT_EQ(Mine.bInactive, 1);
    EXPECT_EQ(Mine.Energy, 0.0f);
}

TEST(StepMotion, MovingMineLosesTheStrengthOfWhatItHits)
{
    struct FCase
    {
        float MineShield;
        float MineEnergy;
        float TargetStrength;
        float ShieldAfter;
        float EnergyAfter;
        bool bSpent;
    };
    // Each case gives the mine's shield and energy, the target's energy, and the results. The
    // shield is used first: 10 - 4 leaves 6. Against 15 the shield is used up and 5 comes off the
    // energy, leaving 15. Against 40 both are used up and the mine is spent. A mine with shield 0
    // and energy -3 is spent but keeps -3.
    const FCase Cases[] = {
        {10.0f, 20.0f, 4.0f, 6.0f, 20.0f, false},
        {10.0f, 20.0f, 15.0f, 0.0f, 15.0f, false},
        {10.0f, 20.0f, 40.0f, 0.0f, 0.0f, true},
        {0.0f, -3.0f, 40.0f, 0.0f, -3.0f, true},
    };
    for (const FCase& Case : Cases)
    {
        const FLevel Level = OpenLevel();
        const FTerrainCollision Terrain;
        std::vector<FObject> Objects = {Fixture::Crate({2000.0f, 2000.0f}, 0.9f, 0),
                                        Fixture::Crate({0.0f, 0.0f}, 0.9f, 1)};
        FObject& Mine = Objects[0];
        Mine.Mine.emplace();
        Mine.Shield = Case.MineShield;
        Mine.Energy = Case.MineEnergy;
        Mine.Motion.Direction = 6;
        Mine.Motion.Inertia = {2.0f, 0.0f};
        Mine.Motion.bInertiaActive = 1;
        FObject& Target = Objects[1];
        // The target is placed 20 to the right of the mine on the mine's path, so this step's move
        // hits it.
        Target.Motion = StateAtWorld({Mine.Motion.WorldPosition.X + 20.0f, Mine.Motion.WorldPosition.Y});
        Target.Energy = Case.TargetStrength;

        EXPECT_EQ(StepMotion(Mine.Motion, Mine.Props, {}, 14, Terrain, Level, Objects, &Mine, nullptr), &Target);
        EXPECT_FLOAT_EQ(Mine.Shield, Case.ShieldAfter);
        EXPECT_FLOAT_EQ(Mine.Energy, Case.EnergyAfter);
        EXPECT_EQ(Mine.bHit, Case.bSpent ? 1 : 0);
        // A moving mine that hits an object counts the touch but is not triggered, unlike the
        // player-contact case.
        EXPECT_EQ(Mine.Mine->bTriggered, 0);
        EXPECT_EQ(Mine.Mine->OtherTouches, 1u);
        // The target is kicked by 40 * 0.1 / 4 along +x.
        EXPECT_FLOAT_EQ(Target.Motion.Inertia.X, 1.0f);
    }
}

TEST(StepMotion, TouchAndDestroyCraftDestroysWhatItTouches)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    FMotionState Craft = StateAt({2000.0f, 2000.0f}, 9);
    Craft.bTouchAndDestroy = 1;
    Craft.Inertia = {1.0f, -1.0f};
    const FVector2 Start = Craft.WorldPosition;
    std::vector<FObject> Objects = {Fixture::Crate(WorldToScreen({Start.X + 15.0f, Start.Y - 15.0f}), 0.9f, 0),
                                    Fixture::Crate(WorldToScreen({Start.X + 15.0f, Start.Y - 15.0f}), 0.9f, 1)};
    Objects[0].Energy = 50.0f;
    Objects[0].bIndestructible = 1;
    Objects[1].bInactive = 1;
    FObject* Hit = StepMotion(Craft, CraftProperties(), {}, 14, Terrain, Level, Objects, nullptr, nullptr);
    // An indestructible object survives and is bounced off instead.
    ASSERT_EQ(Hit, &Objects[0]);
    EXPECT_EQ(Objects[0].Energy, 50.0f);

    Objects[0].bIndestructible = 0;
    // The craft is rebuilt at its start because the first contact changed its state.
    Craft = StateAt(WorldToScreen(Start), 9);
    Craft.bTouchAndDestroy = 1;
    Craft.Inertia = {1.0f, -1.0f};
    Hit = StepMotion(Craft, CraftProperties(), {}, 14, Terrain, Level, Objects, nullptr, nullptr);
    ASSERT_EQ(Hit, &Objects[0]);
    EXPECT_EQ(Objects[0].Energy, 0.0f);
    EXPECT_EQ(Objects[0].bHit, 1);
    // On a destroying touch the craft is put back at its previous position.
    EXPECT_EQ(Craft.Position, Craft.PrevPosition);
}

TEST(StepMotion, FastImpactDamagesBothBodies)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    FMotionProperties Props = CraftProperties();
    Props.bUseInertia = 1;
    FMotionState Craft = StateAt({2000.0f, 2000.0f}, 6);
    Craft.Inertia = {4.0f, 0.0f};
    Craft.InertiaSpeed = 4.0f;
    const FVector2 Start = Craft.WorldPosition;
    std::vector<FObject> Objects = {Fixture::Crate(WorldToScreen({Start.X + 32.0f, Start.Y}), 0.9f)};
    Objects[0].Energy = 100.0f;

    FPlayerContact NoPlayer;
    // With inertia on and speed 4 along +x, the craft reaches the crate 32 pixels away and the
    // crate is returned as hit.
    ASSERT_EQ(StepMotion(Craft, Props, {}, 14, Terrain, Level, Objects, nullptr, nullptr), &Objects[0]);
    // m = speed * weight; the hit object takes half of it.
    const float Expected = static_cast<float>(100.0 - static_cast<double>(Craft.InertiaSpeed) * 15.0 * 0.5);
    EXPECT_FLOAT_EQ(Objects[0].Energy, Expected);
    EXPECT_EQ(Objects[0].bHit, 1);
    ASSERT_TRUE(Craft.Contact.has_value());
    // The hit crate is also set moving along +x, and the craft records the contact.
    EXPECT_EQ(Objects[0].Motion.bInertiaActive, 1);
    EXPECT_GT(Objects[0].Motion.Inertia.X, 0.0f);
}

// Two weightless bodies meet: a mover that cannot be pushed leaves the whole
// response to the object, which turns back the part of its velocity along
// the contact normal (here 45 degrees: (-1, 0) becomes (0.5, 0.5)) and keeps
// it. A mover that can be pushed has no weight to share it with: it bounces
// and the object stays as it was.
TEST(StepMotion, WeightlessBodiesRespondWithoutSharingMomentum)
{
    const FLevel Level = OpenLevel();
    const FTerrainCollision Terrain;
    for (const float MoverFriction : {0.0f, 1.0f})
    {
        FMotionProperties Props;
        Props.Elasticity = 1.0f;
        Props.Grip = 1.0f;
        Props.FrictionFactor = {MoverFriction, 1.0f};
        Props.bUseInertia = 1;
        Props.Radius = 10.0f;
        FMotionState Mover = StateAt({2000.0f, 2000.0f});
        Mover.Inertia = {0.0f, 4.0f};
        const FVector2 Start = Mover.WorldPosition;
        std::vector<FObject> Objects = {Fixture::Crate({0.0f, 0.0f}, 1.0f)};
        FObject& Object = Objects[0];
        Object.Props.Weight = 0.0f;
        // The object sits 14 across and 18 down from the mover. Both move this step, and the mover
        // travels 4 down toward it.
        Object.Motion = StateAtWorld({Start.X + 14.0f, Start.Y + 18.0f});
        Object.Motion.Inertia = {-1.0f, 0.0f};

        ASSERT_EQ(StepMotion(Mover, Props, {}, 14, Terrain, Level, Objects, nullptr, nullptr), &Object)
            << MoverFriction;
        // Friction factor 0 on the mover marks a body that cannot be pushed, so the object handles
        // the whole response.
        if (MoverFriction == 0.0f)
        {
            EXPECT_NEAR(Object.Motion.Inertia.X, 0.5f, 1e-3f);
            EXPECT_NEAR(Object.Motion.Inertia.Y, 0.5f, 1e-3f);
            EXPECT_EQ(Object.Motion.bInertiaActive, 1);
            EXPECT_NEAR(Mover.Inertia.X, 0.0f, 1e-3f);
            EXPECT_NEAR(Mover.Inertia.Y, 4.0f, 1e-3f);
        }
        else
        {
            // A mover that can be pushed bounces back (its y velocity turns negative), and the
            // object keeps its old velocity and stays inactive.
            EXPECT_EQ(Object.Motion.Inertia, (FVector2{-1.0f, 0.0f}));
            EXPECT_EQ(Object.Motion.bInertiaActive, 0);
            EXPECT_TRUE(std::isfinite(Mover.Inertia.X) && std::isfinite(Mover.Inertia.Y));
            EXPECT_LT(Mover.Inertia.Y, 0.0f);
        }
    }
}

TEST(BounceOffWall, PushingFromRestThrustsStraightOffTheWall)
{
    FMotionProperties Props = CraftProperties();
    Props.Elasticity = 0.5f;
    // Thrust held with no thrust built up yet: pushed 0.2 per frame
    // straight away from the contact, and the result says so.
    FMotionState State = StateAtWorld({1000.0f, 1000.0f}, 6);
    // The wall point is 20 to the +x side. With no thrust yet, holding thrust sets a velocity of
    // 0.2 straight away from it, and the result code is 0.
    EXPECT_EQ(State.BounceOffWall(Props, Forward(), {1020.0f, 1000.0f}), 0);
    EXPECT_NEAR(State.Inertia.X, -0.2f, 1e-6f);
    EXPECT_NEAR(State.Inertia.Y, 0.0f, 1e-6f);
}

TEST(BounceOffWall, HeldThrustIntoAWallIsReflected)
{
    FMotionProperties Props = CraftProperties();
    Props.Elasticity = 0.5f;
    FMotionState State = StateAtWorld({1000.0f, 1000.0f}, 6);
    State.Thrust = 10.0f;
    // A thrust of 10 gives 0.1 * 10 = 1 into the wall. Reflected and scaled by elasticity 0.5,
    // that becomes -0.5, and the result code is 1.
    EXPECT_EQ(State.BounceOffWall(Props, Forward(), {1020.0f, 1000.0f}), 1);
    // Velocity 0.1 * thrust into the wall comes back at the same speed,
    // times the elasticity.
    EXPECT_NEAR(State.Inertia.X, -0.5f, 1e-5f);
    EXPECT_NEAR(State.Inertia.Y, 0.0f, 1e-5f);

    // A moving body (positions differ) with no velocity of its own is thrust
    // straight off the wall at 0.1 * thrust, and that velocity is then
    // reflected once more.
    FMotionState Flying = StateAtWorld({1000.0f, 1000.0f}, 6);
    Flying.PrevPosition = {0.0f, 0.0f};
    Flying.Thrust = 10.0f;
    EXPECT_EQ(Flying.BounceOffWall(Props, Forward(), {1020.0f, 1000.0f}), 0);
    // First the body is thrust off the wall at -1, then that velocity is reflected once more,
    // giving -1 + (-1 * 0.5) = -1.5.
    EXPECT_NEAR(Flying.Inertia.X, -1.5f, 1e-5f);
}

TEST(BounceOffWall, MovingAwayOrNotPushingLeavesTheVelocity)
{
    const FMotionProperties Props = CraftProperties();
    FMotionState Away = StateAtWorld({1000.0f, 1000.0f});
    Away.PrevPosition = {0.0f, 0.0f};
    Away.Inertia = {-2.0f, 0.0f};
    // The body is moving and already heading away from the wall, so its velocity is kept and the
    // result code is 2.
    EXPECT_EQ(Away.BounceOffWall(Props, {}, {1020.0f, 1000.0f}), 2);
    EXPECT_EQ(Away.Inertia, (FVector2{-2.0f, 0.0f}));

    FMotionState Idle = StateAtWorld({1000.0f, 1000.0f});
    Idle.Inertia = {2.0f, 0.0f};
    // With no movement and no command, the velocity is left as it is, even though it points into
    // the wall.
    EXPECT_EQ(Idle.BounceOffWall(Props, {}, {1020.0f, 1000.0f}), 1);
    EXPECT_EQ(Idle.Inertia, (FVector2{2.0f, 0.0f}));

    FMotionState Centre = StateAtWorld({1000.0f, 1000.0f});
    Centre.PrevPosition = {0.0f, 0.0f};
    Centre.Inertia = {2.0f, 0.0f};
    // A contact point at the body's own centre gives no direction, so the velocity is left
    // unchanged.
    EXPECT_EQ(Centre.BounceOffWall(Props, {}, {1000.0f, 1000.0f}), 1);
    EXPECT_EQ(Centre.Inertia, (FVector2{2.0f, 0.0f}));
}

TEST(ExchangeMomentum, EqualWeightsSwapVelocitiesWhenFullyElastic)
{
    FMotionProperties Props;
    Props.Elasticity = 1.0f;
    FObject Other;
    Other.Props.Elasticity = 1.0f;
    // The third field equals the sum of the two weights in both exchanges (0.8 here, 1.0 below).
    // The results match the one-dimensional elastic collision formulas.
    const FMomentumExchange Exchange{0.4f, 0.4f, 0.8, &Props, &Other};
    float Mover = 0.0f;
    float Hit = 0.0f;
    ExchangeMomentum(Exchange, 3.0, -1.0, Mover, Hit);
    EXPECT_FLOAT_EQ(Mover, -1.0f);
    EXPECT_FLOAT_EQ(Hit, 3.0f);

    // A light body against a heavy one: the heavy one barely moves.
    const FMomentumExchange Uneven{0.1f, 0.9f, 1.0, &Props, &Other};
    ExchangeMomentum(Uneven, 2.0, 0.0, Mover, Hit);
    // Traced: the mover gets (0.1 - 0.9) * 2 / 1 = -1.6, and the hit body gets 2 * 0.1 * 2 / 1 =
    // 0.4.
    EXPECT_FLOAT_EQ(Mover, -1.6f);
    EXPECT_FLOAT_EQ(Hit, 0.4f);
}

TEST(MotionSteering, AngleAndTurnSide)
{
    FMotionState State;
    State.Direction = 0;
    // Ground-plane +x (direction 6) is a screen vector down and to the right.
    const FVector2 East = WorldToScreen({1.0f, 0.0f});
    EXPECT_NEAR(State.AngleTo(East), 6.0f, 1e-4f);
    // The second argument is an angle tolerance. East is 6 units off, so 0.5 asks for a turn to
    // side 1, while 7 covers the gap and gives 0.
    EXPECT_EQ(State.TurnSideTowards(East, 0.5f), 1);
    EXPECT_EQ(State.TurnSideTowards(East, 7.0f), 0);
    const FVector2 West = WorldToScreen({-1.0f, 0.0f});
    EXPECT_EQ(State.TurnSideTowards(West, 0.5f), 2);
    // World +y lies along direction 0, so no turn is needed even with zero tolerance. A zero
    // vector also gives no turn and an angle of 0.
    EXPECT_EQ(State.TurnSideTowards(WorldToScreen({0.0f, 1.0f}), 0.0f), 0);
    EXPECT_EQ(State.TurnSideTowards({0.0f, 0.0f}, 0.0f), 0);
    EXPECT_EQ(State.AngleTo({0.0f, 0.0f}), 0.0f);
}

TEST(MotionSteering, IsMovingNeedsMomentumAndDistance)
{
    FMotionProperties Props;
    Props.Weight = 2.0f;
    FMotionState State;
    State.InertiaSpeed = 1.0f;
    // With speed 1 and weight 2, the first offset counts as moving and (1, 1) does not. With no
    // speed, even a large offset does not count.
    EXPECT_TRUE(State.IsMoving(Props, {1.5f, -0.6f}));
    EXPECT_FALSE(State.IsMoving(Props, {1.0f, 1.0f}));
    State.InertiaSpeed = 0.0f;
    EXPECT_FALSE(State.IsMoving(Props, {5.0f, 5.0f}));
}

TEST(ApplyDamage, ShieldTakesTheHitFirst)
{
    struct FCase
    {
        float Shield;
        float Damage;
        float ShieldAfter;
        float EnergyAfter;
    };
    // Each case gives the shield, the damage and the expected results, with 100 energy and
    // ShieldMin 1.5. Shield 5 against 8: 3 reaches the energy and the shield is left at 1.5.
    // Shield 0: all 8 reach the energy and the shield stays 0. Shield 10: the shield alone falls
    // to 2.
    const FCase Cases[] = {{5.0f, 8.0f, 1.5f, 97.0f}, {0.0f, 8.0f, 0.0f, 92.0f}, {10.0f, 8.0f, 2.0f, 100.0f}};
    for (const FCase& Case : Cases)
    {
        FObject Object;
        Object.Energy = 100.0f;
        Object.Shield = Case.Shield;
        Object.ShieldMin = 1.5f;
        Object.ApplyDamage(Case.Damage);
        EXPECT_FLOAT_EQ(Object.Shield, Case.ShieldAfter);
        EXPECT_FLOAT_EQ(Object.Energy, Case.EnergyAfter);
        EXPECT_EQ(Object.bHit, 1);
    }
}

TEST(ApplyDamage, ProtectedObjectsAndCoopClients)
{
    FObject Indestructible;
    Indestructible.Energy = 10.0f;
    Indestructible.bIndestructible = 1;
    Indestructible.ApplyDamage(8.0f);
    EXPECT_EQ(Indestructible.Energy, 10.0f);
    EXPECT_EQ(Indestructible.bHit, 0);

    FObject Blocked;
    Blocked.Energy = 10.0f;
    Blocked.bDamageBlocked = 1;
    Blocked.ApplyDamage(8.0f);
    EXPECT_EQ(Blocked.Energy, 10.0f);
    EXPECT_EQ(Blocked.bHit, 0);

    FObject Remote;
    Remote.Energy = 10.0f;
    // bCoopClient is process-wide, so it is cleared right after the call to keep it from leaking
    // into other tests.
    bCoopClient = 1;
    Remote.ApplyDamage(8.0f);
    bCoopClient = 0;
    EXPECT_EQ(Remote.Energy, 10.0f);
    // On a coop client the energy is not reduced, yet the object is still marked hit.
    EXPECT_EQ(Remote.bHit, 1);
}

TEST(MotionCommands, KeysBecomeCommands)
{
    struct FCase
    {
        FSteeringKeys Keys;
        uint32_t Surprise;
        bool bReversed;
        uint8_t Thrust;
        uint8_t Turn;
        float Strafe;
    };
    // Each case gives the keys held, the surprise type, whether commands are reversed, and the
    // expected thrust, turn and strafe. Forward wins over reverse. Both turn keys give turn 1, and
    // both strafe keys give strafe 2. Reversal swaps the left turn to 2. Surprise type 6 forces
    // forward thrust even when reverse is held.
    const FCase Cases[] = {
        {{.bForward = true, .bReverse = true}, 0, false, 1, 0, 0.0f},
        {{.bReverse = true}, 0, false, 2, 0, 0.0f},
        {{.bTurnLeft = true, .bTurnRight = true}, 0, false, 0, 1, 0.0f},
        {{.bTurnLeft = true}, 0, true, 0, 2, 0.0f},
        {{.bForward = true, .bStrafeLeft = true}, 0, true, 1, 0, 2.0f},
        {{.bStrafeLeft = true, .bStrafeRight = true}, 0, false, 0, 0, 2.0f},
        {{}, 6, false, 1, 0, 0.0f},
        {{.bReverse = true}, 6, false, 1, 0, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        FSurpriseState Surprise;
        Surprise.CurrentType = Case.Surprise;
        Surprise.bReversedCommands = Case.bReversed ? 1 : 0;
        const FControlCommand Command = MapInputToCommand(Case.Keys, Surprise, false);
        EXPECT_EQ(Command.Thrust, Case.Thrust);
        EXPECT_EQ(Command.Turn, Case.Turn);
        EXPECT_EQ(Command.Strafe, Case.Strafe);
    }

    FSurpriseState Blocked;
    Blocked.bBlockedMotor = 1;
    // Every key held while the motor is blocked, or with the last argument true, must still give
    // no thrust.
    const FSteeringKeys All{true, true, true, true, true, true};
    const FControlCommand None = MapInputToCommand(All, Blocked, false);
    EXPECT_EQ(None.Thrust, 0);
    EXPECT_EQ(None.Turn, 0);
    EXPECT_EQ(None.Strafe, 0.0f);
    EXPECT_EQ(MapInputToCommand(All, FSurpriseState{}, true).Thrust, 0);

    FSurpriseState Extasy;
    Extasy.CurrentType = 6;
    // Type 6 counts as held thrust with no keys, but the last argument true overrides it. Reverse
    // alone does not count as held thrust.
    EXPECT_TRUE(IsThrustHeld({}, Extasy, false));
    EXPECT_FALSE(IsThrustHeld(All, Extasy, true));
    EXPECT_TRUE(IsThrustHeld({.bForward = true}, FSurpriseState{}, false));
    EXPECT_FALSE(IsThrustHeld({.bReverse = true}, FSurpriseState{}, false));
}

TEST(MotionCommands, DemoFlagsBecomeCommands)
{
    struct FCase
    {
        uint32_t Flags;
        uint8_t Thrust;
        uint8_t Turn;
        float Strafe;
    };
    // Each case gives a flag word and the thrust, turn and strafe it should decode to. No flag
    // word may set Push.
    const FCase Cases[] = {
        {0x04, 1, 0, 0.0f}, {0x08, 2, 0, 0.0f},  {0x0C, 1, 0, 0.0f}, {0x10, 0, 1, 0.0f}, {0x20, 0, 2, 0.0f},
        {0x30, 0, 1, 0.0f}, {0x50, 0, 0, -2.0f}, {0xC0, 0, 0, 2.0f}, {0x00, 0, 0, 0.0f}, {0x03, 0, 0, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        const FControlCommand Command = DecodeCommandFlags(Case.Flags);
        EXPECT_EQ(Command.Thrust, Case.Thrust) << Case.Flags;
        EXPECT_EQ(Command.Turn, Case.Turn) << Case.Flags;
        EXPECT_EQ(Command.Strafe, Case.Strafe) << Case.Flags;
        EXPECT_EQ(Command.Push, FVector2{});
    }
}
} // namespace
