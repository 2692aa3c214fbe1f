/*
 * Checks a lone turret's route-search timing on empty terrain against one test player at three
 * positions. Each variant takes two turret updates: the first must start a search, and the second
 * must end it with the expected line-of-fire result.
 */
#include "Verify/Checks/CombatCheck.h"

#include "Core/Directions.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/ScenarioFixture.h"

namespace
{
// Places a turret at (100, 100) with a 180-degree vision sector, range 1000 and scan delay 100.
FObject MakeLoneTurret()
{
    FObject Object;
    Object.Props.Weight = 1.0f;
    Object.Props.Elasticity = 1.0f;
    Object.Props.Grip = 1.0f;
    Object.Props.FrictionFactor = {1.0f, 1.0f};
    Object.Props.Radius = 20.0f;
    Object.Motion.WorldPosition = {100.0f, 100.0f};
    FTurret Turret;
    Turret.VisionSector = DegreesToSector(12 * 15.0f);
    Turret.SensorRange = 1000.0f;
    Turret.ScanDelay = 100;
    Object.Turret = Turret;
    return Object;
}

// Variant 1 stands straight along an axis from the turret, variant 2 off it,
// variant 3 on the turret itself: only the first route is accepted.
FCheckOutcome RunVariant(FVector2 PlayerAt, bool bAccepted)
{
    FWorld World;
    FLevel Level;
    Level.PlacedObjects.emplace_back();
    const FTerrainCollision Terrain;
    std::vector<FObject> Objects{MakeLoneTurret()};
    FPlayerState State;
    FMotionState Motion;
    Motion.WorldPosition = PlayerAt;
    FPlayerView Player;
    Player.Motion = &Motion;
    Player.State = &State;
    Player.Name = TestPlayerName;
    const std::span<const FPlayerView> Players(&Player, 1);
    UpdateTurrets(World, 14, Terrain, Level, Objects, Players);
    const FTurret* Turret = &*Objects[0].Turret;
    // After the first update the search is pending, nothing is in line of fire, and the countdown
    // equals the scan delay of 100.
    if (!Turret->bSearching || Turret->bLineOfFire || Turret->ScanCountdown != 100)
    {
        return std::unexpected(std::string("Turret did not enter its pending route search"));
    }
    UpdateTurrets(World, 14, Terrain, Level, Objects, Players);
    // The turret is fetched again after the update instead of being kept across it.
    Turret = &*Objects[0].Turret;
    // After the second update the search is over, line of fire matches bAccepted, and the
    // countdown is 200 in every variant.
    if (Turret->bSearching || (Turret->bLineOfFire != 0) != bAccepted || Turret->ScanCountdown != 200)
    {
        return std::unexpected(std::string("Turret route acceptance or retry timer mismatch"));
    }
    return {};
}
} // namespace

FCheckOutcome CheckTurretTimers()
{
    struct FVariant
    {
        FVector2 PlayerAt;
        bool bAccepted;
    };
    const FVariant Variants[] = {{{100.0f, 200.0f}, true}, {{200.0f, 200.0f}, false}, {{100.0f, 100.0f}, false}};
    for (const FVariant& Variant : Variants)
    {
        if (FCheckOutcome Outcome = RunVariant(Variant.PlayerAt, Variant.bAccepted); !Outcome)
        {
            return Outcome;
        }
    }
    return {};
}
