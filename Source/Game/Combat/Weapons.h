#pragma once

// Firing: the one routine that turns any shooter's trigger into
// projectiles or dropped mines, and the player's weapon handling around it
// (slots, information lines, triple and circular fire, automatic switch).

#include "Core/Vector2.h"
#include "Game/State/WorldRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

class FMessageList;
struct FAmmoEntry;
struct FMotionState;
struct FPlacedObject;
struct FPlayerState;
struct FWeaponClass;
struct FWorld;

// The shooter as FireWeapon sees it for one call.
struct FFireOrigin
{
    // Level pixels.
    FVector2 Position;
    // Added to every projectile's inertia.
    FVector2 Velocity;
    // 0..23; 24 = none.
    int32_t Direction = 0;
    int32_t Altitude = 0;
    // Bounds the random start distance.
    float Size = 0.0f;
    uint64_t Owner = 0;
    // Sideways offset of the two extra shots of triple fire; 0 = none.
    int32_t TripleSpread = 0;
};

enum EFireResult : uint8_t
{
    FireDelayRunning = 0,
    FireFired = 1,
    FireImpossible = 2,
};

// The level-pixel vector of a direction (wrapped into 0..23) scaled by Length.
FVector2 DirectionVector(int32_t Direction, float Length);
void UpdateFireSlope(FWeaponState& State, const FWeaponClass& WeaponClass, bool bFire);
EFireResult FireWeapon(FWorld& WorldState, FWeaponState& State, const FFireOrigin& Origin, FAmmoEntry* Entry);
void SelectWeapon(FWorld& WorldState, uint64_t Slot, FPlayerState& Player, FMessageList& Messages);
void ShowWeaponInfoLine(FMessageList& Messages, int32_t Y, std::string Text);
void UseWeapon(FWorld& WorldState, bool bFire, FMotionState& Motion, const FPlacedObject& Placed, uint64_t Owner,
               float Size, FPlayerState& Player, FMessageList& Messages, bool bAutoSwitch);
std::string ToUpperMove(std::string Text);
