/*
 * Tests the steering helpers that turn keyboard, mouse and gamepad actions into craft controls.
 * ReadPlayerSteering takes an FSteeringState, FSteeringActions and an FSteeringView of the craft
 * and returns FSteeringInput flags and turn and speed factors; the state carries the chosen input
 * mode (mouse or stick steering) and the aim lock from one call to the next. FollowerSteering,
 * SteeringTurnFactor, IsSteeringBlocked and FindAimTarget are called directly. Local helpers build
 * a craft at a position and one of 24 directions and compare only the four drive and turn flags.
 */
#include "Flow/Level/PlayerSteering.h"

#include "Core/Directions.h"
#include "Flow/Input/InputState.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Converts a screen vector to world space before taking its direction index, matching how craft
// directions are compared.
int ScreenDirectionOf(float H, float V)
{
    return FindDirection(ScreenToWorld({H, V}));
}

// Computed from the screen's right vector instead of hard-coded, so the cases can be written as
// offsets from it.
const int RightDirection = ScreenDirectionOf(1.0f, 0.0f);

FMotionState CraftAt(FVector2 Position, int Direction)
{
    FMotionState Craft;
    Craft.Position = Position;
    Craft.PrevPosition = Position;
    Craft.WorldPosition = ScreenToWorld(Position);
    // Wraps any offset into 0 to 23, negatives included: -3 becomes ((-3 % 24) + 24) % 24 = 21.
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
    // With 24 directions, 12 is opposite and 6 a quarter turn; a positive offset must turn right,
    // a negative one left.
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
        // The view's second field is true here, selecting absolute steering toward the held arrow,
        // which is right in every case.
        const FSteeringView View{Craft, true};
        EXPECT_EQ(FlagsOf(ReadPlayerSteering(State, Actions, View)), Case.Expected) << Case.Offset;
    }
    FSteeringState State;
    const FMotionState Craft = CraftAt({100, 100}, 3);
    // With no arrow held, absolute mode sets no flag.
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
    // Holding strafe while the left arrow is down turns the arrow into a sideways move instead of
    // a turn.
    const FSteeringInput Strafing = ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    EXPECT_FALSE(Strafing.bTurnLeft);
    EXPECT_TRUE(Strafing.bStrafeLeft);
}

TEST(PlayerSteering, TheMouseTurnsTheCraftTowardTheCursor)
{
    const FVector2 At{100, 100};
    const std::pair<int32_t, int32_t> RightOfCraft{300, 100};
    // The first reading with the cursor at 0,0 only records it; the second, with the cursor moved,
    // switches the state to mouse steering.
    auto Steer = [&](FMotionState Craft, std::pair<int32_t, int32_t> Cursor, FSteeringState& State)
    {
        FSteeringActions Actions;
        Actions.Cursor = {0, 0};
        ReadPlayerSteering(State, Actions, FSteeringView{Craft});
        Actions.Cursor = Cursor;
        return ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    };
    FSteeringState State;
    // Facing straight away from the cursor, the craft steers by mouse yet gets no flag.
    const FSteeringInput Behind = Steer(CraftAt(At, RightDirection + 12), RightOfCraft, State);
    EXPECT_TRUE(State.bMouseSteering);
    EXPECT_EQ(FlagsOf(Behind), (FFlags{}));

    FSteeringState Standing;
    // The same state is reused; the cursor moves again between readings, so each call steers by
    // mouse toward the point on the craft's right.
    EXPECT_TRUE(Steer(CraftAt(At, RightDirection + 1), RightOfCraft, Standing).bTurnRight);
    EXPECT_TRUE(Steer(CraftAt(At, RightDirection - 3), RightOfCraft, Standing).bTurnLeft);

    FMotionState Moving = CraftAt(At, RightDirection + 1);
    // A previous position one unit behind makes the craft move; then a one-step misalignment sets
    // no turn flag.
    Moving.PrevPosition = {99, 100};
    FSteeringState MovingState;
    EXPECT_EQ(FlagsOf(Steer(Moving, RightOfCraft, MovingState)), (FFlags{}));

    // Left alone gives keyboard turning back until the mouse moves again.
    FSteeringActions Keys;
    // The cursor matches the last recorded one, so it has not moved and the left key takes over.
    Keys.Cursor = RightOfCraft;
    Keys.bLeft = true;
    const FMotionState Craft = CraftAt(At, RightDirection + 1);
    EXPECT_TRUE(ReadPlayerSteering(State, Keys, FSteeringView{Craft}).bTurnLeft);
    EXPECT_FALSE(State.bMouseSteering);

    // Absolute mode and demos never steer by mouse.
    FSteeringState Absolute;
    // In absolute mode neither the Steer readings nor a further cursor move turns on mouse
    // steering.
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
    // A disabled leader and no leader both leave the follower with no flag at all.
    EXPECT_EQ(FlagsOf(FollowerSteering(&Downed, CraftAt({0, 100}, Toward))), (FFlags{}));
    EXPECT_EQ(FlagsOf(FollowerSteering(nullptr, CraftAt({0, 100}, Toward))), (FFlags{}));
}

