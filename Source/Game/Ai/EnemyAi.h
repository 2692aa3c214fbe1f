#pragma once

// The AI of mobile enemies: seekers and trackers hunt the players they see,
// guardians fall back to their place, patrollers walk their patrol path and
// random movers wander over open floor. Each tick plans with the incremental
// route search, follows the route leg by leg, fires, and moves the object
// with its command.

#include <cstdint>
#include <span>

struct FLevel;
struct FMobilePart;
struct FObject;
struct FPlayerView;
struct FTerrainCollision;
struct FWorld;

// One tick of every mobile enemy, in object order. Without a world nothing
// fires, random movers rest and enemies do not turn idly.
void UpdateMobileEnemies(FWorld* WorldState, std::span<FObject> Objects, int32_t ElapsedMs,
                         const FTerrainCollision& Collision, const FLevel& Level, std::span<const FPlayerView> Players);

bool HasSeekerPart(const FMobilePart& Mobile);
