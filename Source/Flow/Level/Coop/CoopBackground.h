#pragma once

// While the pause menu or the inventory screen covers a co-op level the
// level keeps stepping behind it, so that the others are not held up.

#include "Flow/Level/LevelPlayers.h"

#include <cstdint>
#include <functional>
#include <optional>

struct FLevelState;

// One step of the covered level; OverlayEnd receives the step's level end.
// True asks the overlay to give way: the level ends, a next level is
// pending, or the local craft's death countdown ran out.
bool StepLevelInBackground(FLevelState& State, std::optional<FLevelEnd>& OverlayEnd, uint32_t ElapsedMs);

// The background step an overlay installs over the level: each call steps it
// by the game-clock time since the previous call, the first call by the time
// since this was made.
std::function<bool(std::optional<FLevelEnd>&)> MakeBackgroundStep(FLevelState& State);
