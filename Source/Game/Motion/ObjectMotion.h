#pragma once

// The drift of pushed objects that have no AI of their own, with their
// contacts with the player crafts.

#include "Core/Vector2.h"

#include <cstdint>
#include <span>
#include <vector>

struct FLevel;
struct FObject;
struct FPlayerView;
struct FTerrainCollision;

// One push per player, to be added to that player's command.
std::vector<FVector2> MoveObjects(std::span<FObject> Objects, uint32_t ElapsedMs, const FTerrainCollision& Terrain,
                                  const FLevel& Level, std::span<const FPlayerView> Players);
