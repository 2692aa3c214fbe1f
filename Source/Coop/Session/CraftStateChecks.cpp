#include "Coop/Session/CraftStateChecks.h"

#include <algorithm>
#include <cmath>

namespace
{
void ClampVelocity(FCoopCraftState& State, float MaxSpeed)
{
    const float Speed = std::hypot(State.VelocityX, State.VelocityY);
    if (Speed > MaxSpeed)
    {
        State.VelocityX *= MaxSpeed / Speed;
        State.VelocityY *= MaxSpeed / Speed;
    }
    State.InertiaMagnitude = std::clamp(State.InertiaMagnitude, -MaxSpeed, MaxSpeed);
}
} // namespace

std::optional<FCoopCraftState> CheckCraftState(FCoopCraftState State, const FCoopCraftLimits& Limits)
{
    // A direction, heading or weapon slot out of range is no reason to lose
    // the state: the directions are clamped when it is applied, and a slot
    // that names no weapon is not selected.
    const float Values[] = {State.X, State.Y, State.VelocityX, State.VelocityY, State.Thrust, State.InertiaMagnitude};
    if (!std::all_of(std::begin(Values), std::end(Values), [](float Value) { return std::isfinite(Value); }))
    {
        return std::nullopt;
    }
    if (Limits.MaxSpeed > 0.0f)
    {
        ClampVelocity(State, Limits.MaxSpeed);
    }
    if (Limits.MaxThrust > 0.0f)
    {
        State.Thrust = std::clamp(State.Thrust, -Limits.MaxThrust, Limits.MaxThrust);
    }
    return State;
}
