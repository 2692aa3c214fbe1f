#pragma once

// Enemies, players and armed worlds for AI tests, filled directly: a mobile
// enemy that can turn on the spot, seeker parts, a turret, players placed on
// the ground plane, and a world with one gun and its bullets.

#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Services/PlayerView.h"
#include "Support/World/MotionFixtures.h"
#include "Support/World/WorldFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fixture
{
// A level of the given extent whose first Count placed objects are in play.
inline FLevel EnemyLevel(size_t Count, uint32_t Width = 4096, uint32_t Height = 4096)
{
    FLevel Level = OpenLevel(Width, Height);
    Level.PlacedObjects.resize(Count);
    return Level;
}

// A craft-like body with a mobile part that turns one heading per 10 ms.
inline FObject MobileEnemy(FVector2 Screen, uint64_t PlacedIndex, int32_t Direction = 0)
{
    FObject Enemy;
    Enemy.PlacedIndex = PlacedIndex;
    Enemy.Energy = 10.0f;
    Enemy.Props = CraftProperties();
    Enemy.Props.TurnTimeout = 10;
    Enemy.Motion = StateAt(Screen, Direction);
    Enemy.Motion.Heading = Direction + 1;
    Enemy.Motion.TargetHeading = Direction + 1;
    FMobilePart& Mobile = Enemy.Mobile.emplace();
    Mobile.bCanTurnOnPlace = 1;
    Mobile.TurnTimeout = 10;
    Mobile.TopHeading = Direction + 1;
    Mobile.TopTargetHeading = Direction + 1;
    return Enemy;
}

inline FSeekerPart SeekerPart(float SensorRange, int32_t VisionSector, int32_t ScanDelay, int32_t MinDistance)
{
    FSeekerPart Seeker;
    Seeker.SensorRange = SensorRange;
    Seeker.VisionSector = VisionSector;
    Seeker.Follower.ScanDelay = ScanDelay;
    Seeker.Follower.ArriveDistance = MinDistance;
    return Seeker;
}

inline FObject SeekerEnemy(FVector2 Screen, uint64_t PlacedIndex, FSeekerPart Seeker, bool bTracker = false)
{
    FObject Enemy = MobileEnemy(Screen, PlacedIndex);
    Seeker.bTracker = bTracker;
    Enemy.Mobile->Behaviour = bTracker ? BehaviourTracker : BehaviourSeeker;
    Enemy.Mobile->Seeker = std::move(Seeker);
    return Enemy;
}

inline FObject TurretAt(FVector2 Screen, uint64_t PlacedIndex, int32_t Direction = 0)
{
    FObject Turret;
    Turret.PlacedIndex = PlacedIndex;
    Turret.Energy = 10.0f;
    Turret.Props.Radius = 10.0f;
    Turret.Motion = StateAt(Screen, Direction);
    FTurret& Part = Turret.Turret.emplace();
    Part.VisionSector = 12;
    Part.SensorRange = 2000.0f;
    Part.ScanDelay = 100;
    Part.MinDistance = 1000.0f;
    Part.TurnTimeout = 14;
    Part.Direction = Direction;
    Part.AimDirection = Direction;
    Part.Facing = Direction;
    Part.Ammo = FAmmoEntry{"bullet", 1000.0f, 1000.0f};
    return Turret;
}

// A player at rest at a ground-plane position.
inline FTestPlayer TestPlayerAtWorld(FVector2 World, uint64_t PlacedIndex)
{
    FTestPlayer Player(WorldToScreen(World), PlacedIndex);
    Player.Motion = StateAtWorld(World);
    return Player;
}

inline std::vector<FPlayerView> ViewsOf(std::vector<FTestPlayer>& Players)
{
    std::vector<FPlayerView> Views;
    for (FTestPlayer& Player : Players)
    {
        Views.push_back(Player.View());
    }
    return Views;
}

// A world with weapon class 0 ("gun", firing "bullet" every Delay ms up to
// FireRange) and the ammunition class "bullet".
inline FWorld ArmedWorld(float FireRange, int32_t Delay)
{
    FWorld World;
    FWeaponClass Gun;
    Gun.Name = "gun";
    Gun.AmmoName = "bullet";
    Gun.AmmoNames = {"bullet"};
    Gun.Delay = Delay;
    Gun.FireRange = FireRange;
    Gun.StartDistance = 10;
    World.WeaponClasses.push_back(Gun);
    FAmmoClass Bullet;
    Bullet.Name = "bullet";
    Bullet.Props.Radius = 2.0f;
    Bullet.Props.ThrustMax = 20.0f;
    Bullet.Damage = 1.0f;
    World.AmmoClasses.push_back(Bullet);
    return World;
}
} // namespace Fixture
