#pragma once

// The small records that runtime objects, player crafts and the world state
// hold and that firing, projectiles, FX, surprises and pickups fill: weapon
// slots, explosion entries, ammunition stocks, dropped mines, live
// projectiles, CREATE entries with their timers, inventory entries and
// queued surprises. Every record owns its strings and vectors.

#include "Game/Physics/MotionTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FBlock;

// A mine fired by a weapon, waiting to become a placed object at the end of
// the step.
struct FMineDrop
{
    // Into the world's ammunition classes.
    uint64_t AmmoClassIndex = 0;
    // Muzzle point, level pixels.
    float X = 0.0f;
    float Y = 0.0f;
    // 0..23.
    int32_t Direction = 0;
    // The shooter's placed index.
    uint64_t Owner = 0;
};

// One weapon slot of a shooter.
struct FWeaponState
{
    // Into the world's weapon classes.
    uint64_t ClassIndex = 0;
    // Replaces the class's delay between shots; set only by the difficulty,
    // on turrets and seekers.
    std::optional<uint32_t> DelayOverride;
    // World time of the last attempt that passed the delay; 0 = none.
    int32_t LastShotTime = 0;
    // Fire was held at the previous slope update.
    bool bFiring = false;
    // Launch slope in radians; starts as the class's initial slope.
    float Slope = 0.0f;
    // Side toggle of alternated fire.
    bool bAlternate = false;
};

// The weapons of a player, and the world's template for new crafts.
struct FWeaponSet
{
    // Working copy of the selected slot; firing changes this copy.
    FWeaponState Current;
    // 1..9; 0 = none.
    uint64_t Slot = 1;
    // Slot n is element n - 1.
    std::vector<FWeaponState> Slots;
    int32_t SwitchCount = 0;
    // An enemy engaged the player during the current step.
    bool bTargeted = false;
    // Milliseconds left in a kill streak.
    int32_t StreakTimer = 0;
    // Enemies destroyed in the current streak.
    int32_t StreakCount = 0;

    // A craft takes the whole set: current state, slot, slot states and
    // counters.
    FWeaponSet& operator=(const FWeaponSet&) = default;
};

// One explosion block of a class.
struct FExplosionSpec
{
    // FX class to start, lower case.
    std::string BoomFx;
    float Damage = 0.0f;
    // Radius within which the damage falls off.
    float DamageZone = 0.0f;
};

// One ammunition stock of a player, a turret or a seeker.
struct FAmmoEntry
{
    // Ammunition class name, lower case.
    std::string Name;
    float Count = 0.0f;
    float Max = 0.0f;
};

// One CREATE child block of an FX, thing or ammunition class.
struct FCreateSpec
{
    // Class of the thing to create, lower case.
    std::string Name;
    // From the spawner's position.
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    // Spawner age (ms) at the first creation.
    int32_t Delay = 0;
    // 0 creates once; otherwise again every RepeatTimeout ms.
    int32_t RepeatTimeout = 0;
    bool bRandomDir = false;
    bool bSetSpeed = false;
    float Speed = 0.0f;
};

// One per create spec, in the same order.
struct FCreateTimer
{
    // Spawner age at which the creation record fires next.
    int32_t DueAge = 0;
    bool bArmed = true;
};

// One live projectile.
struct FAmmo
{
    // Into the world's ammunition classes.
    uint64_t ClassIndex = 0;
    FMotionState Motion;
    int32_t Altitude = 0;
    // Altitude as a float for a lobbed projectile, else 0.
    float LaunchAltitude = 0.0f;
    // Radians, for a lobbed projectile; else 0.
    float Slope = 0.0f;
    bool bSloped = false;
    // Fuse in ms.
    int32_t DamageAfter = 0;
    // The shooter's placed index.
    uint64_t Owner = 0;
    float Energy = 0.0f;
    int32_t BounceCount = 0;
    // Milliseconds since launch.
    int32_t Age = 0;
    std::vector<FCreateTimer> CreateTimers;
};

// One key or one part of a code.
struct FInventoryEntry
{
    // Key number or code number; 0 = none.
    int32_t Id = 0;
    bool bIsCode = false;
    // 1-based number of this part.
    int32_t CodePartId = 0;
    int32_t CodePartCount = 0;
    // Text of the part, as written.
    std::string CodeString;
    // The item's placed object.
    uint64_t PlacedIndex = 0;
    // The code returns into the level when its time is up.
    bool bHasTimeout = false;
    // Milliseconds left once the code is complete.
    int32_t Timeout = 0;
    // Warning interval in ms.
    int32_t WarnTimeout = 0;
    // Its first "%d" becomes the seconds left.
    std::string WarnMessageFormat;
    std::array<int32_t, 2> WarnMessagePosition = {0, 0};
    // Above 0: the parts may go back into the level.
    int32_t ReactivateAfter = 0;
    std::string ClassName;
    // Where the item lay.
    std::array<float, 2> Position = {0.0f, 0.0f};
};

// One queued or running surprise of a player.
struct FActiveSurprise
{
    // Never 1.
    uint32_t Type = 0;
    // Milliseconds before the effect starts.
    int32_t StartDelay = 500;
    // Milliseconds of effect left.
    int32_t Duration = 0;
    bool bStarted = false;
    // The icon message; 0 when none.
    uint32_t MessageId = 0;
    // The item that gave it, kept so a saved session can put it back.
    std::string ItemClassName;
    std::array<float, 2> ItemPosition = {0.0f, 0.0f};
};

// Impact FX names by quarter: up-left, up-right, down-left, down-right.
using FImpactFxNames = std::array<std::string, 4>;

FCreateSpec ParseCreateSpec(const FBlock& CreateBlock);
std::vector<FCreateTimer> MakeCreateTimers(const std::vector<FCreateSpec>& Specs);
// Lower-case names, all empty unless the class sparks at its hit point.
FImpactFxNames ParseImpactFx(const FBlock& AmmoClass);
