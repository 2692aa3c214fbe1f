#pragma once

// Projectiles in flight, what they hit, and the blasts of hits and of
// explosion FX: damage falling off inside the zone, shield first for
// players, camera shake, colour flash and voices.

#include "Core/Vector2.h"
#include "Game/Physics/MotionTypes.h"

#include <cstdint>
#include <optional>
#include <span>

struct FAmmo;
struct FAmmoClass;
struct FFx;
struct FLevel;
struct FObject;
struct FPassContext;
struct FPlayerState;
struct FPlayerView;
struct FTerrainCollision;
struct FWorld;

// Made once per step for every projectile of that step.
struct FAmmoPassContext
{
    int32_t ElapsedMs = 14;
    FWorld& World;
    const FLevel& Level;
    std::span<const FPlayerView> Players;
    std::span<FObject> Objects;
    const FTerrainCollision& Terrain;
    // 14 / elapsed.
    float TimeFactor = 1.0f;
    // Forward thrust, nothing else.
    FControlCommand Forward{0, 1, 0.0f, {}};
};

// One projectile's hit.
struct FAmmoHit
{
    FAmmoPassContext& Context;
    FAmmo& Ammo;
    const FAmmoClass& Class;
    // The owning player, when a player fired it.
    const FPlayerView* Owner = nullptr;
};

// One blast.
struct FExplosion
{
    // Ground plane.
    FVector2 Point;
    uint32_t TileColumn = 0;
    uint32_t TileRow = 0;
    float Damage = 0.0f;
    float DamageZone = 0.0f;
};

// True when the projectile is to be removed.
bool MoveAmmo(FAmmoPassContext& Context, FAmmo& Ammo);
// Always true: the projectile ends.
bool AmmoHitsObjects(FAmmoHit& Hit, FObject* Object, const FPlayerView* Player, bool bTerrain);
FVector2 FindNearbyPlayerPosition(std::span<const FPlayerView> Players, const FWorld& WorldState, FVector2 Point);
void ApplyExplosion(FWorld& WorldState, const FExplosion& Blast, std::span<FObject> Objects,
                    std::span<const FPlayerView> Players, const FPlayerView* Owner, bool bPlayerFire);
// The damage that reaches a body at that level-pixel and ground-plane
// position, or none.
std::optional<float> ExplosionDamageAt(const FExplosion& Blast, FVector2 Position, FVector2 WorldPosition);
// Shield first: what a broken shield cannot take comes off the energy.
void DamagePlayerShieldFirst(FPlayerState& State, float Damage);
// Within 1.5 view widths horizontally and 720 pixels vertically.
bool IsNearPoint(const FWorld& WorldState, FVector2 A, FVector2 B);
// The terrain cell under a level-pixel position is water.
bool IsWaterCell(const FTerrainCollision& Terrain, FVector2 Position);
// True when the FX has ended.
bool UpdateFxLifetime(FFx& Fx, FPassContext& Context);
