/*
 * Advances one projectile by one step and settles what it meets. MoveAmmo ages the projectile,
 * spawns its trail things and updates its altitude from slope or vertical bounce. It then propels
 * the projectile, ending it when it leaves the level, lands or its damage delay runs out.
 * Otherwise SearchHit collects the terrain contact along the move and each body touching the new
 * position, keeping the one nearest that position. A body hit, or a terrain hit by a class that is
 * not object-hit-only, goes to AmmoHitsObjects; a terrain hit by an object-hit-only class goes to
 * BounceOffTerrain.
 */
#include "Game/Combat/AmmoFlight.h"

#include "Core/Directions.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>
#include <cmath>

namespace
{
// The kept hit candidate of one flight step.
struct FHitCandidate
{
    FVector2 Point;
    FObject* Object = nullptr;
    const FPlayerView* Player = nullptr;
};

// The first candidate is always kept; later ones replace it only when NewContactIsCloser finds
// them nearer the reference.
void KeepCloser(std::optional<FHitCandidate>& Kept, const FHitCandidate& Candidate, FVector2 Reference)
{
    if (!Kept || NewContactIsCloser(Kept->Point, Candidate.Point, Reference))
    {
        Kept = Candidate;
    }
}

// The point where a circle of radius R at P touches a body of radius BodyRadius at Q.
std::optional<FVector2> BodyContact(FVector2 P, float R, FVector2 Q, float BodyRadius)
{
    const double Dx = static_cast<double>(Q.X) - P.X;
    const double Dy = static_cast<double>(Q.Y) - P.Y;
    // The centre distance is reduced by 2 before the reach test. A gap of exactly zero is rejected
    // because Scale divides by it. Example: P (0,0), Q (8,0), R 3, body radius 4 gives Gap 6 ≤ 7
    // and Scale (6−4)/6 = 1/3, so contact is at (2.667, 0); with Q at (10,0), Gap 8 > 7 and there
    // is no contact.
    const float Gap = static_cast<float>(std::sqrt(Dx * Dx + Dy * Dy) - 2.0);
    if (Gap > R + BodyRadius || Gap == 0.0f)
    {
        return std::nullopt;
    }
    const double Scale = (static_cast<double>(Gap) - BodyRadius) / Gap;
    return FVector2{static_cast<float>(P.X + Dx * Scale), static_cast<float>(P.Y + Dy * Scale)};
}

std::optional<FHitCandidate> SearchHit(FAmmoPassContext& Context, const FAmmo& Ammo, const FAmmoClass& Class,
                                       FVector2 From, FVector2 P, bool bOwnerIsPlayer)
{
    const float R = Class.Props.Radius;
    std::optional<FHitCandidate> Kept;
    // Terrain is swept from the start of the move to its end, while bodies are tested only at the
    // end point P.
    const auto Terrain = FindTerrainContact(Context.Terrain, FCircle{From.X, From.Y, R}, FCircle{P.X, P.Y, R}, 0);
    if (Terrain)
    {
        Kept = FHitCandidate{Terrain->Point};
    }
    for (FObject& Object : Context.Objects)
    {
        // A projectile never hits its owner. Inactive objects and objects without a positive
        // radius are skipped; the negated comparison also skips a NaN radius.
        if (Object.PlacedIndex == Ammo.Owner || Object.bInactive || !(Object.Props.Radius > 0.0f))
        {
            continue;
        }
        if (const auto Point = BodyContact(P, R, Object.Motion.WorldPosition, Object.Props.Radius))
        {
            KeepCloser(Kept, FHitCandidate{*Point, &Object, nullptr}, P);
        }
    }
    // A projectile fired by a player skips every player, not only its owner.
    if (!bOwnerIsPlayer)
    {
        for (const FPlayerView& Player : Context.Players)
        {
            if (const auto Point = BodyContact(P, R, Player.Motion->WorldPosition, Player.Radius))
            {
                KeepCloser(Kept, FHitCandidate{*Point, nullptr, &Player}, P);
            }
        }
    }
    return Kept;
}

// A bounce off the terrain of a projectile that only explodes on bodies;
// true when it spent its energy and exploded.
bool BounceOffTerrain(FAmmoHit& Hit, FVector2 Displacement, FVector2 KeptPoint)
{
    FAmmo& Ammo = Hit.Ammo;
    const FAmmoClass& Class = Hit.Class;
    FAmmoPassContext& Context = Hit.Context;
    // The step is undone before bouncing, so the projectile stays at its previous position.
    Ammo.Motion.Position = Ammo.Motion.PrevPosition;
    if (Ammo.Motion.IsMoving(Class.Props, Displacement))
    {
        const FVector2 Reference = FindNearbyPlayerPosition(Context.Players, Context.World, Ammo.Motion.PrevPosition);
        SpawnBounceFx(Context.World, Class.BounceFx, Ammo.Motion.PrevPosition, WorldToScreen(KeptPoint), Reference);
        if (!Class.bIndestructible)
        {
            // Each bounce while moving costs speed × weight × 0.1 energy, floored at 0. Example:
            // speed 5 and weight 2 cost 1.
            const double Loss = static_cast<double>(Ammo.Motion.InertiaSpeed) * Class.Props.Weight * 0.1;
            Ammo.Energy = std::max(0.0f, static_cast<float>(Ammo.Energy - Loss));
            if (Ammo.Energy <= 0.0f)
            {
                // This detonates with no target and no terrain flag, so CountShot records neither
                // a hit nor a miss.
                return AmmoHitsObjects(Hit, nullptr, nullptr, false);
            }
        }
    }
    Ammo.Motion.BounceOffWall(Class.Props, Context.Forward, KeptPoint);
    Ammo.BounceCount += 1;
    // The previous direction is kept when the new inertia maps to none.
    const int Direction = FindDirection(Ammo.Motion.Inertia);
    if (Direction != NoDirection)
    {
        Ammo.Motion.Direction = Direction;
    }
    return false;
}

} // namespace

