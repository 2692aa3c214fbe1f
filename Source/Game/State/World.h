#pragma once

// The state of a running level that is neither a runtime object nor a
// player: the loaded weapon, ammunition and FX classes, the live projectiles,
// FX and things, the scenery animations, vertical bounces, the two random
// generators and the world clock. Classes are loaded once, on first use, and
// are addressed by index from then on: the lists only grow.

#include "Core/Random.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/FxRecords.h"
#include "Game/State/WorldRecords.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FLevel;
struct FMotionState;
struct FPlayerState;

struct FWeaponClass
{
    // Lower case.
    std::string Name;
    // As written.
    std::string DisplayName;
    // Lower case; the primary ammunition.
    std::string AmmoName;
    // Every ammunition this weapon fires, lower case, primary first.
    std::vector<std::string> AmmoNames;
    // Least milliseconds between two shots.
    int32_t Delay = 0;
    float FireRange = 0.0f;
    // Distance between the left and the right gun.
    float WeaponsGap = 0.0f;
    bool bLeftSide = false;
    bool bRightSide = false;
    bool bAlternatedFire = false;
    // Muzzle distance ahead of the shooter.
    int32_t StartDistance = 0;
    int32_t FireAltitude = 0;
    // FX class started at the muzzle, lower case.
    std::string SmokeFx;
    int32_t SmokeAltitude = 0;
    // Radians.
    float InitialSlope = 0.0f;
    float SlopeStep = 0.0f;
    std::string FireSound;
    std::string FireStartSound;
    std::string FireEndSound;
    std::string NoAmmoSound;
    bool bFireSoundLoop = false;
    uint32_t SoundChannels = 0;
    uint32_t SoundPriority = 0;
};

struct FAmmoClass
{
    // Lower case.
    std::string Name;
    FMotionProperties Props;
    float Damage = 0.0f;
    float DamageZone = 0.0f;
    // The fuse, milliseconds.
    int32_t DamageAfter = 0;
    // Lower case.
    std::string HitFx;
    // Up-left, up-right, down-left, down-right.
    FImpactFxNames BounceFx;
    // Largest damage and zone of the class, for the weapon information.
    int32_t InfoDamage = 0;
    int32_t InfoDamageZone = 0;
    bool bUsableWhenInvisible = false;
    // Explodes only on objects and players.
    bool bObjectHitOnly = false;
    bool bLaunched = false;
    bool bVerticalBounce = false;
    float BouncePeriod = 0.0f;
    float Energy = 0.0f;
    bool bIndestructible = false;
    std::vector<FCreateSpec> Creates;
    std::vector<FExplosionSpec> Explosions;
    bool bMine = false;
    // Milliseconds before a dropped mine arms.
    int32_t ActiveAfter = 0;
};

struct FWorld
{
    // Display settings, in the order of the settings file's video keys.
    bool bShadow = true;
    bool bReactorFx = true;
    // The weapon information texts and the invisibility note show only
    // while this is set.
    bool bHudGreenInfo = true;
    bool bTranslucentPanel = true;
    bool bTvBorders = true;
    bool bLowDetails = false;
    bool bGammaFx = true;
    // Level pixels.
    float ViewWidth = 640.0f;
    std::vector<FWeaponClass> WeaponClasses;
    std::vector<FAmmoClass> AmmoClasses;
    // Weapon class index of slot n at element n - 1.
    std::vector<uint64_t> SlotWeapons;
    // Template handed to each player's craft.
    FWeaponSet PlayerWeapons;
    std::vector<FExplosionSpec> PlayerExplosions;
    std::vector<FGafAnimation> SurpriseAnimations;
    std::vector<FAmmo> Ammo;
    std::vector<FThing> Things;
    std::vector<FFxClass> FxClasses;
    std::vector<FFx> Fx;
    std::vector<FAttachedFx> AttachedFx;
    std::vector<FAnimatedScenery> AnimatedScenery;
    // Scenery, bounce phases, muzzle spread, random surprises, random
    // movers, drops and the final blast.
    FRandom Random;
    // Camera shake, idle turning and the directions of things.
    FRandom ShakeRandom;
    std::vector<FBounce> Bounces;
    // Milliseconds; starts at 1 so that a last shot time of 0 means never.
    int32_t Time = 1;
    bool bFinalBlast = false;
    // Placed objects created during the current step, for the level step.
    std::vector<uint64_t> NewPlacedObjects;
    // Mines fired during the current step.
    std::vector<FMineDrop> MineDrops;
    // One FireWeapon call takes one unit of ammunition however many
    // projectiles it makes.
    bool bMultiFire = false;

    // Appends a free-standing FX of the loaded class of exactly that name,
    // carrying the given pending blast; nothing when no class has the name.
    void SpawnFx(std::string_view Name, float X, float Y, float Altitude, float Damage, float DamageZone);
    // Count copies of every named loaded class, bound to the owner.
    void SpawnAttachedFx(uint64_t Owner, float X, float Y, float Altitude, const std::vector<std::string>& Names);
    // The pinball malus flashes where a craft touched a wall.
    void SpawnFlipperFx(const FMotionState& State, uint32_t SurpriseType);
    // The player's explosions, each blast owned by that player.
    void SpawnPlayerExplosion(float X, float Y, float Altitude, uint64_t PlayerPlacedIndex);

    // The player's ammunition for the weapon of a slot (1-based).
    FAmmoEntry* FindSlotAmmo(uint64_t Slot, FPlayerState& Player) const;
    FAmmoEntry* CurrentSlotAmmo(FPlayerState& Player) const;
    // The next or previous slot that has ammunition, or the current slot.
    uint64_t NextWeapon(const FPlayerState& Player) const;
    uint64_t PreviousWeapon(const FPlayerState& Player) const;

    FWorld() = default;
    ~FWorld();
    FWorld(const FWorld&) = default;
    FWorld(FWorld&&) = default;
    FWorld& operator=(const FWorld&) = default;
    FWorld& operator=(FWorld&&) = default;
};

// The index of the weapon class in WorldState.WeaponClasses, loading it and
// its ammunition when first asked for.
std::expected<uint64_t, std::string> LoadWeaponClass(FWorld& WorldState, const FLevel& Level,
                                                     std::string_view ClassName);
// Name must be lower case.
std::expected<void, std::string> LoadAmmoClass(FWorld& WorldState, const FLevel& Level, const std::string& Name);
bool IsAmmoForWeapon(const FWeaponClass& WeaponClass, const FAmmoEntry& Entry);

// Index of a loaded ammunition class by its lower-case name.
std::optional<uint64_t> FindAmmoClass(const FWorld& WorldState, std::string_view Name);
