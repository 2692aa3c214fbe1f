/*
 * Sets up one level for the combat sweep and fights the two duels on it. BuildCombatFixture loads
 * a level and fills a FScenarioFixture with its objects, terrain, world, player motion and player
 * state. Each duel then moves that player to a point picked by a candidate search and runs the
 * world for a fixed number of steps, adding to the shared FCombatTallies. A candidate point must
 * have a route from the enemy and lie inside the level; turret points must also lie in the vision
 * sector.
 */
#include "Verify/Checks/CombatLevel.h"

#include "Core/Directions.h"
#include "Game/Ai/EnemyAi.h"
#include "Game/Ai/EnemyRoutes.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectBuild.h"
#include "Game/Step/WorldPass.h"
#include "Game/Terrain/RouteSearch.h"
#include "Resources/Text/TextHelpers.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/CombatCheck.h"

#include <fmt/format.h>

namespace
{
// Each duel runs 215 steps of 14, advancing world time by 3010.
constexpr int DuelSteps = 215;

struct FDuelCandidate
{
    size_t Object = 0;
    FVector2 Point;
};

// True when a route search from the object to Point ends in either found status. The obstacle
// boxes are rebuilt from the terrain on each call, and a search that cannot begin counts as
// unreachable.
bool IsReachable(const FScenarioFixture& Fixture, const FObject& Object, FVector2 Point, float SensorRange)
{
    const std::vector<FObstacleBox> Boxes = BuildRouteObstacles(Fixture.Terrain);
    FRouteSearch Search;
    if (!Search.Begin(Object.Motion.WorldPosition, Point))
    {
        return false;
    }
    const int32_t Status = Search.FindRoute(Boxes, Object.Props.Radius, SensorRange, 0);
    return Status == RouteSearchFound || Status == RouteSearchRunningFound;
}

// Tests in screen coordinates with strict bounds: a point at X or Y of 1 or less, or at the level
// width or height or beyond, is outside.
bool IsInsideLevel(const FLevel& Level, FVector2 Point)
{
    const FVector2 Screen = WorldToScreen(Point);
    return Screen.X > 1.0f && Screen.X < static_cast<float>(Level.Width) && Screen.Y > 1.0f &&
           Screen.Y < static_cast<float>(Level.Height);
}

// Offsets From along Direction, scaled by 10 * Distance (1500 for Distance 150), taking Y from the
// direction six steps on, a quarter of the 24 directions the searches use.
FVector2 PointAt(FVector2 From, int Direction, float Distance)
{
    return {From.X + DirectionComponent(Direction) * 10.0f * Distance,
            From.Y + DirectionComponent(Direction + 6) * 10.0f * Distance};
}

// Returns the first turret, in object order, that has a usable point, trying distance 150 before
// 250 and directions 0, 6, 12, 18 in turn. A point counts only when the turret can route to it
// within its sensor range, it lies in the level, and its direction is within twice the vision
// sector of the turret's facing.
std::optional<FDuelCandidate> FindTurretCandidate(const FScenarioFixture& Fixture)
{
    for (size_t Index = 0; Index < Fixture.Objects.size(); ++Index)
    {
        const FObject& Object = Fixture.Objects[Index];
        if (!Object.Turret)
        {
            continue;
        }
        for (const float Distance : {150.0f, 250.0f})
        {
            for (const int Direction : {0, 6, 12, 18})
            {
                const FVector2 Point = PointAt(Object.Motion.WorldPosition, Direction, Distance);
                if (IsReachable(Fixture, Object, Point, Object.Turret->SensorRange) &&
                    IsInsideLevel(Fixture.Level, Point) &&
                    DirectionDistance(Direction, Object.Turret->Facing) <= Object.Turret->VisionSector * 2)
                {
                    return FDuelCandidate{Index, Point};
                }
            }
        }
    }
    return std::nullopt;
}

bool IsArmedSeeker(const FObject& Object)
{
    return Object.Mobile && Object.Mobile->Seeker && Object.Mobile->Seeker->WeaponClass.has_value();
}

// Like the turret search, but for armed seekers, at three quarters of the follower's arrive
// distance and over all 24 directions, with no facing rule. An arrive distance of 40 gives 30,
// which PointAt then scales by 10.
std::optional<FDuelCandidate> FindCopCandidate(const FScenarioFixture& Fixture)
{
    for (size_t Index = 0; Index < Fixture.Objects.size(); ++Index)
    {
        const FObject& Object = Fixture.Objects[Index];
        if (!IsArmedSeeker(Object))
        {
            continue;
        }
        const FSeekerPart& Seeker = *Object.Mobile->Seeker;
        const float Distance = 0.75f * static_cast<float>(Seeker.Follower.ArriveDistance);
        for (int Direction = 0; Direction < 24; ++Direction)
        {
            const FVector2 Point = PointAt(Object.Motion.WorldPosition, Direction, Distance);
            if (IsReachable(Fixture, Object, Point, Seeker.SensorRange) && IsInsideLevel(Fixture.Level, Point))
            {
                return FDuelCandidate{Index, Point};
            }
        }
    }
    return std::nullopt;
}

// Moves the player without giving it speed: the previous screen position equals the new one and
// inertia is cleared.
void PlacePlayer(FScenarioFixture& Fixture, FVector2 Point)
{
    Fixture.Motion.WorldPosition = Point;
    Fixture.Motion.Position = WorldToScreen(Point);
    Fixture.Motion.PrevPosition = Fixture.Motion.Position;
    Fixture.Motion.Inertia = {};
}

// Counts only additions; a container that shrank gives 0 instead of wrapping the unsigned
// difference.
uint64_t Growth(size_t Before, size_t After)
{
    return After > Before ? After - Before : 0;
}
} // namespace