TEST(PlayerSteering, TurnFactorFollowsTheAimAngle)
{
    const FMotionState Craft = CraftAt({0, 0}, RightDirection);
    // Aiming along the heading gives 0.2, aiming opposite gives the passed strength (1.0 or 0.5),
    // and a zero aim vector also gives 0.2.
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {1, 0}, 1.0f), 0.2f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {-1, 0}, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {-1, 0}, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SteeringTurnFactor(Craft, {0, 0}, 1.0f), 0.2f);
    // Only the case with the first flag false and the third true is unblocked among these three.
    EXPECT_TRUE(IsSteeringBlocked(true, false, true));
    EXPECT_TRUE(IsSteeringBlocked(false, false, false));
    EXPECT_FALSE(IsSteeringBlocked(false, false, true));
}

namespace
{
// The unit screen vector of a direction.
FVector2 Unit(int Direction)
{
    // Normalizes so that stick cases can scale the vector to an exact deflection.
    const FVector2 V = DirectionVector(Direction, 1.0f);
    const float Length = std::hypot(V.X, V.Y);
    return {V.X / Length, V.Y / Length};
}

FSteeringActions Sticks(std::optional<FVector2> Left, FVector2 Right, float LeftStrength = 1.0f)
{
    FSteeringActions Actions;
    Actions.bGamepadActivity = true;
    Actions.LeftStick = Left;
    // A missing left stick always gets strength 0.
    Actions.LeftStickStrength = Left ? LeftStrength : 0.0f;
    Actions.RightStick = Right;
    return Actions;
}
} // namespace

// Twin-stick: the right stick aims (its deflection sets how fast the craft
// turns), the left stick moves relative to the craft's heading.
TEST(PlayerSteering, SticksAimAndMoveRelativeToTheCraft)
{
    const FMotionState Craft = CraftAt({300, 240}, RightDirection);
    const FSteeringView View{Craft, false};
    const FVector2 Ahead = Unit(RightDirection);
    const FVector2 Behind{-Ahead.X, -Ahead.Y};
    const FVector2 Aside{-Ahead.Y, Ahead.X};
    struct FCase
    {
        std::optional<FVector2> Left;
        FVector2 Right;
        float TurnFactor;
        bool bForward, bBackward, bStrafeLeft, bStrafeRight;
    };
    const FCase Cases[] = {
        // A push of exactly 0.25 aims with strength 0, a half push with 0.5.
        {std::nullopt, {Behind.X * 0.25f, Behind.Y * 0.25f}, 0.2f, false, false, false, false},
        {std::nullopt, {Behind.X * 0.625f, Behind.Y * 0.625f}, 0.5f, false, false, false, false},
        {Ahead, Behind, 1.0f, true, false, false, false},
        {Behind, Behind, 1.0f, false, true, false, false},
        {Aside, Behind, 1.0f, false, false, false, true},
        {FVector2{-Aside.X, -Aside.Y}, Behind, 1.0f, false, false, true, false},
    };
    // Every case must switch to stick steering, set exactly one turn flag and report the 0.7
    // left-stick strength as the speed factor only when a left stick is given.
    for (const FCase& Case : Cases)
    {
        FSteeringState State;
        const FSteeringInput Input = ReadPlayerSteering(State, Sticks(Case.Left, Case.Right, 0.7f), View);
        SCOPED_TRACE(Case.Right.X);
        EXPECT_TRUE(State.bStickSteering);
        EXPECT_FLOAT_EQ(Input.TurnFactor, Case.TurnFactor);
        EXPECT_TRUE(Input.bTurnLeft != Input.bTurnRight);
        EXPECT_EQ(Input.bForward, Case.bForward);
        EXPECT_EQ(Input.bBackward, Case.bBackward);
        EXPECT_EQ(Input.bStrafeLeft, Case.bStrafeLeft);
        EXPECT_EQ(Input.bStrafeRight, Case.bStrafeRight);
        EXPECT_EQ(Input.bSpeedFactorSet, Case.Left.has_value());
        if (Case.Left)
        {
            EXPECT_FLOAT_EQ(Input.SpeedFactor, 0.7f);
        }
    }
}

