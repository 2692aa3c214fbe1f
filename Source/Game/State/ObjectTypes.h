#pragma once

// The runtime object: everything in a level that can be hit, pushed or
// destroyed, or acts by itself, with its optional parts for turrets, mobile
// enemies (seeker, patrol and random-move sub-states), generators and mines.
// Objects refer to their placed object by index, never by pointer.

#include "Core/Vector2.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/Absorption.h"
#include "Game/State/WorldRecords.h"
#include "Game/Terrain/RouteSearch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FLevel;

// The words of a "Behaviour" text. Bits 0..1 say how the object picks
// targets, bits 2..4 how it moves, bit 5 that it guards a place.
enum EBehaviourFlags : uint32_t
{
    BehaviourNone = 0,
    BehaviourSeeker = 1,
    BehaviourTracker = 2,
    BehaviourPlayer = 3,
    BehaviourRandom = 4,
    BehaviourFixed = 8,
    BehaviourPatrol = 12,
    BehaviourStraight = 16,
    BehaviourGuardian = 0x20,

    BehaviourTargetMask = 0x03,
    BehaviourMovementMask = 0x1C,
};

constexpr uint32_t TargetBits(EBehaviourFlags Flags)
{
    return Flags & BehaviourTargetMask;
}

constexpr uint32_t MovementBits(EBehaviourFlags Flags)
{
    return Flags & BehaviourMovementMask;
}

// A planned walk: the route search, the route taken and its current leg.
struct FRouteFollower
{
    // Between two scans or checks.
    int32_t ScanDelay = 0;
    // Distance at which the end of a route counts as reached.
    int32_t ArriveDistance = 0;
    // Milliseconds to the next scan or check.
    int32_t Countdown = 0;
    // Milliseconds to the next search pass.
    int32_t RequestCountdown = 0;
    uint8_t bSearching = 0;
    uint8_t bFollowing = 0;
    FRouteSearch Route;
    // Its SegmentIndex counts the legs already taken.
    std::optional<FRoute> Path;
    // Ground-plane points of the current leg.
    FVector2 LegStart;
    FVector2 LegEnd;
    FVector2 LegVector;
    float LegLengthSq = 0.0f;
    // 24 for none.
    int32_t LegDirection = 24;
    // 0 on the way, 1 near a waypoint, 3 at the end, 5 near the target,
    // 7 very near the target.
    uint8_t ArriveState = 0;
};

struct FTurret
{
    // Count of 30-degree sectors.
    int32_t VisionSector = 0;
    float SensorRange = 0.0f;
    // Milliseconds between scans.
    int32_t ScanDelay = 0;
    // The engagement radius.
    float MinDistance = 0.0f;
    // Milliseconds per turn step.
    int32_t TurnTimeout = 0;
    int32_t ScanCountdown = 0;
    int32_t RequestCountdown = 0;
    // A line-of-fire test is pending.
    uint8_t bSearching = 0;
    FRouteSearch Route;
    // The target is reachable along an axis direction.
    uint8_t bLineOfFire = 0;
    // Placed index of the target player.
    uint64_t TargetId = 0;
    uint8_t bHasTarget = 0;
    // The target's level-pixel position when it was chosen.
    FVector2 TargetPoint;
    // The direction the turret turns toward.
    int32_t AimDirection = 0;
    // Axis of the vision sector; never changes.
    int32_t Direction = 0;
    // The direction it points and fires in.
    int32_t Facing = 0;
    int32_t TurnCountdown = 0;
    FWeaponState Weapon;
    FAmmoEntry Ammo;
    uint8_t bFireNow = 0;
    // A shot left since the level last sounded this weapon.
    uint8_t bFireStarted = 0;
};

struct FSeekerPart
{
    uint8_t bTracker = 0;
    int32_t VisionSector = 0;
    float SensorRange = 0.0f;
    uint8_t bHasTarget = 0;
    // Placed index of the target player.
    uint64_t TargetId = 0;
    // The target's level-pixel position when it was chosen.
    FVector2 TargetPoint;
    // The target's cell: column, row.
    std::array<uint32_t, 2> TargetTile = {0, 0};
    FRouteFollower Follower;
    uint8_t bGuardian = 0;
    float GuardianRange = 0.0f;
    // Level pixels.
    FVector2 GuardianLocation;
    // Set by the world build when it arms the part.
    std::optional<uint64_t> WeaponClass;
    FWeaponState Weapon;
    FAmmoEntry Ammo;
    // A shot left since the level last sounded this weapon.
    uint8_t bFireStarted = 0;
};

struct FPatrolState
{
    // Into the level's patrol paths.
    std::optional<uint64_t> PathIndex;
    int32_t PointIndex = -1;
    uint8_t bReverse = 0;
    uint8_t bClosed = 0;
    uint8_t bStarted = 0;
    // Level pixels.
    FVector2 TargetPoint;
    FRouteFollower Follower;
};

struct FRandomMoveState
{
    float Range = 0.0f;
    // Level pixels; (0, 0) when none.
    FVector2 TargetPoint;
    int32_t RetryCount = 0;
    FRouteFollower Follower;
};

