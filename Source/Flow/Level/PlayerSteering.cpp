/*
 * Turns one moment of device input into the local craft's steering input. ReadPlayerSteering keeps
 * the chosen mode in FSteeringState across calls. It switches to mouse steering when the cursor
 * moves in relative command mode, and to twin-stick steering after gamepad activity; movement keys
 * switch away from the stick. Absolute arrow steering or plain relative turning covers the other
 * cases. Directions are indices 0..23 of a full turn, with 24 meaning none, and Diff and Dist
 * measure turns between them. Stick steering relies on FindAimTarget, which holds an aim lock in
 * State.AimLock and tests candidates with IsAimTargetUsable.
 */
#include "Flow/Level/PlayerSteering.h"

#include "Core/Directions.h"
#include "Flow/Input/InputState.h"
#include "Game/Combat/Weapons.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The direction value meaning none. Every code path compares against it before doing turn
// arithmetic.
constexpr int NoDirection = 24;

int Diff(int A, int B)
{
    // Steps from B to A taken modulo 24, kept in 0..23 even when A < B: Diff(1, 23) = ((-22) % 24
    // + 24) % 24 = 2.
    return ((A - B) % 24 + 24) % 24;
}

int Dist(int A, int B)
{
    const int D = Diff(A, B);
    // Shortest turn either way, 0..12. For example, Dist(23, 1) = min(22, 2) = 2.
    return std::min(D, 24 - D);
}

int ScreenDirection(float H, float V)
{
    return FindDirection(ScreenToWorld({H, V}));
}

float Length(FVector2 V)
{
    return std::sqrt(V.X * V.X + V.Y * V.Y);
}

// Turn toward the mouse cursor in relative mode.
void SteerByMouse(FSteeringInput& Input, const FSteeringActions& Actions, const FSteeringView& View)
{
    const FMotionState& Craft = View.Craft;
    // Offset from the craft to the cursor in level coordinates: the screen cursor plus the floored
    // camera origin, minus the craft position truncated to integers.
    const int64_t Dx =
        Actions.Cursor.first + static_cast<int64_t>(std::floor(View.CameraX)) - static_cast<int64_t>(Craft.Position.X);
    const int64_t Dy =
        Actions.Cursor.second + static_cast<int64_t>(std::floor(View.CameraY)) - static_cast<int64_t>(Craft.Position.Y);
    if (Dx == 0 && Dy == 0)
    {
        return;
    }
    const int Wanted = ScreenDirection(static_cast<float>(Dx), static_cast<float>(Dy));
    const int Current = Craft.Direction;
    const bool bMoving = Craft.Position != Craft.PrevPosition;
    // A moving craft within one step of the cursor direction is not turned. A still craft turns
    // until the directions match exactly.
    if ((bMoving && Dist(Wanted, Current) < 2) || Wanted == Current || Wanted == NoDirection || Current == NoDirection)
    {
        return;
    }
    const int K = Diff(Wanted, Current);
    // K below 12 turns left and above 12 turns right. At exactly 12, the opposite direction, it
    // turns neither way. A held strafe key on that side suppresses the turn.
    Input.bTurnLeft = K < 12 && !Actions.bStrafeLeft;
    Input.bTurnRight = K > 12 && !Actions.bStrafeRight;
}

// The arrows give the direction to go in; the craft turns and drives there.
void SteerAbsolute(FSteeringInput& Input, const FSteeringActions& Actions, const FSteeringView& View)
{
    // H and V are each -1, 0 or 1, with forward as negative V. Right plus forward gives (1, -1).
    const int H = int{Actions.bRight} - int{Actions.bLeft};
    const int V = int{Actions.bBackward} - int{Actions.bForward};
    // Forward and backward keys are dropped here. In absolute mode, driving comes only from
    // comparing directions.
    Input.bForward = false;
    Input.bBackward = false;
    if (H == 0 && V == 0)
    {
        return;
    }
    const int Wanted = ScreenDirection(static_cast<float>(H), static_cast<float>(V));
    const int Current = View.Craft.Direction;
    if (Wanted == Current || Wanted == NoDirection || Current == NoDirection)
    {
        Input.bForward = true;
        return;
    }
    const int K = Diff(Wanted, Current);
    // Exactly opposite: reverse instead of turning around.
    if (K == 12)
    {
        Input.bBackward = true;
        return;
    }
    const int M = Dist(Wanted, Current);
    // M is 1..11 here. Under 6 steps it drives forward while turning, over 6 it backs up, and at
    // exactly 6 it only turns.
    Input.bForward = M < 6;
    Input.bBackward = M > 6;
    Input.bTurnLeft = K < 12 && !Actions.bStrafeLeft;
    Input.bTurnRight = K > 12 && !Actions.bStrafeRight;
}

