/*
 * Resolves the end of a projectile: scoring, the area blast, the direct hit and effects. When a
 * player fired, AmmoHitsObjects first snapshots which objects are alive and records a hit or miss.
 * It then applies the blast, credits the streak, pushes and damages the struck body or player,
 * credits kills and a voice, and spawns the hit FX and each class explosion FX. The streak counts
 * only deaths caused by the blast, while kills also count deaths from the direct hit, so moving
 * these calls changes what each one credits. IsWaterCell is also used by the flight code.
 */
#include "Game/Combat/AmmoFlight.h"

#include "Core/Directions.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/ProcessGlobals.h"

#include <algorithm>

namespace
{
constexpr uint8_t KillVoices[] = {41, 43, 45, 46, 47, 48, 36};

// Striking an enemy or a placed "item" object counts as a hit, and any other object as a miss.
// Striking a player or terrain is a miss, and striking nothing counts nothing.
void CountShot(FPlayerState& Owner, const FLevel& Level, const FObject* Object, const FPlayerView* Player,
               bool bTerrain)
{
    if (Object != nullptr)
    {
        const bool bItem = Object->PlacedIndex < Level.PlacedObjects.size() &&
                           Level.PlacedObjects[Object->PlacedIndex].SubType == "item";
        (Object->IsEnemy() || bItem ? Owner.Hits : Owner.Misses) += 1;
    }
    else if (Player != nullptr || bTerrain)
    {
        Owner.Misses += 1;
    }
}

// The first absorption entry whose class name equals the ammo name scales the damage, and no match
// leaves it unchanged. Example: 20 damage with coeff 0.5 gives 10.
float AbsorbedDamage(float Damage, const std::vector<FAbsorption>& Absorption, const std::string& AmmoName)
{
    for (const FAbsorption& Entry : Absorption)
    {
        if (Entry.ClassName == AmmoName)
        {
            return MulF(Damage, Entry.Coeff);
        }
    }
    return Damage;
}

// The push is the unit vector of the projectile's direction scaled by 40 and divided by the
// weight. Example: weight 4 gives a push of length 10.
FVector2 HitPush(int32_t Direction, float Weight)
{
    const FVector2 Unit = RotatedDirectionVector(Direction, 0);
    return {static_cast<float>(static_cast<double>(MulF(Unit.X, 40.0f)) / Weight),
            static_cast<float>(static_cast<double>(MulF(Unit.Y, 40.0f)) / Weight)};
}

void HitObject(FAmmoHit& Hit, FObject& Object)
{
    // A weightless body takes no push: dividing by its weight would give it
    // an infinite or undefined inertia that it then passes on to whatever
    // touches it.
    if (Object.Props.Weight != 0.0f)
    {
        const FVector2 Push = HitPush(Hit.Ammo.Motion.Direction, Object.Props.Weight);
        Object.Motion.Inertia = {AddF(Object.Motion.Inertia.X, Push.X), AddF(Object.Motion.Inertia.Y, Push.Y)};
    }
    // Objects flagged player-direct-fire-only take damage only from player-fired projectiles,
    // although the push above applies either way.
    if (!(Object.bPlayerDirectFireOnly && Hit.Owner == nullptr))
    {
        Object.ApplyDamage(AbsorbedDamage(Hit.Class.Damage, Object.Absorption, Hit.Class.Name));
    }
}

void HitPlayer(FAmmoHit& Hit, const FPlayerView& Player)
{
    FPlayerState& State = *Player.State;
    if (State.Weight != 0.0f)
    {
        const FVector2 Push = HitPush(Hit.Ammo.Motion.Direction, State.Weight);
        State.Push = {AddF(State.Push.X, Push.X), AddF(State.Push.Y, Push.Y)};
    }
    // Invisible or invulnerable players, and every player on a co-op client, are still pushed but
    // take no damage here.
    if (Player.Motion->bInvisible || State.Surprise.bInvulnerable || bCoopClient)
    {
        return;
    }
    DamagePlayerShieldFirst(State, AbsorbedDamage(Hit.Class.Damage, State.Absorption, Hit.Class.Name));
}

// Objects alive before the hit that are dead now.
template <typename TCount>
int32_t CountNewlyDead(const FAmmoHit& Hit, const std::vector<uint8_t>& WasAlive, TCount&& Counts)
{
    // WasAlive indexes match Context.Objects. It is empty when no player fired, so the count is
    // then 0.
    int32_t Count = 0;
    for (size_t Index = 0; Index < WasAlive.size(); ++Index)
    {
        const FObject& Object = Hit.Context.Objects[Index];
        if (WasAlive[Index] && Object.Energy <= 0.0f && Counts(Object))
        {
            ++Count;
        }
    }
    return Count;
}

// Only enemies count for a kill streak.
void CreditStreak(const FAmmoHit& Hit, const std::vector<uint8_t>& WasAlive)
{
    FWeaponSet& Weapons = Hit.Owner->State->Weapons;
    const int32_t Enemies = CountNewlyDead(Hit, WasAlive, [](const FObject& Object) { return Object.IsEnemy(); });
    for (int32_t Kill = 0; Kill < Enemies; ++Kill)
    {
        // A kill while StreakTimer is at least 1 extends the streak; otherwise the streak restarts
        // at 1 with a timer of 500. Example: two kills with the timer at 0 give count 1 and timer
        // 500, then count 2.
        if (Weapons.StreakTimer >= 1)
        {
            Weapons.StreakCount += 1;
        }
        else
        {
            Weapons.StreakCount = 1;
            Weapons.StreakTimer = 500;
        }
    }
}

// Every object the hit destroyed counts, enemy or not.
void CreditKills(const FAmmoHit& Hit, const std::vector<uint8_t>& WasAlive)
{
    const int32_t Killed = CountNewlyDead(Hit, WasAlive, [](const FObject&) { return true; });
    Hit.Owner->State->Killed += Killed;
    // The low four bits of world time pick a voice. Values 7 to 15 play none, so 7 of the 16
    // values voice a kill.
    const uint32_t Index = gWorldTimeMs & 15;
    if (Killed > 0 && Index < 7)
    {
        PlayWorldVoice(KillVoices[Index], 1000, 1500, 0, Hit.Owner->VoiceCapture);
    }
}

void SpawnHitFx(FAmmoHit& Hit, bool bHitSomething)
{
    FAmmoPassContext& Context = Hit.Context;
    const FAmmo& Ammo = Hit.Ammo;
    // A miss still in the air (no target and altitude at least 1) shows no impact. A grounded miss
    // shows a water splash or a ground impact depending on the cell.
    if (!bHitSomething && Ammo.Altitude >= 1)
    {
        return;
    }
    const FVector2 Position = Ammo.Motion.Position;
    const std::string Name = bHitSomething                            ? Hit.Class.HitFx
                             : IsWaterCell(Context.Terrain, Position) ? std::string("water-splash")
                                                                      : std::string("bullet-ground-impact");
    const float MaxX = static_cast<float>(Context.Level.Width) - 1.0f;
    const float MaxY = static_cast<float>(Context.Level.Height) - 1.0f;
    // The point is clamped into the level. The max with 0 keeps the upper bound from falling below
    // the lower bound, which std::clamp requires, when the level is empty.
    const FVector2 Point{std::clamp(Position.X, 0.0f, std::max(MaxX, 0.0f)),
                         std::clamp(Position.Y, 0.0f, std::max(MaxY, 0.0f))};
    FWorld& World = Context.World;
    // For an FX class flagged unique-at-xy, nothing is spawned while an unfinished FX of that
    // class sits at exactly the same point.
    if (const auto ClassIndex = FindFxClass(World, Name); ClassIndex && World.FxClasses[*ClassIndex].bUniqAtXy)
    {
        const auto AtPoint = [&](const FFx& Fx)
        { return Fx.ClassIndex == *ClassIndex && !Fx.Animation.bFinished && Fx.X == Point.X && Fx.Y == Point.Y; };
        if (std::ranges::any_of(World.Fx, AtPoint))
        {
            return;
        }
    }
    // The FX is spawned only near some player, or always when there are no players.
    const bool bSeen =
        Context.Players.empty() || std::ranges::any_of(Context.Players, [&](const FPlayerView& Player)
                                                       { return IsNearPoint(World, Player.Motion->Position, Point); });
    if (bSeen)
    {
        World.SpawnFx(Name, Point.X, Point.Y, bHitSomething ? static_cast<float>(Ammo.Altitude) : 0.0f, 0.0f, 0.0f);
    }
}
} // namespace

