#pragma once

// Where the objects that the network moves are shown: between the position
// the network last gave and the one before, as the smoothing table glides
// them, rather than where the last message put them.

#include "Core/Vector2.h"

#include <cstdint>

struct FLevelState;

// Moves every scene sprite of an object with a smoothing entry by its
// smoothed position less its placed position. Nothing while the table is
// empty (solo play, the host before any craft state arrived).
void ShowSmoothedSprites(FLevelState& State, uint32_t NowMs);

// The smoothed position of the object with that id, or Position when the
// network does not move it.
FVector2 SmoothedPositionOf(const FLevelState& State, uint64_t ObjectId, FVector2 Position, uint32_t NowMs);