// The left stick asks to drive when it points less than a quarter turn from
// the craft's heading.
bool StickAsksForward(const std::optional<FVector2>& Left, int Current)
{
    if (!Left)
    {
        return false;
    }
    const int Wanted = FindDirection(ScreenToWorld(*Left));
    // Fewer than 6 of 24 steps is less than a quarter turn.
    return Wanted != NoDirection && Current != NoDirection && Dist(Wanted, Current) < 6;
}

void SetTurnSide(FSteeringInput& Input, uint8_t Side)
{
    // Side 1 turns left, 2 turns right, and any other value turns neither.
    Input.bTurnLeft = Side == 1;
    Input.bTurnRight = Side == 2;
}

FSteeringInput SteerByStick(FSteeringState& State, const FSteeringActions& Actions, const FSteeringView& View)
{
    FSteeringInput Input;
    const FMotionState& Craft = View.Craft;
    const std::optional<FVector2>& Left = Actions.LeftStick;
    const FVector2 Right = Actions.RightStick;
    const FVector2 Facing = DirectionVector(Craft.Direction, 1.0f);
    const float RightLength = Length(Right);
    // Below a right-stick length of 0.25, steering falls to the left stick and the fire button.
    if (RightLength >= 0.25f)
    {
        const std::optional<FVector2> Target = FindAimTarget(State, View, Right);
        const FVector2 Aim = Target.value_or(Right);
        // Without a target, strength rises linearly from 0 at length 0.25 to 1 at length 1. Length
        // 0.625 gives 0.5, and longer deflections clamp to 1.
        const float Strength = Target ? 1.0f : std::clamp((RightLength - 0.25f) / 0.75f, 0.0f, 1.0f);
        Input.TurnFactor = SteeringTurnFactor(Craft, Aim, Strength);
        const float LeftLength = Left ? Length(*Left) : 0.0f;
        const float FacingLength = Length(Facing);
        if (Left && LeftLength > 0.0f && FacingLength > 0.0f)
        {
            // A is the cosine between the stick and the facing, and S their normalised cross
            // product. The thresholds are independent, so one stick position can ask for forward
            // and a strafe together. A stick along the facing gives A = 1, S = 0: forward only.
            const float A = (Left->X * Facing.X + Left->Y * Facing.Y) / (LeftLength * FacingLength);
            const float S = (Left->Y * Facing.X - Left->X * Facing.Y) / (LeftLength * FacingLength);
            Input.bForward = A > 0.383f;
            Input.bBackward = A < -0.383f;
            Input.bStrafeRight = S > 0.383f;
            Input.bStrafeLeft = S < -0.383f;
        }
        SetTurnSide(Input, Craft.TurnSideTowards(Aim, Target ? 0.0f : 0.75f));
    }
    else
    {
        std::optional<FVector2> Target;
        if (Actions.bGamepadFire)
        {
            // With no left stick, the search looks along the craft's facing.
            Target = FindAimTarget(State, View, Left.value_or(Facing));
        }
        if (Target)
        {
            Input.TurnFactor = SteeringTurnFactor(Craft, *Target, 1.0f);
            SetTurnSide(Input, Craft.TurnSideTowards(*Target, 0.0f));
            Input.bForward = StickAsksForward(Left, Craft.Direction);
        }
        else
        {
            // Without fire or without a target the lock is dropped, so the next search starts
            // fresh.
            State.AimLock.reset();
            if (Left)
            {
                // Squaring makes small deflections turn slowly: strength 0.5 gives 0.25, then
                // SteeringTurnFactor's floor of 0.2 applies.
                Input.TurnFactor =
                    SteeringTurnFactor(Craft, *Left, Actions.LeftStickStrength * Actions.LeftStickStrength);
                const int Wanted = FindDirection(ScreenToWorld(*Left));
                const int Current = Craft.Direction;
                if (Wanted != NoDirection && Current != NoDirection)
                {
                    Input.bForward = StickAsksForward(Left, Current);
                    // A one-step error is left alone. A difference of exactly 12 turns left.
                    if (Dist(Wanted, Current) > 1)
                    {
                        SetTurnSide(Input, Diff(Wanted, Current) <= 12 ? 1 : 2);
                    }
                }
            }
        }
    }
    if (Left)
    {
        // Set in every stick branch whenever the left stick is deflected.
        Input.SpeedFactor = Actions.LeftStickStrength;
        Input.bSpeedFactorSet = true;
    }
    return Input;
}
} // namespace

