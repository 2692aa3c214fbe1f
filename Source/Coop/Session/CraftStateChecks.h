#pragma once

// What a host accepts of a client's craft state: a peer is outside input, so
// a state that could not come from a real craft is refused and motion is
// held to what the craft can do.

#include "Coop/Messages/CoopMessageTypes.h"

#include <optional>

inline constexpr int32_t CoopDirectionCount = 24;
inline constexpr int32_t CoopHeadingCount = 48;
inline constexpr uint8_t CoopWeaponSlotCount = 9;

// The motion limits of one craft; a limit of 0 or less holds nothing back.
struct FCoopCraftLimits
{
    float MaxSpeed = 0.0f;
    float MaxThrust = 0.0f;
};

// None when a value is not finite or a direction, heading or weapon slot is
// outside its range; otherwise the state with its velocity, inertia and
// thrust clamped to the limits.
std::optional<FCoopCraftState> CheckCraftState(FCoopCraftState State, const FCoopCraftLimits& Limits = {});
