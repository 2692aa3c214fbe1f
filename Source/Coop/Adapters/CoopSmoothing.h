#pragma once

// Positions that arrive over the network are glided to, not jumped to: an
// object moves from where it is drawn to its new place over the time since
// its previous update (at most 250 ms), unless it is too far away.

#include "Core/Vector2.h"

#include <cstdint>
#include <unordered_map>

inline constexpr uint32_t CoopLongestGlideMs = 250;
inline constexpr float CoopJumpDistance = 160.0f;

struct FSmoothedPosition
{
    FVector2 From;
    FVector2 To;
    // Game clock of the last target.
    uint32_t TimeMs = 0;
    // 1 to CoopLongestGlideMs.
    uint32_t DurationMs = 1;
};

// Keyed by placed-object index.
using FSmoothingTable = std::unordered_map<uint64_t, FSmoothedPosition>;

FVector2 GetSmoothedPosition(const FSmoothedPosition& Entry, uint32_t NowMs);
void SetSmoothTarget(FSmoothingTable& Table, uint64_t PlacedIndex, FVector2 Target, uint32_t NowMs);
