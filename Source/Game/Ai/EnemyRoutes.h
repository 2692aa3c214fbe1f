#pragma once

// Planning and following routes for enemies: the obstacle boxes made from the
// terrain shapes, one search pass that may hand a new route to a follower,
// and the legs of that route.

#include "Core/Vector2.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/RouteSearch.h"

#include <vector>

struct FTerrainCollision;

// The obstacle boxes of one AI call: built when a search first needs them
// and shared by every search of the call. Not movable: the index views the
// boxes.
struct FEnemyObstacles
{
    std::vector<FObstacleBox> Boxes;
    FRouteObstacleCache Index;
    bool bBuilt = false;

    FEnemyObstacles() = default;
    FEnemyObstacles(const FEnemyObstacles&) = delete;
    FEnemyObstacles& operator=(const FEnemyObstacles&) = delete;

    const FRouteObstacleCache& Get(const FTerrainCollision& Collision);
};

// Milliseconds between two passes of a route search.
inline constexpr int32_t RouteSearchPassMs = 17;

// One box per terrain shape, in shape order.
std::vector<FObstacleBox> BuildRouteObstacles(const FTerrainCollision& Collision);

// One search pass of the follower's route search; a route found replaces the
// followed path when its first leg has a direction. The pass status.
int32_t RequestRoute(FObject& Object, FRouteFollower& Follower, FEnemyObstacles& Cache,
                     const FTerrainCollision& Collision, float MaxDistance, bool& bAssigned);

// Makes Start..End the current leg, with its vector, squared length and
// direction.
void SetLeg(FRouteFollower& Follower, FVector2 Start, FVector2 End);

// Takes the next leg of the path; false at its end or on a leg without a
// direction.
bool AdvanceLeg(FRouteFollower& Follower);

// Whether the object is still within the box of its current leg, widened by
// its size and speed; leaving it ends the following.
bool StillNearLeg(FObject& Object, FRouteFollower& Follower);

// The direction of a level-pixel vector on the ground plane; 24 for (0, 0).
int DirectionOfScreenVector(FVector2 Vector);

// The path is on its last leg or used up.
bool IsOnLastLeg(const FRouteFollower& Follower);