bool MoveAmmo(FAmmoPassContext& Context, FAmmo& Ammo)
{
    FWorld& World = Context.World;
    if (Ammo.ClassIndex >= World.AmmoClasses.size())
    {
        // A class index outside the loaded classes removes the projectile at once.
        return true;
    }
    const FAmmoClass& Class = World.AmmoClasses[Ammo.ClassIndex];
    const int32_t Elapsed = Context.ElapsedMs;
    Ammo.Age += Elapsed;
    SpawnThing(World, Context.Level, Class.Creates, Ammo.CreateTimers, Ammo.Age, Ammo.Motion.Position.X,
               Ammo.Motion.Position.Y, static_cast<float>(Ammo.Altitude), World.Things);
    const FPlayerView* Owner = FindPlayerByPlacedIndex(Context.Players, Ammo.Owner);
    FAmmoHit Hit{Context, Ammo, Class, Owner};
    if (Ammo.bSloped)
    {
        // Each step, sin(Slope) × Altitude is added to LaunchAltitude, and the integer altitude
        // follows it, truncated.
        Ammo.LaunchAltitude =
            static_cast<float>(std::sin(static_cast<double>(Ammo.Slope)) * Ammo.Altitude + Ammo.LaunchAltitude);
        Ammo.Altitude = TruncateToInt32(Ammo.LaunchAltitude);
    }
    // Below altitude 1 the projectile is grounded: altitude is clamped to 0 and it detonates
    // without a target.
    if (Ammo.Altitude < 1)
    {
        Ammo.Altitude = 0;
        return AmmoHitsObjects(Hit, nullptr, nullptr, false);
    }
    // DamageAfter counts down in milliseconds, and 0 means no timer. Once a step's elapsed time
    // reaches the remainder, the projectile detonates.
    if (Ammo.DamageAfter != 0)
    {
        if (Ammo.DamageAfter <= Elapsed)
        {
            return AmmoHitsObjects(Hit, nullptr, nullptr, false);
        }
        Ammo.DamageAfter -= Elapsed;
    }
    // Launched classes get no thrust command; all others are pushed forward every step.
    const FControlCommand Command = Class.bLaunched ? FControlCommand{} : Context.Forward;
    const FVector2 Displacement = Ammo.Motion.Propel(Class.Props, Command, Context.TimeFactor);
    if (Class.bVerticalBounce)
    {
        // The angle is age / BouncePeriod, or age × 0.01 when the period is zero, and the height
        // is sin(angle) × speed × 10, truncated. A negative height over water ends the projectile
        // with a splash. Otherwise the altitude becomes the absolute height, negated through
        // uint32 so that the minimum int32 wraps instead of overflowing.
        const double Angle = Class.BouncePeriod != 0.0f ? Ammo.Age / static_cast<double>(Class.BouncePeriod)
                                                        : Ammo.Age * static_cast<double>(0.01f);
        const int32_t Height = TruncateToInt32(std::sin(Angle) * Ammo.Motion.InertiaSpeed * 10.0);
        if (Height < 0 && IsWaterCell(Context.Terrain, Ammo.Motion.Position))
        {
            World.SpawnFx("water-splash", Ammo.Motion.Position.X, Ammo.Motion.Position.Y, 0.0f, 0.0f, 0.0f);
            return true;
        }
        Ammo.Altitude = Height < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(Height)) : Height;
    }
    // With no displacement, inertia is cleared and the projectile stays.
    if (Displacement.X == 0.0f && Displacement.Y == 0.0f)
    {
        Ammo.Motion.Inertia = {};
        return false;
    }
    FMotionState& Motion = Ammo.Motion;
    const FVector2 From = Motion.WorldPosition;
    Motion.PrevPosition = Motion.Position;
    // The new screen position is the old ground-plane position plus the displacement, converted
    // back to the screen.
    Motion.Position = WorldToScreen({AddF(From.X, Displacement.X), AddF(From.Y, Displacement.Y)});
    // Leaving the level, including the one-pixel margin at the left and top, removes the
    // projectile without any explosion.
    if (Motion.Position.X < 1.0f || Motion.Position.X >= static_cast<float>(Context.Level.Width) ||
        Motion.Position.Y < 1.0f || Motion.Position.Y >= static_cast<float>(Context.Level.Height))
    {
        return true;
    }
    const FVector2 P = ScreenToWorld(Motion.Position);
    Motion.Inertia = {AddF(P.X, -From.X), AddF(P.Y, -From.Y)};
    const auto Kept = SearchHit(Context, Ammo, Class, From, P, Owner != nullptr);
    if (!Kept)
    {
        // With no hit, the inertia becomes the displacement scaled by the time factor rather than
        // the measured move set just above.
        Motion.Inertia = {MulF(Displacement.X, Context.TimeFactor), MulF(Displacement.Y, Context.TimeFactor)};
        Motion.WorldPosition = P;
        return false;
    }
    if (Kept->Object != nullptr || Kept->Player != nullptr || !Class.bObjectHitOnly)
    {
        // The contact point becomes the position the blast and FX use. The terrain flag is true
        // only when neither a body nor a player was struck.
        Motion.Position = WorldToScreen(Kept->Point);
        return AmmoHitsObjects(Hit, Kept->Object, Kept->Player, Kept->Object == nullptr && Kept->Player == nullptr);
    }
    return BounceOffTerrain(Hit, Displacement, Kept->Point);
}
