#pragma once

// What a player craft carries besides its placed object and its motion:
// energy and shield, money and score counters, ammunition, keys and code
// parts, the effects of running surprises, damage absorption, weight, push,
// the difficulty base values and the weapon set. Copied and moved whole; it
// travels from level to level.

#include "Core/Vector2.h"
#include "Game/State/Absorption.h"
#include "Game/State/WorldRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct FLevel;
struct FPlacedObject;

struct FSurpriseState
{
    // Queued and running surprises.
    std::vector<FActiveSurprise> Active;
    // Surprises started.
    int32_t PickupCount = 0;
    // The surprise type whose effect is on; 0 none.
    uint32_t CurrentType = 0;
    uint8_t bReversedCommands = 0;
    uint8_t bBlockedMotor = 0;
    uint8_t bInvulnerable = 0;
    uint8_t bTripleFire = 0;
    uint8_t bCircularFire = 0;
    // Side offset of triple fire and its change per shot.
    int32_t TripleSpread = 0;
    int32_t TripleSpreadStep = 0;
    // Shots left in a circular-fire round.
    int32_t CircularShots = 0;
    // 3 during time warp, else 0.
    int32_t TimeWarp = 0;
    int32_t TimeWarpCount = 0;
    // Weapon class blocked by the jamming malus.
    std::optional<uint64_t> JammedWeapon;
    // Values a surprise replaced, restored when it ends.
    float SavedSpeedMax = 0.0f;
    float SavedElasticity = 0.0f;
    std::array<float, 2> SavedFrictionFactor = {0.0f, 0.0f};
    // Colour offsets of the craft: red, green, blue.
    std::array<int32_t, 3> Tint = {0, 0, 0};
    std::vector<uint32_t> SavedAmmoCounts;
    // Level-pixel position the craft returns to.
    FVector2 SavedPosition;
    // Milliseconds of invisibility left.
    int32_t InvisibleTime = 0;
    // Where the return flight starts.
    FVector2 ReturnStart;
    uint8_t bReturning = 0;
};

struct FPlayerState
{
    // An explosion reached the craft.
    uint8_t bHurt = 0;
    // The craft is lost at 0 or less.
    float Energy = 0.0f;
    float EnergyMax = 0.0f;
    // Absorbs damage first.
    float Shield = 0.0f;
    // Regeneration limit.
    float ShieldMax = 0.0f;
    // The value a broken shield takes.
    float ShieldMin = 0.0f;
    // Money to spend.
    float Cash = 0.0f;
    std::vector<FAmmoEntry> Ammo;
    // Keys and code parts.
    std::vector<FInventoryEntry> Inventory;
    // Enemies destroyed.
    int32_t Killed = 0;
    // All money ever collected.
    float MoneyEarned = 0.0f;
    int32_t Hits = 0;
    int32_t Misses = 0;
    FSurpriseState Surprise;
    // The split image: the distance in level pixels of the craft's two
    // copies beside it (0: none), and its change per drawn frame.
    float SplitDistance = 0.0f;
    float SplitChange = 0.0f;
    // Camera shake offsets.
    std::array<int32_t, 2> ShakeOffset = {0, 0};
    std::vector<FAbsorption> Absorption;
    // Mass used for pushes.
    float Weight = 1.0f;
    // Added to by ammunition hits.
    FVector2 Push;
    // Shield regained per sub-step.
    float ShieldUpStep = 0.0f;
    // Difficulty base values.
    float BaseShieldMax = 0.0f;
    float BaseEnergyMax = 0.0f;
    // Difficulty ratio now applied to ShieldUpStep.
    float ShieldUpRatio = 1.0f;
    FWeaponSet Weapons;
};

FPlayerState BuildPlayerState(const FPlacedObject& Placed);
// The active "Player" object nearest the top of the map, then the left.
std::optional<uint64_t> FindPlayerStart(const FLevel& Level);