// Returns an error when the level fails to load, nothing when it has no placed player, and
// otherwise the filled fixture. Properties, terrain and world are all built before any is checked;
// the first failure in that order is returned with Entry as its prefix. The player state comes
// from the prototype under the lower-cased class name when there is one, else from the placed
// object, and it takes the world's player weapons.
std::expected<std::optional<FScenarioFixture>, std::string> BuildCombatFixture(const FResourceArchive& Archive,
                                                                               const std::string& Entry,
                                                                               const std::string& Path)
{
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, Path);
    if (!Level)
    {
        return std::unexpected(Level.error());
    }
    const std::optional<uint64_t> PlayerIndex = FindPlacedPlayer(*Level);
    if (!PlayerIndex)
    {
        return std::nullopt;
    }
    FScenarioFixture Fixture;
    Fixture.Level = std::move(*Level);
    Fixture.PlayerIndex = *PlayerIndex;
    Fixture.Objects = BuildAllObjects(Fixture.Level);
    const FPlacedObject Placed = Fixture.Level.PlacedObjects[*PlayerIndex];
    std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Placed);
    std::expected<FTerrainCollision, std::string> Terrain = BuildTerrainCollision(Fixture.Level);
    std::expected<FWorld, std::string> World = BuildWorld(Fixture.Level, Placed, Archive, Fixture.Objects, false);
    for (const std::string* Failure :
         {Props ? nullptr : &Props.error(), Terrain ? nullptr : &Terrain.error(), World ? nullptr : &World.error()})
    {
        if (Failure != nullptr)
        {
            return std::unexpected(fmt::format("{}: {}", Entry, *Failure));
        }
    }
    Fixture.Props = *Props;
    Fixture.Terrain = std::move(*Terrain);
    Fixture.World = std::move(*World);
    Fixture.Motion = MakeMotionState(Placed, Fixture.Props);
    const auto Prototype = Fixture.Level.Prototypes.find(ToLowerAscii(Placed.ClassName));
    Fixture.Player = BuildPlayerState(Prototype != Fixture.Level.Prototypes.end() ? Prototype->second : Placed);
    Fixture.Player.Weapons = Fixture.World.PlayerWeapons;
    return Fixture;
}

void FightTurretDuel(FScenarioFixture& Fixture, FCombatTallies& Tallies)
{
    const std::optional<FDuelCandidate> Candidate = FindTurretCandidate(Fixture);
    if (!Candidate)
    {
        return;
    }
    PlacePlayer(Fixture, Candidate->Point);
    // Damage is the drop in energy plus shield over the duel; a gain makes it negative.
    const float Before = Fixture.Player.Energy + Fixture.Player.Shield;
    const FPlayerView View = Fixture.View();
    const std::span<const FPlayerView> Players(&View, 1);
    for (int Step = 0; Step < DuelSteps; ++Step)
    {
        Fixture.World.Time += 14;
        // Ammo is counted around the turret update only, so new shots are tallied before the ammo
        // pass can remove any.
        const size_t Shots = Fixture.World.Ammo.size();
        UpdateTurrets(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, Players);
        Tallies.TurretDuelShots += Growth(Shots, Fixture.World.Ammo.size());
        UpdateAmmoFxAndDeaths(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, Players,
                              Fixture.Messages);
    }
    ++Tallies.TurretDuels;
    Tallies.DamageTaken += Before - (Fixture.Player.Energy + Fixture.Player.Shield);
}

void FightCopDuel(FScenarioFixture& Fixture, FCombatTallies& Tallies)
{
    const std::optional<FDuelCandidate> Candidate = FindCopCandidate(Fixture);
    if (!Candidate)
    {
        return;
    }
    // The class name is copied before the duel runs; CopClasses keeps each name once.
    const std::string CopClass = Fixture.Level.PlacedObjects[Fixture.Objects[Candidate->Object].PlacedIndex].ClassName;
    PlacePlayer(Fixture, Candidate->Point);
    const FPlayerView View = Fixture.View();
    const std::span<const FPlayerView> Players(&View, 1);
    for (int Step = 0; Step < DuelSteps; ++Step)
    {
        Fixture.World.Time += 14;
        const size_t Shots = Fixture.World.Ammo.size();
        UpdateMobileEnemies(&Fixture.World, Fixture.Objects, 14, Fixture.Terrain, Fixture.Level, Players);
        Tallies.CopDuelShots += Growth(Shots, Fixture.World.Ammo.size());
        UpdateAmmoFxAndDeaths(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, Players,
                              Fixture.Messages);
    }
    ++Tallies.CopDuels;
    Tallies.CopClasses.insert(CopClass);
}