// Without aiming, the left stick alone drives toward where it points.
TEST(PlayerSteering, TheLeftStickAloneDrivesTowardItsDirection)
{
    const FMotionState Craft = CraftAt({300, 240}, RightDirection);
    const FSteeringView View{Craft, false};
    FSteeringState State;
    const FVector2 Ahead = Unit(RightDirection);
    // Left stick ahead drives forward; pointing behind at half strength turns left without drive,
    // at turn factor 0.25.
    EXPECT_EQ(FlagsOf(ReadPlayerSteering(State, Sticks(Ahead, {}), View)), (FFlags{true, false, false, false}));
    const FSteeringInput Back = ReadPlayerSteering(State, Sticks(FVector2{-Ahead.X, -Ahead.Y}, {}, 0.5f), View);
    EXPECT_EQ(FlagsOf(Back), (FFlags{false, false, true, false}));
    EXPECT_FLOAT_EQ(Back.TurnFactor, 0.25f);
    // With neither stick deflected, no flag is set and the turn factor stays at 1.0.
    const FSteeringInput Idle = ReadPlayerSteering(State, Sticks(std::nullopt, {}), View);
    EXPECT_EQ(FlagsOf(Idle), (FFlags{}));
    EXPECT_FLOAT_EQ(Idle.TurnFactor, 1.0f);

    // A movement key gives the keyboard back; so does a mouse move.
    FSteeringActions Key;
    Key.bForward = true;
    // A forward key ends stick steering.
    ReadPlayerSteering(State, Key, View);
    EXPECT_FALSE(State.bStickSteering);
    ReadPlayerSteering(State, Sticks(Ahead, {}), View);
    FSteeringActions Moved = Sticks(Ahead, {});
    // A cursor move without gamepad activity switches to mouse steering and also ends stick
    // steering.
    Moved.bGamepadActivity = false;
    Moved.Cursor = {10, 10};
    ReadPlayerSteering(State, Moved, View);
    EXPECT_TRUE(State.bMouseSteering);
    EXPECT_FALSE(State.bStickSteering);
}

// Firing without aiming locks onto an enemy where the left stick points (or
// ahead without it) and turns to it; the craft drives only when the stick
// points within a quarter turn of its heading.
TEST(PlayerSteering, FiringAtALockedTargetDrivesOnlyWhenTheStickAsks)
{
    const FVector2 Ahead = Unit(RightDirection);
    struct FCase
    {
        std::optional<FVector2> Left;
        FVector2 Enemy;
        bool bForward;
    };
    const FCase Cases[] = {
        {Ahead, {400, 240}, true},
        {FVector2{-Ahead.X, -Ahead.Y}, {200, 240}, false},
        {std::nullopt, {400, 240}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Enemy.X);
        FLevel Level;
        Level.PlacedObjects.resize(1);
        FObject Enemy;
        Enemy.Energy = 10.0f;
        // Energy and a turret make the object a lockable enemy; it sits 100 units right or left of
        // the craft.
        Enemy.Turret.emplace();
        Enemy.Motion.Position = Case.Enemy;
        const std::vector<FObject> Objects = {Enemy};
        const FMotionState Craft = CraftAt({300, 240}, RightDirection);
        // The view adds the camera offsets, a 640 value, the level and the object list to the
        // craft; no pointer is given for the eighth field.
        const FSteeringView View{Craft, false, false, 0.0, 0.0, 640.0f, &Level, nullptr, Objects};
        FSteeringState State;
        FSteeringActions Actions = Sticks(Case.Left, {});
        Actions.bGamepadFire = true;
        const FSteeringInput Input = ReadPlayerSteering(State, Actions, View);
        // The lock must land on the only object, index 0, in every case, while the drive flag
        // follows the left stick.
        EXPECT_EQ(State.AimLock, 0u);
        EXPECT_EQ(Input.bForward, Case.bForward);
        EXPECT_FALSE(Input.bBackward || Input.bStrafeLeft || Input.bStrafeRight);
    }
}

