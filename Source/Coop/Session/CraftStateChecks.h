#pragma once

// What a host accepts of a client's craft state: a peer is outside input, so
// a state that cannot be applied (a value that is not finite) is refused and
// motion is held to what the craft can do.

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

// None when a value is not finite; otherwise the state with its velocity,
// inertia and thrust clamped to the limits. Directions, headings and the
// weapon slot pass as they are: applying the state clamps the directions and
// selects only a slot that names a weapon.
std::optional<FCoopCraftState> CheckCraftState(FCoopCraftState State, const FCoopCraftLimits& Limits = {});
