#include "Flow/Level/PlayerSteering.h"

#include "Core/Directions.h"
#include "Game/Physics/MotionTypes.h"

#include <gtest/gtest.h>

namespace
{
int ScreenDirectionOf(float H, float V)
{
    return FindDirection(ScreenToWorld({H, V}));
}

const int RightDirection = ScreenDirectionOf(1.0f, 0.0f);

FMotionState CraftAt(FVector2 Position, int Direction)
{
    FMotionState Craft;
    Craft.Position = Position;
    Craft.PrevPosition = Position;
    Craft.WorldPosition = ScreenToWorld(Position);
    Craft.Direction = ((Direction % 24) + 24) % 24;
    return Craft;
}

struct FFlags
{
    bool bForward, bBackward, bLeft, bRight;
    bool operator==(const FFlags&) const = default;
};

FFlags FlagsOf(const FSteeringInput& Input)
{
    return {Input.bForward, Input.bBackward, Input.bTurnLeft, Input.bTurnRight};
}
} // namespace

TEST(PlayerSteering, AbsoluteModeDrivesTowardTheArrows)
{
    struct FCase
    {
        int Offset; // craft direction minus the wanted one
        FFlags Expected;
    };
    const FCase Cases[] = {
        {0, {true, false, false, false}},  // facing it: straight on
        {12, {false, true, false, false}}, // facing away: backward only
        {6, {false, false, false, true}},  // a quarter turn: turn without thrust
        {-6, {false, false, true, false}}, //
        {2, {true, false, false, true}},   // nearly: drive and turn
        {-9, {false, true, true, false}},  // mostly away: back up and turn
    };
    for (const FCase& Case : Cases)
    {
        const FMotionState Craft = CraftAt({100, 100}, RightDirection + Case.Offset);
        FSteeringState State;
        FSteeringActions Actions;
        Actions.bRight = true;
        const FSteeringView View{Craft, true};
        EXPECT_EQ(FlagsOf(ReadPlayerSteering(State, Actions, View)), Case.Expected) << Case.Offset;
    }
    FSteeringState State;
    const FMotionState Craft = CraftAt({100, 100}, 3);
    EXPECT_EQ(FlagsOf(ReadPlayerSteering(State, {}, FSteeringView{Craft, true})), (FFlags{}));
}

TEST(PlayerSteering, RelativeModeTurnsWithTheArrowsUnlessStrafing)
{
    const FMotionState Craft = CraftAt({100, 100}, 5);
    FSteeringState State;
    FSteeringActions Actions;
    Actions.bLeft = true;
    Actions.bForward = true;
    EXPECT_EQ(FlagsOf(ReadPlayerSteering(State, Actions, FSteeringView{Craft})), (FFlags{true, false, true, false}));
    Actions.bStrafeLeft = true;
    const FSteeringInput Strafing = ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    EXPECT_FALSE(Strafing.bTurnLeft);
    EXPECT_TRUE(Strafing.bStrafeLeft);
}

TEST(PlayerSteering, TheMouseTurnsTheCraftTowardTheCursor)
{
    const FVector2 At{100, 100};
    const std::pair<int32_t, int32_t> RightOfCraft{300, 100};
    auto Steer = [&](FMotionState Craft, std::pair<int32_t, int32_t> Cursor, FSteeringState& State)
    {
        FSteeringActions Actions;
        Actions.Cursor = {0, 0};
        ReadPlayerSteering(State, Actions, FSteeringView{Craft});
        Actions.Cursor = Cursor;
        return ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    };
    FSteeringState State;
    const FSteeringInput Behind = Steer(CraftAt(At, RightDirection + 12), RightOfCraft, State);
    EXPECT_TRUE(State.bMouseSteering);
    EXPECT_EQ(FlagsOf(Behind), (FFlags{}));

    FSteeringState Standing;
    EXPECT_TRUE(Steer(CraftAt(At, RightDirection + 1), RightOfCraft, Standing).bTurnRight);
    EXPECT_TRUE(Steer(CraftAt(At, RightDirection - 3), RightOfCraft, Standing).bTurnLeft);

    FMotionState Moving = CraftAt(At, RightDirection + 1);
    Moving.PrevPosition = {99, 100};
    FSteeringState MovingState;
    EXPECT_EQ(FlagsOf(Steer(Moving, RightOfCraft, MovingState)), (FFlags{}));

    // Left alone gives keyboard turning back until the mouse moves again.
    FSteeringActions Keys;
    Keys.Cursor = RightOfCraft;
    Keys.bLeft = true;
    const FMotionState Craft = CraftAt(At, RightDirection + 1);
    EXPECT_TRUE(ReadPlayerSteering(State, Keys, FSteeringView{Craft}).bTurnLeft);
    EXPECT_FALSE(State.bMouseSteering);

    // Absolute mode and demos never steer by mouse.
    FSteeringState Absolute;
    Steer(CraftAt(At, 0), RightOfCraft, Absolute);
    FSteeringActions Moved;
    Moved.Cursor = {5, 5};
    ReadPlayerSteering(Absolute, Moved, FSteeringView{Craft, true});
    EXPECT_FALSE(Absolute.bMouseSteering);
}

TEST(PlayerSteering, TheFollowerDrivesOnlyWhenFarAndFacing)
{
    const int Toward = RightDirection;
    const FMotionState Leader = CraftAt({500, 100}, 0);
    struct FCase
    {
        float X;
        int Direction;
        bool bForward;
    };
    const FCase Cases[] = {
        {100, Toward, true}, {400, Toward, false}, {100, Toward + 3, false}, {100, Toward + 1, true}};
    for (const FCase& Case : Cases)
    {
        const FSteeringInput Input = FollowerSteering(&Leader, CraftAt({Case.X, 100}, Case.Direction));
        EXPECT_EQ(Input.bForward, Case.bForward) << Case.X << " " << Case.Direction;
        EXPECT_FALSE(Input.bBackward || Input.bStrafeLeft || Input.bStrafeRight);
    }
    FMotionState Downed = Leader;
    Downed.bDisabled = 1;
    EXPECT_EQ(FlagsOf(FollowerSteering(&Downed, CraftAt({0, 100}, Toward))), (FFlags{}));
    EXPECT_EQ(FlagsOf(FollowerSteering(nullptr, CraftAt({0, 100}, Toward))), (FFlags{}));
}

TEST(PlayerSteering, TurnFactorFollowsTheAimAngle)
{
    const FMotionState Craft = CraftAt({0, 0}, RightDirection);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {1, 0}, 1.0f), 0.2f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {-1, 0}, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {-1, 0}, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {0, 0}, 1.0f), 0.2f);
    EXPECT_TRUE(IsSteeringBlocked(true, false, true));
    EXPECT_TRUE(IsSteeringBlocked(false, false, false));
    EXPECT_FALSE(IsSteeringBlocked(false, false, true));
}
