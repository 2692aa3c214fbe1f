#pragma once

// The pause menu over the level, and the level's state put right after it.

#include "Flow/Level/LevelPlayers.h"

#include <optional>

class FActionInput;
struct FLevelFrame;
struct FLevelState;

// The level's copy of the player's settings taken anew from the settings the
// option pages edit, and its display switches handed to the panel.
void TakeDisplaySwitches(FLevelState& State, FLevelFrame& Frame);

std::optional<FLevelEnd> OpenPauseMenu(FLevelState& State, FLevelFrame& Frame, const FActionInput& Actions);
