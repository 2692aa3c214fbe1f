#pragma once

// The self-checks that need no game data: the frame loop's sub-step rule,
// the terrain collision builder and queries, and the motion model.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <vector>

// Count sub-steps cut from ElapsedMs by the level loop's own rule (the last
// ones may be 0).
std::vector<uint32_t> CutFrameIntoSubSteps(uint32_t LimitMs, uint32_t ElapsedMs, size_t Count);

bool CheckFrameLoopSteps();
FCheckOutcome CheckTerrainCollision();
FCheckOutcome CheckPlayerMovement();