bool IsWaterCell(const FTerrainCollision& Terrain, FVector2 Position)
{
    // Tiles are 64 × 32 pixels and stored column-major, as in scenery building. Marker 256 means
    // water, and positions outside the grid are not water.
    const uint64_t Column = TileCoordinate(Position.X) >> 6;
    const uint64_t Row = TileCoordinate(Position.Y) >> 5;
    return Column < Terrain.Columns && Row < Terrain.Rows && Column * Terrain.Rows + Row < Terrain.Markers.size() &&
           Terrain.Markers[Column * Terrain.Rows + Row] == 256;
}

bool AmmoHitsObjects(FAmmoHit& Hit, FObject* Object, const FPlayerView* Player, bool bTerrain)
{
    FAmmoPassContext& Context = Hit.Context;
    FAmmo& Ammo = Hit.Ammo;
    std::vector<uint8_t> WasAlive;
    if (Hit.Owner != nullptr)
    {
        CountShot(*Hit.Owner->State, Context.Level, Object, Player, bTerrain);
        WasAlive.reserve(Context.Objects.size());
        for (const FObject& Each : Context.Objects)
        {
            WasAlive.push_back(Each.Energy > 0.0f ? 1 : 0);
        }
    }
    const FVector2 Position = Ammo.Motion.Position;
    // The blast is centred on the ground-plane position, while its tile comes from the screen
    // position.
    const FExplosion Blast{Ammo.Motion.WorldPosition, TileCoordinate(Position.X) >> 6, TileCoordinate(Position.Y) >> 5,
                           Hit.Class.Damage, Hit.Class.DamageZone};
    ApplyExplosion(Context.World, Blast, Context.Objects, Context.Players, Hit.Owner, Hit.Owner != nullptr);
    if (Hit.Owner != nullptr)
    {
        CreditStreak(Hit, WasAlive);
    }
    if (Object != nullptr)
    {
        HitObject(Hit, *Object);
    }
    if (Player != nullptr)
    {
        HitPlayer(Hit, *Player);
    }
    if (Hit.Owner != nullptr)
    {
        CreditKills(Hit, WasAlive);
    }
    SpawnHitFx(Hit, Object != nullptr || Player != nullptr || bTerrain);
    // Class explosion FX spawn at the screen position with their own damage and zone, after the
    // direct blast has been applied.
    for (const FExplosionSpec& Spec : Hit.Class.Explosions)
    {
        Context.World.SpawnFx(Spec.BoomFx, Position.X, Position.Y, static_cast<float>(Ammo.Altitude), Spec.Damage,
                              Spec.DamageZone);
    }
    return true;
}
