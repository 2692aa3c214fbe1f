#pragma once

// What the scenario checks share: the test player "Jack", finding the
// level's player object, and the fixture of one level built the way the
// level start builds it (objects, motion, terrain, world, player).

#include "Core/Vector2.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;
struct FPlayerView;

inline constexpr std::string_view TestPlayerName = "Jack";

// The first placed object whose Behaviour is exactly "Player"; removed and
// destroyed objects count too.
std::optional<uint64_t> FindPlacedPlayer(const FLevel& Level);

// The ground-plane point of a screen position, computed in double precision
// and rounded once.
FVector2 ScreenToWorldPrecise(FVector2 Screen);

inline FVector2 Scaled(FVector2 Vector, float Factor)
{
    return {Vector.X * Factor, Vector.Y * Factor};
}

inline FVector2 Added(FVector2 A, FVector2 B)
{
    return {A.X + B.X, A.Y + B.Y};
}

// Which build message a fixture reports first when several builds fail.
enum class EFixtureOrder
{
    MotionTerrainWorld,
    TerrainWorldMotion,
};

struct FScenarioFixture
{
    FLevel Level;
    uint64_t PlayerIndex = 0;
    std::vector<FObject> Objects;
    FMotionProperties Props;
    FTerrainCollision Terrain;
    FWorld World;
    FPlayerState Player;
    FMotionState Motion;
    FMessageList Messages;

    // The player rebuilt at its placed object's values, facing Direction,
    // Distance units behind Target (ground plane), screen positions to match.
    void StandBehind(FVector2 Target, int Direction, float Distance = 60.0f);

    // The list of one the world step operations take; valid while the
    // fixture stays where it is.
    FPlayerView View();
};

// Loads the level and builds the fixture; the player state comes from the
// level's prototype of the player's class when bFromPrototype and there is
// one, else from the placed object.
std::expected<FScenarioFixture, std::string> BuildScenarioFixture(const FResourceArchive& Archive,
                                                                  std::string_view LevelPath, EFixtureOrder Order,
                                                                  bool bFromPrototype);