FSteeringInput ReadPlayerSteering(FSteeringState& State, const FSteeringActions& Actions, const FSteeringView& View)
{
    // Only a cursor change since the previous call counts as mouse movement. The first call just
    // records the cursor, and demos ignore movement.
    if (State.LastCursor && *State.LastCursor != Actions.Cursor && !View.bDemo)
    {
        // The menus show their pointer again: the mouse is in use.
        InputState.bGamepadActivityMenus = false;
        State.bMouseSteering = !View.bAbsoluteCommand;
        State.LastMouseMoveMs = Actions.ClockMs;
    }
    State.LastCursor = Actions.Cursor;
    // A turn key pressed without its strafe, absolute command mode or a demo each end mouse
    // steering.
    if ((Actions.bLeft && !Actions.bStrafeLeft) || (Actions.bRight && !Actions.bStrafeRight) || View.bAbsoluteCommand ||
        View.bDemo)
    {
        State.bMouseSteering = false;
    }

    FSteeringInput Input;
    // The device keys are the default, and the mode functions below overwrite parts of it.
    Input.bForward = Actions.bForward;
    Input.bBackward = Actions.bBackward;
    Input.bStrafeLeft = Actions.bStrafeLeft;
    Input.bStrafeRight = Actions.bStrafeRight;
    if (State.bMouseSteering)
    {
        State.MouseTarget = Actions.Cursor;
        SteerByMouse(Input, Actions, View);
    }
    else if (View.bAbsoluteCommand)
    {
        SteerAbsolute(Input, Actions, View);
    }
    else
    {
        Input.bTurnLeft = Actions.bLeft && !Actions.bStrafeLeft;
        Input.bTurnRight = Actions.bRight && !Actions.bStrafeRight;
    }

    const bool bAnyKey = Actions.bForward || Actions.bBackward || Actions.bLeft || Actions.bRight ||
                         Actions.bStrafeLeft || Actions.bStrafeRight;
    // Gamepad activity switches to stick steering and a movement key switches back. With neither,
    // the previous mode persists.
    if (Actions.bGamepadActivity && !View.bDemo)
    {
        State.bStickSteering = true;
        State.bMouseSteering = false;
    }
    else if (bAnyKey)
    {
        State.bStickSteering = false;
    }
    // Mouse steering still active from this call, or a demo, keeps the stick off.
    State.bStickSteering = State.bStickSteering && !State.bMouseSteering && !View.bDemo;
    // Stick steering builds its input from scratch and discards the keyboard input above.
    return State.bStickSteering ? SteerByStick(State, Actions, View) : Input;
}

bool IsSteeringBlocked(bool bBriefingShown, bool bOverlay, bool bFocused)
{
    return bBriefingShown || bOverlay || !bFocused;
}

FSteeringInput FollowerSteering(const FMotionState* Local, const FMotionState& Follower)
{
    FSteeringInput Input;
    // With no local craft, or a disabled one, the input is empty and the follower stands still.
    if (!Local || Local->bDisabled)
    {
        return Input;
    }
    const FVector2 Offset{Local->Position.X - Follower.Position.X, Local->Position.Y - Follower.Position.Y};
    SetTurnSide(Input, Follower.TurnSideTowards(Offset, 0.0f));
    // It drives only when more than 160 units away and AngleTo the offset is at most 2.
    Input.bForward = Length(Offset) > 160.0f && Follower.AngleTo(Offset) <= 2.0f;
    return Input;
}

