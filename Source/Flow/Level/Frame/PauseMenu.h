#pragma once

// The pause menu over the level, and the level's state put right after it.

#include "Flow/Level/LevelPlayers.h"

#include <optional>

class FActionInput;
struct FLevelFrame;
struct FLevelState;

std::optional<FLevelEnd> OpenPauseMenu(FLevelState& State, FLevelFrame& Frame, const FActionInput& Actions);