// A mouse move tells the menus that the mouse, not the gamepad, is in use:
// the process-wide flag they read is cleared.
TEST(PlayerSteering, AMouseMoveClearsTheMenusGamepadFlag)
{
    // Restores the process-wide input state when the test ends, since this test writes to it.
    const FScopedInputState KeepInput;
    const FMotionState Craft = CraftAt({100, 100}, 0);
    FSteeringState State;
    FSteeringActions Actions;
    InputState.bGamepadActivityMenus = true;
    ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    EXPECT_TRUE(InputState.bGamepadActivityMenus) << "the first reading only records the cursor";
    Actions.Cursor = {40, 30};
    ReadPlayerSteering(State, Actions, FSteeringView{Craft});
    EXPECT_FALSE(InputState.bGamepadActivityMenus);
}

// An enemy 40 degrees off the aim keeps a lock it has (cosine above 0.64)
// but is not newly locked (below 0.82).
TEST(PlayerSteering, TheAimAssistKeepsButDoesNotTakeAWideTarget)
{
    FLevel Level;
    Level.PlacedObjects.resize(1);
    FObject Enemy;
    Enemy.PlacedIndex = 0;
    Enemy.Energy = 10.0f;
    Enemy.Turret.emplace();
    const float Radians = 40.0f * 3.14159265f / 180.0f;
    // The enemy sits 100 units from the craft at 40 degrees, where the cosine is about 0.766.
    Enemy.Motion.Position = {300.0f + 100.0f * std::cos(Radians), 240.0f + 100.0f * std::sin(Radians)};
    const std::vector<FObject> Objects = {Enemy};
    const FMotionState Craft = CraftAt({300, 240}, RightDirection);
    const FSteeringView View{Craft, false, false, 0.0, 0.0, 640.0f, &Level, nullptr, Objects};

    FSteeringState Fresh;
    EXPECT_FALSE(FindAimTarget(Fresh, View, {1, 0}).has_value());
    EXPECT_FALSE(Fresh.AimLock.has_value());

    FSteeringState Locked;
    Locked.AimLock = 0;
    // A lock already held is kept, and the target comes back as an offset from the craft, about
    // 76.6 units in X.
    const std::optional<FVector2> Target = FindAimTarget(Locked, View, {1, 0});
    ASSERT_TRUE(Target.has_value());
    EXPECT_NEAR(Target->X, 100.0f * std::cos(Radians), 1e-3);
    EXPECT_EQ(Locked.AimLock, 0u);

    // Straight ahead it is taken; removed or off screen it is not.
    EXPECT_TRUE(FindAimTarget(Fresh, View, {Enemy.Motion.Position.X - 300.0f, Enemy.Motion.Position.Y - 240.0f}));
    Level.PlacedObjects[0].bRemoved = true;
    // A removed placed object loses even a held lock.
    EXPECT_FALSE(FindAimTarget(Locked, View, {1, 0}));
    Level.PlacedObjects[0].bRemoved = false;
    // Moving the view's first offset to 1000 puts the enemy off screen, so it is not taken.
    const FSteeringView FarView{Craft, false, false, 1000.0, 0.0, 640.0f, &Level, nullptr, Objects};
    EXPECT_FALSE(FindAimTarget(Fresh, FarView, {Enemy.Motion.Position.X - 300.0f, Enemy.Motion.Position.Y - 240.0f}));
}