struct FMobilePart
{
    EBehaviourFlags Behaviour = BehaviourNone;
    uint8_t bCanTurnOnPlace = 0;
    // Milliseconds per heading step.
    int32_t TurnTimeout = 0;
    // 2 for cops, burners and things, 1 for the others.
    int32_t HeadingsPerDirection = 1;
    // Destroyed in two stages.
    uint8_t bTwoPieces = 0;
    float DriftDamping = 1.0f;
    uint8_t bSpider = 0;
    // Heading of the upper piece of a two-pieces vehicle and its goal.
    int32_t TopHeading = 0;
    int32_t TopTargetHeading = 0;
    int32_t TopTurnCountdown = 0;
    int32_t TurretTurnTimeout = 0;
    // Bit 0 while a route is followed.
    uint32_t AiFlags = 0;
    // What the AI last did: 1 seeker, 2 tracker, 12 patroller, 4 random mover.
    uint32_t Activity = 0;
    std::optional<FSeekerPart> Seeker;
    std::optional<FPatrolState> Patrol;
    std::optional<FRandomMoveState> Random;
    // What the AI hands to the motion step.
    FControlCommand Command;
    uint8_t bHeadingChanged = 0;
    uint8_t bFireNow = 0;
    int32_t BankingLevel = 0;
    // A helicopter's rotor speed, moved toward its target by the scene.
    int32_t RotorCounter = 0;
};

struct FGeneratorPart
{
    // Class of the births, lower case.
    std::string Product;
    int32_t MaxBirths = 0;
    int32_t Births = 0;
    int32_t BirthDelay = 0;
    int32_t BirthDuration = 0;
    int32_t Countdown = 0;
    uint8_t bStressable = 0;
    uint8_t bActive = 0;
    uint8_t bStablePopulation = 0;
    // The product class seeks or tracks; set by the world build.
    uint8_t bProductIsEnemy = 0;
};

struct FMinePart
{
    // Placed index of the shooter that dropped it.
    std::optional<uint64_t> DroppedBy;
    // Milliseconds.
    int32_t DamageAfter = 0;
    int32_t OnTimeout = 0;
    int32_t OffTimeout = 0;
    int32_t RandomOnMin = 0;
    int32_t RandomOnMax = 0;
    int32_t RandomOffMin = 0;
    int32_t RandomOffMax = 0;
    uint8_t bKeepBoxWhenInvisible = 0;
    uint8_t bTriggered = 0;
    // Counted by the motion step.
    uint32_t EnemyTouches = 0;
    uint32_t OtherTouches = 0;
};

struct FObject
{
    // Index of its placed object in the level.
    uint64_t PlacedIndex = 0;
    FMotionProperties Props;
    FMotionState Motion;
    // Destroyed at 0 or less.
    float Energy = 0.0f;
    // Takes damage first.
    float Shield = 0.0f;
    // Money for destroying it.
    float Reward = 0.0f;
    uint8_t bIndestructible = 0;
    // Damage reached it; the death pass looks at it.
    uint8_t bHit = 0;
    // Only the player's direct actions hurt it.
    uint8_t bPlayerDirectFireOnly = 0;
    // Passes through objects of its own class.
    uint8_t bIgnoreSameClass = 0;
    // Not shown and not targeted.
    uint8_t bInvisible = 0;
    uint8_t bVisibleWhenFiring = 0;
    uint8_t bFinalObject = 0;
    // Refuses damage while an invulnerability FX holds it.
    uint8_t bDamageBlocked = 0;
    float ShieldMax = 0.0f;
    // Shield regained per sub-step.
    float ShieldUpStep = 0.0f;
    // Difficulty base values, captured once.
    int32_t BaseSeekerScanDelay = 0;
    float BaseSeekerScanRange = 0.0f;
    int32_t BaseTurretScanDelay = 0;
    float BaseTurretSensorRange = 0.0f;
    // Difficulty ratio now applied to ShieldUpStep.
    float ShieldUpRatio = 0.0f;
    uint8_t bDifficultyBase = 0;
    // The value a broken shield takes.
    float ShieldMin = 0.0f;
    std::vector<FAbsorption> Absorption;
    std::vector<FExplosionSpec> Explosions;
    float Altitude = 0.0f;
    // Takes no part in contacts: a spent or unarmed mine, an open gate, a
    // present lift, a generator between births.
    uint8_t bInactive = 0;
    std::optional<FTurret> Turret;
    std::optional<FMobilePart> Mobile;
    std::optional<FGeneratorPart> Generator;
    // Placed index of the generator that produced it.
    std::optional<uint64_t> ParentGenerator;
    std::optional<FMinePart> Mine;

    // Shield first, then energy; on a co-op client only marks the hit.
    void ApplyDamage(float Damage);
    bool IsEnemy() const;
    // An enemy that is alive, visible and still placed in full.
    bool IsTargetableEnemy(const FLevel& Level) const;
};
