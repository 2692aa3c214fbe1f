#pragma once

// Enemies grow stronger with every player: 1, 2, 3 and 4 players multiply
// their energy and shields by 1.0, 1.6, 2.2 and 2.8.

#include <cstddef>
#include <span>

struct FObject;

float StrengthForPlayerCount(size_t ActivePlayers);
// Rescales every enemy from the stored factor to the one for the players
// now active, and stores the new factor.
void ScaleForPlayerCount(size_t ActivePlayers, float& StrengthFactor, std::span<FObject> Objects);