float SteeringTurnFactor(const FMotionState& Motion, FVector2 Aim, float Strength)
{
    // Both vectors are compared in world space.
    const FVector2 Facing = ScreenToWorld(DirectionVector(Motion.Direction, 1.0f));
    const FVector2 Wanted = ScreenToWorld(Aim);
    const double LengthProduct = static_cast<double>(Length(Facing)) * Length(Wanted);
    if (LengthProduct == 0.0)
    {
        // A zero-length aim or facing yields the minimum factor 0.2.
        return 0.2f;
    }
    const double Cosine = std::clamp((Facing.X * Wanted.X + Facing.Y * Wanted.Y) / LengthProduct, -1.0, 1.0);
    // The angle in 24ths of a turn. 90° is 6 steps, clamped from 2 to 1, so the factor equals
    // Strength. 15° is 1 step, giving Strength / 3, but at least 0.2.
    const double Steps = std::acos(Cosine) * 24.0 / (2.0 * std::numbers::pi);
    return std::max(Strength * std::clamp(static_cast<float>(Steps) / 3.0f, 0.0f, 1.0f), 0.2f);
}

bool IsAimTargetUsable(const FObject& Object, const FSteeringView& View)
{
    // The position is taken relative to the floored camera and must fall within ViewWidth and a
    // fixed height of 480.
    const double X = Object.Motion.Position.X - std::floor(View.CameraX);
    const double Y = Object.Motion.Position.Y - std::floor(View.CameraY);
    if (X < 0.0 || X >= View.ViewWidth || Y < 0.0 || Y >= 480.0 || !View.Level ||
        !Object.IsTargetableEnemy(*View.Level))
    {
        return false;
    }
    const FCircle From{Object.Motion.WorldPosition.X, Object.Motion.WorldPosition.Y, 1.0f};
    const FCircle To{View.Craft.WorldPosition.X, View.Craft.WorldPosition.Y, 1.0f};
    // Radius-1 circles from the target to the craft are tested against terrain. With no terrain,
    // any visible targetable enemy qualifies.
    return !View.Terrain || !FindTerrainContact(*View.Terrain, From, To, 1);
}

std::optional<FVector2> FindAimTarget(FSteeringState& State, const FSteeringView& View, FVector2 Aim)
{
    auto OffsetTo = [&](const FObject& Object)
    {
        return FVector2{Object.Motion.Position.X - View.Craft.Position.X,
                        Object.Motion.Position.Y - View.Craft.Position.Y};
    };
    auto Cosine = [&](FVector2 V)
    {
        const float Lengths = Length(V) * Length(Aim);
        // A zero length gives -1, so such an object never passes a threshold.
        return Lengths > 0.0f ? (V.X * Aim.X + V.Y * Aim.Y) / Lengths : -1.0f;
    };
    // Finds the first object with that placed index.
    const auto Find = [&](uint64_t Index) { return std::ranges::find(View.Objects, Index, &FObject::PlacedIndex); };
    // A held target is kept within a wider cone (cosine above 0.64) than the one needed to acquire
    // a new one (0.82), so small drift does not drop it.
    if (State.AimLock)
    {
        const auto Locked = Find(*State.AimLock);
        if (Locked != View.Objects.end() && Cosine(OffsetTo(*Locked)) > 0.64f && IsAimTargetUsable(*Locked, View))
        {
            return OffsetTo(*Locked);
        }
    }
    State.AimLock.reset();
    float Best = 0.82f;
    std::optional<FVector2> Result;
    // Keeps the usable object with the highest cosine above 0.82, with ties going to the earlier
    // one. The lock ends on that best object.
    for (const FObject& Object : View.Objects)
    {
        const float Value = Cosine(OffsetTo(Object));
        if (Value > Best && IsAimTargetUsable(Object, View))
        {
            Best = Value;
            State.AimLock = Object.PlacedIndex;
            Result = OffsetTo(Object);
        }
    }
    return Result;
}
