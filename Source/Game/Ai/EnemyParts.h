#pragma once

// The steps of the three AI parts of a mobile enemy within one tick; only
// the enemy AI itself uses them.

#include <cstdint>
#include <span>

struct FEnemyObstacles;
struct FLevel;
struct FObject;
struct FPlayerView;
struct FTerrainCollision;
struct FWorld;

// What the AI last did, kept in the mobile part's Activity.
inline constexpr uint32_t ActivitySeeker = 1;
inline constexpr uint32_t ActivityTracker = 2;
inline constexpr uint32_t ActivityRandom = 4;
inline constexpr uint32_t ActivityPatrol = 12;

// Everything one object's tick works with.
struct FEnemyTick
{
    FWorld* WorldState = nullptr;
    FObject& Object;
    int32_t ElapsedMs = 0;
    const FTerrainCollision& Collision;
    const FLevel& Level;
    std::span<const FPlayerView> Players;
    FEnemyObstacles& Obstacles;
};

// True when the seeker has just taken a route: the other parts then rest
// for this tick.
bool StepSeekerPart(FEnemyTick& Tick);
void StepPatrolPart(FEnemyTick& Tick);
// Needs the world's random generator.
void StepRandomPart(FEnemyTick& Tick, FWorld& WorldState);
