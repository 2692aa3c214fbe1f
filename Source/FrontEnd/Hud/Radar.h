#pragma once

// The radar in the lower left corner: a coloured dot for every object near
// the player, one radar pixel for 32 level pixels.

#include "FrontEnd/Hud/PanelTypes.h"

#include <cstdint>
#include <span>
#include <vector>

struct FLevel;
struct FObject;

// Dots in placed-object order; the player's own dot is always at the radar's
// centre. PlayerX and PlayerY are level pixels.
std::vector<FRadarBlip> CollectRadarBlips(const FLevel& Level, std::span<const FObject> Objects, float PlayerX,
                                          float PlayerY, uint64_t PlayerIndex);
