#pragma once

// One displayed frame of a running level: the elapsed game time cut into
// sub-steps of one refresh period, each running the crafts, the world, the
// level rules and the scene animation in a fixed order.

#include "Flow/Level/LevelPlayers.h"

#include <cstdint>
#include <optional>

struct FLevelState;
struct FLiftGate;

// Returns a level end only when the step itself ends the level.
std::optional<FLevelEnd> StepLevel(FLevelState& State, uint32_t ElapsedMs);
// One sub-step of ElapsedMs; false when the frame's stepping stops here.
bool StepLevelOnce(FLevelState& State, uint32_t ElapsedMs);
// The lift ride: the fare, the usage and the pending next level.
void RideLift(FLevelState& State, FLiftGate& Lift);
// Brings every placed object of a runtime object, and the crafts' placed
// objects, to where they stand now.
void SyncPlacedPositions(FLevelState& State);
