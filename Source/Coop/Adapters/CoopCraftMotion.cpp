/*
 * Moves a craft's motion between the local motion state and the craft state sent over the network.
 * CopyMotionToCraftState fills an outgoing state from the motion, or zeroes it when there is none.
 * ApplyCraftStateToMotion writes a received state back through SetMotionScreenPosition, so
 * previous, screen and ground-plane positions stay together. IsCraftStateFinite and CraftLimitsOf
 * give the checks on a received state.
 */
#include "Coop/Adapters/CoopCraftMotion.h"

#include "Core/Directions.h"
#include "Game/Physics/MotionTypes.h"

#include <algorithm>
#include <cmath>

bool IsCraftStateFinite(const FCoopCraftState& State)
{
    // Only the six float fields are tested; direction, headings and timer are integers clamped
    // when applied.
    return std::isfinite(State.X) && std::isfinite(State.Y) && std::isfinite(State.VelocityX) &&
           std::isfinite(State.VelocityY) && std::isfinite(State.Thrust) && std::isfinite(State.InertiaMagnitude);
}

FCoopCraftLimits CraftLimitsOf(const FMotionProperties& Properties)
{
    // Thrust is limited by the larger magnitude of its two bounds: ThrustMin -3 and ThrustMax 2
    // give 3.
    return {Properties.SpeedMax, std::max(std::fabs(Properties.ThrustMax), std::fabs(Properties.ThrustMin))};
}

void SetMotionScreenPosition(FMotionState& Motion, FVector2 Screen)
{
    // The old position must be saved before it is overwritten.
    Motion.PrevPosition = Motion.Position;
    Motion.Position = Screen;
    Motion.WorldPosition = ScreenToWorld(Screen);
}

void CopyMotionToCraftState(const FMotionState* Motion, FCoopCraftState& State)
{
    if (Motion == nullptr)
    {
        // A default state supplies the direction and heading values instead of zeros; floats,
        // timer and touch flag are zeroed.
        const FCoopCraftState Still;
        State.X = State.Y = State.VelocityX = State.VelocityY = State.Thrust = State.InertiaMagnitude = 0.0f;
        State.Direction = Still.Direction;
        State.Heading = Still.Heading;
        State.TargetHeading = Still.TargetHeading;
        State.ThrustTimer = 0;
        State.bTouch = false;
        return;
    }
    State.X = Motion->Position.X;
    State.Y = Motion->Position.Y;
    State.VelocityX = Motion->Inertia.X;
    State.VelocityY = Motion->Inertia.Y;
    State.Thrust = Motion->Thrust;
    State.InertiaMagnitude = Motion->InertiaSpeed;
    State.Direction = Motion->Direction;
    State.Heading = Motion->Heading;
    State.TargetHeading = Motion->TargetHeading;
    // The unsigned timer is capped at INT32_MAX, so 3000000000 becomes 2147483647 instead of
    // turning negative.
    State.ThrustTimer = static_cast<int32_t>(std::min<uint32_t>(Motion->ThrustTimer, INT32_MAX));
    State.bTouch = Motion->bTouchAndDestroy != 0;
}

void ApplyCraftStateToMotion(const FCoopCraftState& State, FVector2 LevelSize, bool bClient, FMotionState& Motion)
{
    // Each axis is held to 0 through the level size: X of -5 becomes 0.
    const FVector2 Screen{std::clamp(State.X, 0.0f, LevelSize.X), std::clamp(State.Y, 0.0f, LevelSize.Y)};
    SetMotionScreenPosition(Motion, Screen);
    Motion.Inertia = {State.VelocityX, State.VelocityY};
    Motion.Thrust = State.Thrust;
    Motion.InertiaSpeed = State.InertiaMagnitude;
    // Directions count from 0, headings from 1 up to CoopHeadingCount.
    Motion.Direction = std::clamp(State.Direction, 0, CoopDirectionCount - 1);
    Motion.Heading = std::clamp(State.Heading, 1, CoopHeadingCount);
    Motion.TargetHeading = std::clamp(State.TargetHeading, 1, CoopHeadingCount);
    // A negative timer becomes 0 before the unsigned cast.
    Motion.ThrustTimer = static_cast<uint32_t>(std::max(State.ThrustTimer, 0));
    if (bClient)
    {
        Motion.bTouchAndDestroy = State.bTouch ? 1 : 0;
    }
}
