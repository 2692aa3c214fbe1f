#pragma once

// The drift of a downed co-op craft: it slides off in a widening square
// spiral on the screen until the player comes back into play.

#include <cstdint>

#include "Core/Vector2.h"

struct FLevel;
struct FMotionState;

// One per player, kept by the level step.
struct FDownedDrift
{
    // Level pixels per call.
    FVector2 Velocity{0.5f, 0.0f};
    // The craft turns where a coordinate lands on a multiple of it.
    uint32_t LegLength = 32;
};

void StepDownedDrift(FDownedDrift& Drift, FMotionState& Motion, const FLevel& Level, uint32_t ElapsedMs);
