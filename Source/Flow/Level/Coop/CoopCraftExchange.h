#pragma once

// A craft's state in and out of the network: what this machine says of a
// craft, and a remote craft following what its machine said.

#include "Coop/Messages/CoopMessageTypes.h"
#include "Core/Vector2.h"

struct FLevelState;
struct FLevelPlayer;

FCoopCraftState MakeCoopInput(const FLevelPlayer& Player);
// Nothing for an inactive craft or a state that is not finite; the position
// is clamped to the level and glided to.
void ApplyRemotePlayerState(FLevelState& State, FLevelPlayer& Player, const FCoopCraftState& Craft);
// The level's size in pixels, where every received position is held.
FVector2 LevelSizeOf(const FLevelState& State);
// The game clock as the co-op timers count it.
uint32_t CoopClockMs();
