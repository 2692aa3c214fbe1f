#pragma once

// What seekers and turrets share around their weapon and their choice of a
// player: the weapon class they fire, whether its delay has run out, the
// shooter as the firing routine sees it, and the player nearest to them.

#include "Core/Vector2.h"
#include "Game/Combat/Weapons.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct FObject;
struct FPlayerView;
struct FWeaponClass;
struct FWorld;

// Null when the index names no loaded class.
const FWeaponClass* FindWeaponClass(const FWorld& WorldState, uint64_t ClassIndex);

// Never fired, already fired at this time, or the delay (the difficulty's
// override, else the class's) has passed.
bool WeaponMayFire(const FWorld& WorldState, const FWeaponState& Weapon, const FWeaponClass& WeaponClass);

FFireOrigin EnemyFireOrigin(const FObject& Shooter, FVector2 Velocity, int32_t Direction);

// Players still in play first, then the nearest; the earlier one on a tie.
// Views without a motion state are passed over.
std::optional<size_t> PickPlayerNear(FVector2 WorldPosition, std::span<const FPlayerView> Players);
