#pragma once

// The self-checks that need no game data: the frame loop's sub-step rule,
// the terrain collision builder and queries, and the motion model.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <vector>

// The level loop's rule: each sub-step is the smaller of the limit and the
// time still left; Count sub-steps are cut, the last ones maybe 0.
std::vector<uint32_t> CutFrameIntoSubSteps(uint32_t LimitMs, uint32_t ElapsedMs, size_t Count);

bool CheckFrameLoopSteps();
FCheckOutcome CheckTerrainCollision();
FCheckOutcome CheckPlayerMovement();
