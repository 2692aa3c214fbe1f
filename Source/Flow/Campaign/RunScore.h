#pragma once

// The score table's record of a finished run: where it ended and what the
// local player did on the way.

#include "Profile/Scores/ScoreTable.h"

#include <optional>
#include <string_view>

struct FLevelState;

// Nothing when the level's id does not name a tower and a level.
std::optional<FScoreRecord> MakeRunScore(const FLevelState& State, std::string_view PlayerName);
