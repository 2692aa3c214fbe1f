#pragma once

// The AI of turrets: they scan their vision sector for a player, test once
// for a straight line of fire along an axis of the ground plane, turn toward
// the target one direction step at a time and fire when it is near, in
// range and straight ahead.

#include <cstdint>
#include <span>

struct FLevel;
struct FObject;
struct FPlayerView;
struct FTerrainCollision;
struct FWorld;

// One tick of every turret, in object order.
void UpdateTurrets(FWorld& WorldState, int32_t ElapsedMs, const FTerrainCollision& Collision, const FLevel& Level,
                   std::span<FObject> Objects, std::span<const FPlayerView> Players);
