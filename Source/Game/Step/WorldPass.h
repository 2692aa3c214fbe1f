#pragma once

// What the world state owns, advanced by one step in a fixed order:
// attached FX, things, mines, projectiles, FX, the final blast, deaths,
// drops and dropped mines.

#include <cstdint>
#include <span>
#include <vector>

class FMessageList;
struct FLevel;
struct FObject;
struct FPlayerView;
struct FTerrainCollision;
struct FWorld;

void UpdateAmmoFxAndDeaths(FWorld& WorldState, uint32_t ElapsedMs, const FTerrainCollision& Terrain, FLevel& Level,
                           std::vector<FObject>& Objects, std::span<const FPlayerView> Players, FMessageList& Messages);
// One 14-ms step with one player.
void UpdateAmmoFxDeathsFrame(FWorld& WorldState, const FTerrainCollision& Terrain, FLevel& Level,
                             std::vector<FObject>& Objects, const FPlayerView& Player, FMessageList& Messages);
